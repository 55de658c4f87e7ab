// The client shell end to end on the real host in Debian Chromium: start-up on
// an empty workspace, saving and reloading, settings, undo/redo with the
// history limit, keyboard shortcuts, the theme switch, and screenshots of the
// main states in both themes (written to test-artifacts/ for review).
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBrowser, artifactsDir } from './harness.mjs';
import {
  SAVED, withHost, openStudio, saved, toastWith, dialogButton, saveSettings, readWorkspace,
} from './shell-helpers.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const SHOP = join(root, 'tests', 'fixtures', 'shop');
const FILES = ['CashShopProduct.txt', 'CashShopPackage.txt', 'IBSProduct.txt', 'IBSPackage.txt', 'IBSCategory.txt'];

let browser;
before(async () => {
  await mkdir(artifactsDir, { recursive: true });
  browser = await launchBrowser();
});
after(async () => { await browser?.close(); });

describe('start-up and saving', () => {
  test('an empty workspace gets the new project as revision 1, and a reload shows what was saved', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      assert.equal(await page.title(), 'Moravent Kramo Studio 1.2 English — Season 20 / 21');
      assert.equal(await page.locator('#side-project-name').textContent(), 'Moravent Kramo');
      let stored = await readWorkspace(host);
      assert.equal(stored.revision, 1);
      assert.equal(stored.project.name, 'Moravent Kramo');
      assert.equal(stored.project.format, 'moravent-kramo');

      await page.locator('[data-view="settings"]').click();
      await saveSettings(page, { projectName: '  Northwind shop  ', season: '20', notes: 'first line\nsecond line' });
      await saved(page);
      stored = await readWorkspace(host);
      assert.equal(stored.revision, 2);
      assert.equal(stored.project.name, 'Northwind shop', 'the name is stored trimmed');
      assert.equal(stored.project.notes, 'first line\nsecond line');
      assert.deepEqual(stored.project.audit.map((e) => e.action), ['Project settings']);
      assert.equal(stored.project.updatedAt, stored.project.audit[0].at);

      await page.reload();
      await page.locator('#shell').waitFor({ state: 'visible' });
      assert.equal(await page.locator('#side-project-name').textContent(), 'Northwind shop');
      assert.equal(await page.locator('#crumb-profile').textContent(), 'MUDevs • S20');
      assert.equal(await page.locator('#save-state').textContent(), SAVED);
      // Nothing changed, so the reload saved nothing.
      assert.equal((await readWorkspace(host)).revision, 2);

      // Ctrl+S downloads the project file, even from inside a text field.
      await page.locator('[data-view="settings"]').click();
      await page.locator('[name="notes"]').focus();
      const download = page.waitForEvent('download');
      await page.keyboard.press('Control+s');
      assert.equal((await download).suggestedFilename(), 'Northwind shop.mvkramo');

      // A toast raised while a dialog is open stands in the dialog's top layer,
      // above the backdrop, and goes back to the page when the dialog closes.
      await page.locator('#new-project').click();
      await dialogButton(page, 'Cancel').waitFor();
      const fromDialog = page.waitForEvent('download');
      await page.keyboard.press('Control+s');
      await fromDialog;
      await page.locator('#dialog[open] #toast-host .toast', { hasText: 'sent to your downloads' }).first().waitFor();
      await dialogButton(page, 'Cancel').click();
      await page.locator('body > #toast-host').waitFor({ state: 'attached' });
      assert.deepEqual(page.pageErrors, []);
    });
  });

  test('a blank project name is refused; a name with markup stays text everywhere', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await page.locator('[data-view="settings"]').click();
      await saveSettings(page, { projectName: '   ' });
      await toastWith(page, 'A project name is required.').waitFor();
      assert.equal(await page.locator('#side-project-name').textContent(), 'Moravent Kramo');
      assert.ok(await page.locator('#undo').isDisabled());
      assert.equal(await page.locator('.timeline').count(), 0);
      assert.equal(await page.locator('main p', { hasText: 'No recorded changes yet.' }).count(), 1);

      const tricky = `<img src=x id="injected">"quoted" & 'single'`;
      await saveSettings(page, { projectName: tricky, notes: '</textarea><b id="bold">notes</b>' });
      assert.equal(await page.locator('#side-project-name').textContent(), tricky);
      assert.equal(await page.locator('[name="projectName"]').inputValue(), tricky);
      assert.equal(await page.locator('[name="notes"]').inputValue(), '</textarea><b id="bold">notes</b>');
      assert.equal(await page.locator('#injected, #bold').count(), 0);
    });
  });
});

