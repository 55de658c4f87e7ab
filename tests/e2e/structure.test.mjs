// Tabs and categories end to end on the real host in Debian Chromium: every
// dialog's success and refusal, which tab, category and selection are
// current after each change, deleting, duplicating and moving, the order
// arrows, context menus, and undo and redo of each kind of change.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { withHost, openStudio, toastWith, readWorkspace, saved } from './shell-helpers.mjs';
import {
  SHOP, dialog, dialogChoice, dialogField, cardTitles, importFolder, selection,
} from './shop-helpers.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const tabButton = (page, name) => page.locator('.rubric-tab > button:first-child', { hasText: new RegExp(`^${name} \\d`) });
const railEntry = (page, name) => page.locator('.subcategory-item > button:first-child', { hasText: name });
const card = (page, name) => page.locator('.rubric-card', { has: page.locator('h2', { hasText: new RegExp(`^${name}$`) }) });
const line = (page, name) => page.locator('.manager-category', { has: page.locator('b', { hasText: new RegExp(`^${name}$`) }) });
const banner = (page) => page.locator('#dialog[open] .banner.danger[role="alert"]').innerText();
const audit = async (host) => (await readWorkspace(host)).project.audit.map((entry) => entry.action);

/** Runs `step`, then checks the toast and what is current afterwards. */
async function expectCurrent(page, step, toast, current) {
  await step();
  if (toast) await toastWith(page, toast).waitFor();
  const now = await selection(page);
  for (const [name, value] of Object.entries(current)) assert.equal(now[name], value, `${toast || 'step'}: ${name}`);
}

/** Ticks an offer and chooses it in the list, so that a change can be seen to clear both. */
async function tickAndChoose(page, title) {
  await page.locator('.offer', { hasText: title }).locator('input[type="checkbox"]').check();
  await page.locator('.offer-open', { hasText: title }).click();
}

