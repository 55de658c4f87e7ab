// Accessibility of the whole client end to end, on the real host in Debian
// Chromium with a real-shaped shop loaded: axe-core over every view and every
// dialog in both themes, a keyboard-only walk (every control reached by Tab
// with a visible focus, the focus kept on the control the user activated,
// Escape closing dialogs back to their opener), and the Validation list: where
// each issue is, its filters and pages, and the jump to the offer. The walk
// also takes the README's screenshot of the main screen.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, mkdir, readdir, rm, writeFile, copyFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBrowser, artifactsDir } from './harness.mjs';
import {
  withHost, openStudio, toastWith, readWorkspace, saved,
} from './shell-helpers.mjs';
import {
  dialog, dialogChoice, importFolder, selection, seriousViolations, writeGeneratedShop,
} from './shop-helpers.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
// A shop shaped like those of public server packages (27 package columns,
// mixed alignment, comments, an unused product, an empty tab).
const REAL_SHAPED = join(root, 'tests', 'fixtures', 'server27');
// Server configuration files that load with warnings into the item catalog.
const CATALOG_CONFIG = join(root, 'tests', 'fixtures', 'catalog-import', 'warned');
const README_SHOT = join(root, 'docs', 'main-screen.png');

let work;
let browser;
before(async () => {
  work = await mkdtemp(join(tmpdir(), 'kramo-a11y-'));
  browser = await launchBrowser();
  await mkdir(artifactsDir, { recursive: true });
});
after(async () => {
  await browser?.close();
  await rm(work, { recursive: true, force: true });
});

/** Faults of the kinds imported shops carry: client prices that differ from the server's, and an offer referring to no product. */
const addFaults = (page) => page.evaluate(async () => {
  const { commit } = await import('./app/session/project.mjs');
  const { own } = await import('./core.mjs');
  commit('Faults for the test', (p) => {
    for (let i = 0; i < p.products.length; i += 2) own(p, 'products', p.products[i]).c[5] = '1';
    const bundle = own(p, 'packages', p.packages.find((pkg) => pkg.c[19].split('|').filter(Boolean).length > 1));
    bundle.s[bundle.s.length - 10 + 1] = '0'; // second number slot
    bundle.s[bundle.s.length - 20 + 1] = '10016'; // second group slot
  });
});

/** What has the focus: its name as a user hears it, and whether it shows. */
const focused = (page) => page.evaluate(() => {
  const el = document.activeElement;
  const style = getComputedStyle(el);
  return {
    text: (el.getAttribute('aria-label') || el.textContent || el.id || '').trim().replace(/\s+/g, ' '),
    id: el.id,
    action: el.dataset?.action ?? '',
    visible: style.outlineStyle !== 'none' || style.boxShadow !== 'none',
  };
});

const shopFiles = async (dir) => (await readdir(dir)).filter((name) => name.endsWith('.txt') && !name.includes('.repeated.')).map((name) => join(dir, name));