describe('history', () => {
  test('26 commits keep 25 undo steps; redo ends with a new commit; changes list shows the newest 12', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await page.locator('[data-view="settings"]').click();
      for (let i = 1; i <= 26; i += 1) await saveSettings(page, { projectName: `Step ${i}` });
      const names = page.locator('.timeline li');
      assert.equal(await names.count(), 12);
      assert.match(await names.first().textContent(), /Project settings$/);

      // Ctrl+Z in a text field is the field's own undo, not a project step.
      await page.locator('[name="projectName"]').focus();
      await page.keyboard.press('Control+z');
      assert.equal(await page.locator('#side-project-name').textContent(), 'Step 26');

      // A select has no text undo of its own: there Ctrl+Z undoes the project.
      await page.locator('[name="season"]').focus();
      await page.keyboard.press('Control+z');
      assert.equal(await page.locator('#side-project-name').textContent(), 'Step 25');

      await page.locator('#main').click({ position: { x: 5, y: 5 } });
      for (let i = 0; i < 24; i += 1) await page.keyboard.press('Control+z');
      assert.equal(await page.locator('#side-project-name').textContent(), 'Step 1', 'the first change can no longer be undone');
      assert.ok(await page.locator('#undo').isDisabled());
      await toastWith(page, 'Undone: Project settings').waitFor();

      await page.keyboard.press('Control+y');
      assert.equal(await page.locator('#side-project-name').textContent(), 'Step 2');
      await page.keyboard.press('Control+Shift+Z');
      assert.equal(await page.locator('#side-project-name').textContent(), 'Step 3');
      await page.locator('#undo').click();
      assert.equal(await page.locator('#side-project-name').textContent(), 'Step 2');
      assert.ok(await page.locator('#redo').isEnabled());

      // Undo and redo keys do not move the project underneath an open dialog.
      await page.locator('#new-project').click();
      await page.locator('#dialog[open] [data-dialog="close"]').focus();
      for (const keys of ['Control+z', 'Control+y']) {
        await page.keyboard.press(keys);
        assert.equal(await page.locator('#side-project-name').textContent(), 'Step 2', keys);
      }
      await dialogButton(page, 'Cancel').click();

      await saveSettings(page, { projectName: 'Fork' });
      assert.ok(await page.locator('#redo').isDisabled(), 'a new commit empties the redo list');
      await saved(page);
      const stored = await readWorkspace(host);
      assert.equal(stored.project.name, 'Fork');
      // An undone step's audit entries go with it: Step 1, Step 2, Fork.
      assert.equal(stored.project.audit.length, 3);
    });
  });

  test('an import after 25 commits is a 26th undo step that the next commit keeps; undo and redo cross it', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await page.locator('[data-view="settings"]').click();
      for (let i = 1; i <= 25; i += 1) await saveSettings(page, { projectName: `Step ${i}` });
      await page.locator('#shop-files').setInputFiles(FILES.map((name) => join(SHOP, name)));
      await dialogButton(page, 'Open this Kramo').click();
      await toastWith(page, 'All five files imported without dropping rows.').waitFor();
      await page.locator('[data-view="settings"]').click();
      await saveSettings(page, { projectName: 'After import' });

      const schema = () => page.locator('#schema-state').textContent();
      const imported = await schema();
      assert.match(imported, /Imported profile$/);
      await page.locator('#undo').click();
      await page.locator('#undo').click();
      await toastWith(page, 'Undone: Import Kramo').waitFor();
      assert.equal(await page.locator('#side-project-name').textContent(), 'Step 25');
      assert.equal(await schema(), '0 offers • 0 products • Default profile');
      await page.locator('#redo').click();
      await toastWith(page, 'Redone: Import Kramo').waitFor();
      assert.equal(await schema(), imported);

      let steps = 0;
      while (await page.locator('#undo').isEnabled() && steps < 40) {
        await page.locator('#undo').click();
        steps += 1;
      }
      // 26 steps after the last commit, which dropped the oldest; one is still undone.
      assert.equal(steps, 25);
      assert.equal(await page.locator('#side-project-name').textContent(), 'Step 1');
      await saved(page);
    });
  });

  test('unapplied inspector input shows in the status, and navigation and undo ask before dropping it', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      // An offer to edit, added through the model, then the project renamed.
      await page.evaluate(async () => {
        const [{ commit }, core] = await Promise.all([import('./app/session/project.mjs'), import('./core.mjs')]);
        commit('New product', (p) => core.createPackage(p, 30, [core.createProduct(p, { code: 7181, name: 'Jewel of Bless' })]));
      });
      await page.locator('[data-view="settings"]').click();
      await saveSettings(page, { projectName: 'Applied name' });
      await saved(page);
      await page.locator('[data-view="store"]').click();
      await page.locator('.offer-open', { hasText: 'Jewel of Bless' }).click();
      await page.locator('#inspector-form [name="packageName"]').fill('Typed, not applied');
      assert.equal(await page.locator('#save-state').textContent(), 'Unapplied changes in the inspector');
      assert.match(await page.locator('#save-dot').getAttribute('class'), /busy/);

      // The question is the kit's dialog: its buttons answer, Escape keeps the input.
      const asked = [];
      const answer = async (button) => {
        const dialog = page.locator('#dialog[open]');
        await dialog.waitFor();
        asked.push((await dialog.locator('.dialog-body').innerText()).trim());
        if (button === 'Escape') await page.keyboard.press('Escape');
        else await dialogButton(page, button).click();
        await dialog.waitFor({ state: 'hidden' });
      };
      await page.locator('[data-view="files"]').click();
      await answer('Cancel');
      await page.locator('#undo').click();
      await answer('Escape');
      assert.equal(await page.locator('#view-crumb').textContent(), 'Shop');
      assert.equal(await page.locator('#side-project-name').textContent(), 'Applied name');
      assert.equal(await page.locator('#inspector-form [name="packageName"]').inputValue(), 'Typed, not applied');

      await page.locator('#undo').click();
      await answer('Discard');
      await page.locator('#side-project-name', { hasText: 'Moravent Kramo' }).waitFor();
      assert.equal(await page.locator('#save-state').textContent() !== 'Unapplied changes in the inspector', true);
      assert.deepEqual(asked, Array(3).fill('You have unapplied changes in the inspector. Discard them? Use “Apply changes” to keep them.'));
    });
  });

  test('a change that breaks the project is refused whole', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      const outcome = await page.evaluate(async () => {
        const app = { ...(await import('./app/session/project.mjs')), ...(await import('./app/session/saving.mjs')) };
        const before = { past: app.undoLabels().length, pending: app.saveState().pending, p: app.project() };
        let message = '';
        try {
          app.commit('Break', (p) => { p.products.push({ id: 'x', s: [], c: [] }); });
        } catch (error) { message = error.message; }
        return {
          message,
          samePast: app.undoLabels().length === before.past,
          sameGeneration: app.saveState().pending === before.pending,
          sameProject: app.project() === before.p && app.project().products.length === 0,
        };
      });
      assert.deepEqual(outcome, {
        message: 'Invalid row structure in project.', samePast: true, sameGeneration: true, sameProject: true,
      });
    });
  });
});