describe('tab and category dialogs', () => {
  test('refusals keep the dialog open with the entered values; successes say what became current', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await importFolder(page, SHOP);

      // New tab: a refused name and a missing currency keep what was typed.
      await page.locator('.rubric-bar [data-action="rubric-add"]').click();
      const refusals = [
        [{ name: 'VIP@', payment: '' }, 'A name is required and cannot contain @ or control characters.'],
        [{ name: '   ', payment: '' }, 'A name is required and cannot contain @ or control characters.'],
        [{ name: 'Events', payment: '' }, 'Select the tab\u2019s currency.'],
      ];
      for (const [values, message] of refusals) {
        await dialogField(page, 'name').fill(values.name);
        await dialogField(page, 'payment').selectOption(values.payment);
        await dialogChoice(page, 'save').click();
        assert.equal(await banner(page), message);
        assert.equal(await dialogField(page, 'name').inputValue(), values.name);
        assert.equal(await dialogField(page, 'first').inputValue(), 'Special');
      }
      assert.equal(await dialogField(page, 'name').getAttribute('maxlength'), '15');
      await dialogField(page, 'payment').selectOption({ label: 'Goblin Point · server 0 / client 0 / client type 5' });
      await expectCurrent(page, () => dialogChoice(page, 'save').click(), 'Main tab created.', {
        tab: 'Events', offer: '', ticks: 0, page: 0,
      });
      await saved(page);
      const events = (await readWorkspace(host)).project;
      const special = events.categories.find((row) => row.c[1] === 'Special');
      assert.equal((await selection(page)).category, String(Number(special.c[0])), 'the first category is selected');
      assert.equal(events.currencies.find((tab) => tab.name === 'Events').server, 0);

      // Edit a tab from its context menu: rename, keep the currency.
      await tabButton(page, 'WCoin C').click();
      await tickAndChoose(page, 'Jewel of Bless');
      await tabButton(page, 'WCoin C').click({ button: 'right' });
      await dialog(page).filter({ hasText: 'Edit main tab' }).waitFor();
      assert.equal(await dialogField(page, 'root').isDisabled(), true);
      await dialogField(page, 'name').fill('Cash shop');
      await expectCurrent(page, () => dialogChoice(page, 'save').click(), 'Tab updated.', {
        tab: 'Cash shop', category: '31', offer: '', ticks: 0,
      });

      // New category: empty name refused, then created in the tab passed in.
      await page.locator('.subcategory-rail [data-action="category-add"]').first().click();
      await dialogField(page, 'name').fill('');
      await dialogChoice(page, 'save').click();
      assert.equal(await banner(page), 'A name is required and cannot contain @ or control characters.');
      await dialogField(page, 'name').fill('Wings');
      await expectCurrent(page, () => dialogChoice(page, 'save').click(), 'Category created and selected.', {
        tab: 'Cash shop', offer: '',
      });
      assert.match(await page.locator('.subcategory-item.active').innerText(), /^Wings 0/);
      assert.match(await page.locator('#main .empty').innerText(), /No offers in this selection/);

      // Edit a category from the rail's context menu: move it to another tab.
      await railEntry(page, 'Jewels').click({ button: 'right' });
      await dialog(page).filter({ hasText: 'Edit category' }).waitFor();
      assert.match(await dialog(page).innerText(), /ID 31 · 3 offers/);
      await dialogField(page, 'tab').selectOption({ label: 'Goblin Points — Goblin Point' });
      await expectCurrent(page, () => dialogChoice(page, 'save').click(), 'Category updated.', {
        tab: 'Goblin Points', category: '31',
      });
      assert.deepEqual(await cardTitles(page), ['Jewel of Bless', 'Jewel of Soul', 'Jewel bundle']);
      await saved(page);
      const moved = (await readWorkspace(host)).project.packages.filter((pkg) => pkg.s[0] === '31');
      assert.deepEqual([...new Set(moved.map((pkg) => `${pkg.s[4]}/${pkg.c[25]}/${pkg.c[21]}/${pkg.c[14]}`))], ['0/0/5/Goblin Point']);

      // Cancel and Escape change nothing.
      await saved(page);
      const steps = (await audit(host)).length;
      await page.locator('.rubric-bar [data-action="rubric-add"]').click();
      await dialogChoice(page, 'cancel').click();
      await railEntry(page, 'Jewels').click({ button: 'right' });
      await page.keyboard.press('Escape');
      assert.equal(await dialog(page).count(), 0);
      assert.equal((await audit(host)).length, steps);
      assert.deepEqual((await audit(host)).slice(-4), ['New tab: Events', 'Edit tab: Cash shop', 'New category: Wings', 'Edit category: Jewels']);
    });
  });

  test('deleting, duplicating and moving offers, with what is current after each', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await importFolder(page, SHOP);
      await page.locator('[data-view="categories"]').click();

      // A tab that holds offers is refused before any question.
      await card(page, 'WCoin C').locator('[data-action="rubric-delete"]').click();
      await toastWith(page, 'The tab contains offers. Move its categories or offers before deleting it. No products were removed.').waitFor();
      assert.equal(await dialog(page).count(), 0);

      // Duplicate with offers: the copy becomes current in the Shop view.
      await line(page, 'Buffs').locator('[data-action="category-copy"]').click();
      const copyOffers = dialogField(page, 'copyOffers');
      assert.deepEqual([await copyOffers.isChecked(), await copyOffers.isDisabled()], [true, false]);
      await expectCurrent(page, () => dialogChoice(page, 'duplicate').click(), 'Category duplicated.', {
        tab: 'WCoin C2', offer: '', ticks: 0, page: 0,
      });
      await page.locator('[data-view="store"]').click();
      assert.match(await page.locator('.subcategory-item.active').innerText(), /^Buffs 2 2/);
      assert.deepEqual(await cardTitles(page), ['Seal of Wealth (7 days)', 'Seal of Wealth (30 days)']);

      // An empty category: a plain confirmation; the duplicate box is disabled.
      await page.locator('[data-view="categories"]').click();
      await card(page, 'WCoin C').locator('[data-action="category-add"]').click();
      await dialogField(page, 'name').fill('Empty');
      await dialogChoice(page, 'save').click();
      await page.locator('[data-view="categories"]').click();
      await line(page, 'Empty').locator('[data-action="category-copy"]').click();
      assert.deepEqual([await copyOffers.isChecked(), await copyOffers.isDisabled()], [false, true]);
      await dialogChoice(page, 'cancel').click();
      await line(page, 'Empty').locator('[data-action="category-delete"]').click();
      assert.equal(await dialog(page).locator('p').innerText(), 'Remove empty category \u201cEmpty\u201d? You can undo this change.');
      await expectCurrent(page, () => dialogChoice(page, 'confirm').click(), 'Empty category removed.', { tab: 'WCoin C', category: '' });

      // A category with offers moves them first; the destination becomes current.
      await line(page, 'Pets').locator('[data-action="category-delete"]').click();
      await dialog(page).filter({ hasText: 'Move offers before deleting' }).waitFor();
      assert.match(await dialog(page).innerText(), /„Pets” contains 1 offers\. Items and variants will not be deleted\./);
      await dialogField(page, 'dest').selectOption({ label: 'WCoin C / Jewels' });
      await expectCurrent(page, () => dialogChoice(page, 'move').click(), 'Offers moved. Category removed.', {
        tab: 'WCoin C', category: '31', offer: '', ticks: 0, page: 0,
      });

      // An empty tab: the confirmation counts its categories.
      await page.locator('[data-view="categories"]').click();
      await card(page, 'Goblin Points').locator('[data-action="rubric-delete"]').click();
      assert.match(await dialog(page).innerText(), /Remove tab “Goblin Points” and its 0 empty categories\? No products will be deleted\./);
      await dialogChoice(page, 'confirm').click();
      await toastWith(page, 'Empty tab removed.').waitFor();
      assert.equal(await card(page, 'Goblin Points').count(), 0);

      await saved(page);
      assert.deepEqual((await audit(host)).slice(-5), [
        'Duplicate category: Buffs', 'New category: Empty', 'Delete category: Empty',
        'Delete category and move offers: Pets', 'Delete tab: Goblin Points',
      ]);
    });
  });

  test('moving ticked offers: a number conflict keeps the dialog open and moves nothing', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await importFolder(page, SHOP);
      // Give the pet offer the offer number of an offer in Jewels.
      await page.evaluate(async () => {
        const { commit } = await import('./app/session/project.mjs');
        const { own } = await import('./core.mjs');
        commit('Renumber pet', (p) => {
          const pet = own(p, 'packages', p.packages.find((pkg) => pkg.s[0] === '33'));
          pet.s[1] = '100'; pet.s[2] = '100'; pet.c[2] = '100';
        });
      });
      await tabButton(page, 'Goblin Points').click();
      await page.locator('.offer input[type="checkbox"]').first().check();
      await page.locator('[data-action="batch-category"]').click();
      await dialog(page).filter({ hasText: 'Move selected offers' }).waitFor();
      assert.match(await dialog(page).innerText(), /Move 1 offers, including their options and variants\./);
      assert.equal(await dialogField(page, 'dest').inputValue(), '33', 'the current category is preselected');
      await dialogField(page, 'dest').selectOption({ label: 'WCoin C / Jewels' });
      await dialogChoice(page, 'move').click();
      assert.equal(await banner(page), 'The destination would have two offers with Main ID 100. The move was stopped without applying changes.');
      assert.equal(await dialogField(page, 'dest').inputValue(), '31');
      await dialogField(page, 'dest').selectOption({ label: 'WCoin C2 / Buffs' });
      await expectCurrent(page, () => dialogChoice(page, 'move').click(), 'Selected offers moved.', {
        tab: 'WCoin C2', category: '32', offer: '', ticks: 0, page: 0,
      });
      assert.deepEqual(await cardTitles(page), ['Seal of Wealth (7 days)', 'Seal of Wealth (30 days)', 'Pet Panda – édition']);
    });
  });
});