describe('accessibility', () => {
  test('axe finds no serious or critical violation on any view or dialog, in both themes; screenshots', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await importFolder(page, REAL_SHAPED);
      await page.locator('.offer-open').nth(2).click();
      await saved(page);
      // The README's picture of the main screen: the imported shop with an offer chosen.
      await page.evaluate(() => document.querySelectorAll('#toast-host .toast').forEach((t) => t.remove()));
      await page.mouse.move(0, 0);
      await page.screenshot({ path: join(artifactsDir, 'readme-main-screen.png') });
      if (process.env.KRAMO_README_SCREENSHOT) await copyFile(join(artifactsDir, 'readme-main-screen.png'), README_SHOT);
      const projectFile = { name: 'Shop.mvkramo', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify((await readWorkspace(host)).project)) };
      const views = await page.locator('#nav [data-view]').evaluateAll((els) => els.map((el) => el.dataset.view));
      const click = (selector) => () => page.locator(selector).first().click();
      const inView = (view, selector) => async () => {
        await page.locator(`#nav [data-view="${view}"]`).click();
        await page.locator(selector).first().click();
      };
      // The batch bar's tools, with two offers ticked (a bundle is made of two or more).
      const withTicked = (name) => async () => {
        await page.locator('#nav [data-view="store"]').click();
        for (const at of [0, 1]) {
          const box = page.locator('.offer input[type="checkbox"]').nth(at);
          if (!(await box.isChecked())) await box.check();
        }
        await page.locator(`.batchbar [data-action="${name}"]`).click();
      };
      // The inspector's tools, on a bundle.
      const inInspector = (name) => async () => {
        await page.locator('#nav [data-view="store"]').click();
        await page.locator('.offer-open', { hasText: 'Jewel bundle' }).click();
        await page.locator(`#main [data-action="${name}"]`).click();
      };
      // Every dialog of the client, by what opens it.
      const dialogs = [
        ['new-project', click('#new-project')],
        ['import-checked', async () => page.locator('#shop-files').setInputFiles(await shopFiles(REAL_SHAPED))],
        ['import-refused', async () => page.locator('#shop-files').setInputFiles((await shopFiles(REAL_SHAPED)).filter((path) => !path.endsWith('IBSCategory.txt')))],
        ['open-project', () => page.locator('#project-file').setInputFiles(projectFile)],
        ['export', click('#export')],
        ['export-done', async () => {
          await page.locator('#export').click();
          await page.locator('#dialog[open] #export-ack').check();
          await dialogChoice(page, 'export-folder').click();
          await dialog(page).filter({ hasText: 'Export created and verified' }).waitFor();
        }],
        ['exit', click('#quit')],
        ['restore', inView('settings', '[data-action="restore"]')],
        ['catalog-reset', inView('settings', '[data-action="catalog-reset"]')],
        ['package-layout', inView('settings', '[data-action="package-layout"]')],
        ['tab-new', inView('categories', '[data-action="rubric-add"]')],
        ['tab-edit', inView('categories', '[data-action="rubric-edit"]')],
        ['tab-delete', inView('categories', '.rubric-card:last-child [data-action="rubric-delete"]')],
        ['category-new', inView('store', '.subcategory-rail [data-action="category-add"]')],
        ['category-edit', inView('categories', '[data-action="category-edit"]')],
        ['category-copy', inView('categories', '[data-action="category-copy"]')],
        ['category-delete', inView('categories', '[data-action="category-delete"]')],
        ['currency-profiles', inView('settings', '[data-action="currencies"]')],
        ['catalog-import', async () => {
          await page.locator('#nav [data-view="catalog"]').click();
          await page.locator('#catalog-folder').setInputFiles(CATALOG_CONFIG);
        }],
        ['move-ticked', withTicked('batch-category')],
        ['prices-ticked', withTicked('batch-prices')],
        ['bundle-ticked', withTicked('batch-bundle')],
        ['offer-delete', inInspector('delete')],
        ['component-remove', inInspector('remove-member')],
        ['options-reset', inInspector('reset-options')],
        ['quantity-helper', inInspector('quantity-helper')],
      ];
      const check = async (name, theme) => {
        assert.deepEqual(await seriousViolations(page), [], `${name}, ${theme} theme`);
        await page.screenshot({ path: join(artifactsDir, `a11y-${name}-${theme}.png`) });
      };

      for (const theme of ['dark', 'light']) {
        for (const [name, show] of dialogs) {
          await show();
          await dialog(page).waitFor();
          await check(name, theme);
          await page.keyboard.press('Escape');
          await dialog(page).waitFor({ state: 'detached' }).catch(() => {});
          assert.equal(await dialog(page).count(), 0, `${name} closes with Escape`);
        }
        await addFaults(page);
        for (const view of views) {
          await page.locator(`#nav [data-view="${view}"]`).click();
          await check(view, theme);
        }
        // Narrow: the sidebar shows icons only, and the file preview scrolls sideways.
        await page.locator('#nav [data-view="files"]').click();
        await page.setViewportSize({ width: 860, height: 800 });
        await check('narrow', theme);
        await page.setViewportSize({ width: 1500, height: 940 });
        await page.locator('#undo').click();
        await toastWith(page, 'Undone: Faults for the test').waitFor();
        await page.locator('#theme-toggle').click();
      }
    });

    // The start-up dialog of a workspace file that cannot be read.
    const broken = join(work, 'broken');
    await mkdir(broken, { recursive: true });
    await writeFile(join(broken, 'workspace.json'), '{"revision": 3, "project": ');
    await withHost(async (host) => {
      const page = await openStudio(browser, host, { waitSaved: false });
      for (const theme of ['dark', 'light']) {
        await dialog(page).filter({ hasText: 'Damaged workspace' }).waitFor();
        assert.deepEqual(await seriousViolations(page), [], `damaged workspace, ${theme} theme`);
        await page.evaluate(() => localStorage.setItem('mv-theme', 'light'));
        await page.reload();
      }
    }, broken);
  });

  test('keyboard alone: every control by Tab with a visible focus, the focus where the user acted, Escape back to the opener', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await importFolder(page, REAL_SHAPED);
      await addFaults(page);
      await saved(page);
      await page.reload();
      await page.locator('#shell').waitFor({ state: 'visible' });

      // The first stop skips to the view.
      await page.keyboard.press('Tab');
      const skip = await focused(page);
      assert.deepEqual([skip.text, skip.visible], ['Skip to content', true]);
      await page.keyboard.press('Enter');
      assert.equal((await focused(page)).id, 'main');

      // In each view, Tab reaches every control there is, each showing its focus.
      const views = await page.locator('#nav [data-view]').evaluateAll((els) => els.map((el) => el.dataset.view));
      for (const view of views) {
        await page.locator(`#nav [data-view="${view}"]`).click();
        const expected = await page.evaluate(() => {
          const all = [...document.querySelectorAll('a[href], button, input, select, textarea, [tabindex]')]
            .filter((el) => !el.disabled && el.tabIndex >= 0 && el.getClientRects().length > 0 && !el.closest('dialog:not([open])'));
          all.forEach((el, i) => { el.dataset.tabStop = String(i); });
          return all.length;
        });
        await page.locator('#skip-link').focus();
        const reached = new Set(['0']);
        const hidden = [];
        for (let i = 0; i < expected + 5 && reached.size < expected; i += 1) {
          await page.keyboard.press('Tab');
          const stop = await page.evaluate(() => document.activeElement.dataset.tabStop);
          const now = await focused(page);
          if (stop !== undefined) reached.add(stop);
          if (!now.visible) hidden.push(now.text);
        }
        assert.equal(reached.size, expected, `${view}: every control is reached by Tab`);
        assert.deepEqual(hidden, [], `${view}: every focused control shows it`);
        if (view === 'check') {
          const entries = await page.locator('#main [data-action="issue"]').count();
          const stops = await page.locator('#main [data-action="issue"][data-tab-stop]').count();
          assert.ok(entries > 1 && stops === 1, 'the issue list is one Tab stop');
        }
      }

      // Activating keeps the focus on the control: a navigation entry, a file tab, "Check again".
      const activate = async (locator, expectText, what) => {
        await locator.focus();
        await page.keyboard.press('Enter');
        const now = await focused(page);
        assert.equal(now.text.startsWith(expectText), true, `${what}: focus on “${now.text}”`);
      };
      await activate(page.locator('#nav [data-view="files"]'), 'Export files', 'navigation');
      await activate(page.locator('[data-action="file-tab"][data-file="IBSPackage.txt"]'), 'IBSPackage.txt', 'file tab');
      assert.match(await page.locator('#main [role="region"]').getAttribute('aria-label'), /IBSPackage\.txt/);
      await activate(page.locator('#nav [data-view="check"]'), 'Validation', 'navigation');
      await activate(page.locator('[data-action="recheck"]'), 'Check again', 'Check again');

      // Inside the issue list the arrows move; a filter chosen by keyboard keeps its focus.
      await page.locator('#main [data-action="issue"][tabindex="0"]').focus();
      const first = (await focused(page)).text;
      await page.keyboard.press('ArrowDown');
      const second = await focused(page);
      assert.notEqual(second.text, first);
      assert.equal(second.action, 'issue');
      await page.keyboard.press('ArrowUp');
      assert.equal((await focused(page)).text, first);
      await page.locator('#checks-level').focus();
      await page.keyboard.press('ArrowDown');
      assert.equal(await page.locator('#checks-level').inputValue(), 'error');
      assert.equal((await focused(page)).id, 'checks-level');
      assert.match(await page.locator('#issues-caption').innerText(), /^Showing 1–\d+ of \d+$/);

      // Escape closes a dialog and gives the focus back to its opener.
      for (const [view, opener] of [['check', '#new-project'], ['check', '#quit'], ['categories', '[data-action="category-edit"]']]) {
        await page.locator(`#nav [data-view="${view}"]`).click();
        await page.locator(opener).first().focus();
        const before = await focused(page);
        await page.keyboard.press('Enter');
        await dialog(page).waitFor();
        await page.keyboard.press('Escape');
        assert.equal(await dialog(page).count(), 0);
        assert.deepEqual(await focused(page), { ...before, visible: true }, `${opener}: focus back on the opener, shown`);
      }
    });
  });

  test('the Validation list: where each issue is, filters, pages, and the jump to the offer', async () => {
    const dir = await writeGeneratedShop(join(work, 'generated'), 400);
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await importFolder(page, dir);
      await addFaults(page);
      await page.locator('#nav [data-view="check"]').click();
      const caption = () => page.locator('#issues-caption').innerText();
      const total = Number((await page.locator('#main .panel-head .pill').innerText()).replace(/,/g, ''));
      assert.ok(total > 100, `${total} issues`);
      assert.equal(await caption(), `Showing 1–50 of ${total}`);
      assert.equal(await page.locator('#main [data-action="issue"]').count(), 50);

      await page.locator('[data-action="checks-next"]').click();
      assert.equal(await caption(), `Showing 51–100 of ${total}`);
      assert.equal((await focused(page)).action, 'checks-next', 'the page button keeps the focus');

      await page.locator('#checks-file').selectOption({ label: 'CashShopPackage.txt + IBSPackage.txt' });
      await page.locator('#checks-level').selectOption('error');
      const entry = page.locator('#main [data-action="issue"]').first();
      assert.equal(await caption(), 'Showing 1–2 of 2');
      // textContent: an entry is laid out only once on screen (content-visibility), and has no innerText before.
      assert.equal(await entry.locator('.issue-text').textContent(), 'Missing reference: 10016:0.');
      assert.equal(await entry.locator('.issue-where').textContent(), 'CashShopPackage.txt line 12 · IBSPackage.txt line 10 · offer “Bundle 9” 30:109');

      // The jump by keyboard: the offer is chosen in the Shop view and has the focus.
      await entry.focus();
      await page.keyboard.press('Enter');
      await page.locator('.offer.selected').waitFor();
      assert.deepEqual([(await selection(page)).view, (await selection(page)).offer], ['store', 'Bundle 9']);
      const now = await focused(page);
      assert.deepEqual([now.action, now.visible], ['select-offer', true]);

      // A product's issue opens the first offer that holds it, with that product chosen.
      await page.locator('#nav [data-view="check"]').click();
      await page.locator('#checks-file').selectOption({ label: 'CashShopProduct.txt + IBSProduct.txt' });
      await page.locator('#main [data-action="issue"]', { hasText: 'Item 2”' }).first().click();
      await page.locator('.offer.selected').waitFor();
      const chosen = await page.evaluate(async () => {
        const { selectedProduct } = await import('./app/session/selection.mjs');
        return selectedProduct()?.c[1];
      });
      assert.equal(chosen, 'Item 2');
    });
  });
});