describe('Project & guide', () => {
  test('the catalog summary follows the project catalog through reset and undo', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await page.locator('[data-view="settings"]').click();
      const summary = page.locator('.settings-grid p', { hasText: 'option definitions' });
      const builtIn = await summary.textContent();
      assert.match(builtIn, /^[\d,]+ items • [\d,]+ option definitions • [\d,]+ socket items$/);

      await page.evaluate(async () => {
        const app = await import('./app/session/project.mjs');
        app.commit('Import catalog', (p) => {
          p.catalogOverride = { version: 1, items: [{ code: 0, name: 'Kris' }, { code: 1, name: 'Short Sword' }], options: { 0: [] }, sockets: {} };
        });
      });
      assert.equal(await summary.textContent(), '2 items • 1 option definitions • 0 socket items');

      await page.locator('[data-action="catalog-reset"]').click();
      assert.match(await page.locator('#dialog[open]').textContent(), /Restore the catalog bundled with the application\? Existing offers will be preserved\./);
      await dialogButton(page, 'Restore catalog').click();
      await page.locator('.timeline li', { hasText: 'Restore original catalog' }).waitFor();
      assert.equal(await summary.textContent(), builtIn);

      await page.locator('#undo').click();
      assert.equal(await summary.textContent(), '2 items • 1 option definitions • 0 socket items');
      await page.locator('#undo').click();
      assert.equal(await summary.textContent(), builtIn);
    });
  });
});

describe('theme and screenshots', () => {
  test('the theme choice survives a reload; main states in both themes are captured', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      assert.equal(await page.evaluate(() => document.body.classList.contains('light')), false);

      // A small real shop makes the screenshots meaningful.
      await page.locator('#shop-files').setInputFiles(FILES.map((name) => join(SHOP, name)));
      await page.locator('#dialog[open] [data-dialog]', { hasText: 'Open this Kramo' }).click();
      await toastWith(page, 'All five files imported without dropping rows.').waitFor();
      await saved(page);

      const shoot = async (theme) => {
        for (const view of ['store', 'check', 'files', 'settings']) {
          await page.locator(`[data-view="${view}"]`).click();
          await page.screenshot({ path: join(artifactsDir, `shell-${view}-${theme}.png`) });
        }
        await page.setViewportSize({ width: 860, height: 800 });
        await page.screenshot({ path: join(artifactsDir, `shell-narrow-${theme}.png`) });
        await page.setViewportSize({ width: 1500, height: 940 });
        await page.locator('#quit').click();
        await dialogButton(page, 'Cancel').waitFor();
        await page.screenshot({ path: join(artifactsDir, `shell-dialog-${theme}.png`) });
        await dialogButton(page, 'Cancel').click();
      };
      await shoot('dark');
      await page.locator('#theme-toggle').click();
      assert.equal(await page.evaluate(() => localStorage.getItem('mv-theme')), 'light');
      await page.reload();
      await page.locator('#shell').waitFor({ state: 'visible' });
      assert.equal(await page.evaluate(() => document.body.classList.contains('light')), true);
      await shoot('light');
      await page.locator('#theme-toggle').click();
      assert.equal(await page.evaluate(() => localStorage.getItem('mv-theme')), 'dark');
      assert.deepEqual(page.pageErrors, []);
    });
  });
});