describe('order, menus and history', () => {
  test('outward arrows are disabled; reordering keeps IDs and what is current; each change undoes and redoes', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await importFolder(page, SHOP);
      await page.locator('[data-view="categories"]').click();
      const disabled = (locator) => locator.evaluateAll((els) => els.map((el) => el.disabled));
      assert.deepEqual(await disabled(page.locator('[data-action="rubric-order"]')), [true, false, false, false, false, true]);
      assert.deepEqual(await disabled(line(page, 'Jewels').locator('[data-action="category-order"]')), [true, true]);
      assert.equal(await card(page, 'WCoin C').locator('[data-action="rubric-order"][data-step="-1"]').getAttribute('aria-label'), 'Move tab WCoin C left');

      await card(page, 'WCoin C').locator('[data-action="rubric-order"][data-step="1"]').click();
      await page.locator('.rubric-card h2').first().filter({ hasText: 'WCoin C2' }).waitFor();
      assert.deepEqual(await page.locator('.rubric-card h2').allInnerTexts(), ['WCoin C2', 'WCoin C', 'Goblin Points']);
      assert.deepEqual(await page.locator('.rubric-card .eyebrow').allInnerTexts(), ['TAB 1 · ID 15', 'TAB 2 · ID 10', 'TAB 3 · ID 20']);

      // A second category, then reorder it above the first.
      await card(page, 'WCoin C').locator('[data-action="category-add"]').click();
      await dialogField(page, 'name').fill('Runes');
      await dialogChoice(page, 'save').click();
      await page.locator('[data-view="categories"]').click();
      await line(page, 'Runes').locator('[data-action="category-order"][data-step="-1"]').click();
      await line(page, 'Runes').locator('.category-position', { hasText: '1' }).waitFor();
      assert.deepEqual(await card(page, 'WCoin C').locator('.manager-category b').allInnerTexts(), ['Runes', 'Jewels']);

      // "Open in shop" and a category line select as the table says.
      await expectCurrent(page, () => line(page, 'Jewels').locator('[data-action="category-open"]').click(), null, {
        view: 'store', tab: 'WCoin C', category: '31',
      });
      await page.locator('[data-view="categories"]').click();
      await expectCurrent(page, () => card(page, 'Goblin Points').locator('[data-action="rubric-open"]').click(), null, {
        view: 'store', tab: 'Goblin Points', category: '',
      });

      // Undo walks back through reorder and creation, redo forward again.
      const undo = (label) => toastWith(page, `Undone: ${label}`);
      await page.locator('#undo').click();
      await undo('Reorder category').waitFor();
      await page.locator('#undo').click();
      await undo('New category: Runes').waitFor();
      await page.locator('#undo').click();
      await undo('Reorder tab').waitFor();
      await page.locator('[data-view="categories"]').click();
      assert.deepEqual(await page.locator('.rubric-card h2').allInnerTexts(), ['WCoin C', 'WCoin C2', 'Goblin Points']);
      for (const label of ['Reorder tab', 'New category: Runes', 'Reorder category']) {
        await page.locator('#redo').click();
        await toastWith(page, `Redone: ${label}`).waitFor();
      }
      assert.deepEqual(await page.locator('.rubric-card h2').allInnerTexts(), ['WCoin C2', 'WCoin C', 'Goblin Points']);
      assert.deepEqual(await card(page, 'WCoin C').locator('.manager-category b').allInnerTexts(), ['Runes', 'Jewels']);
      await saved(page);
      const project = (await readWorkspace(host)).project;
      assert.deepEqual(project.categories.filter((row) => row.c[6] === '1').map((row) => [row.c[0], row.c[5]]), [['10', '2'], ['15', '1'], ['20', '3']]);
    });
  });
});
