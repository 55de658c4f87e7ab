// The bulk tools end to end on the real host in Debian Chromium: the batch
// bar's "Prices ± %" and "Create bundle" and the currency code profiles of
// Project & guide, each with a success and a refusal, undone and redone, and
// each dialog checked with axe in both themes.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, mkdir, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchBrowser, artifactsDir } from './harness.mjs';
import {
  withHost, openStudio, toastWith, readWorkspace, saved,
} from './shell-helpers.mjs';
import {
  SHOP, dialog, dialogChoice, dialogField, importFolder, placeHere, selection, seriousViolations,
  writeShopWithUnconfiguredTab,
} from './shop-helpers.mjs';

let work;
let browser;
before(async () => {
  work = await mkdtemp(join(tmpdir(), 'kramo-bulk-'));
  browser = await launchBrowser();
  await mkdir(artifactsDir, { recursive: true });
});
after(async () => {
  await browser?.close();
  await rm(work, { recursive: true, force: true });
});

const tick = (page, name) => page.locator('.offer', { hasText: name }).locator('input[type="checkbox"]').check();
const project = async (host) => (await readWorkspace(host)).project;
const byName = (rows, field = 3) => Object.fromEntries(rows.map((row) => [row.c[field], row]));
const lastStep = async (host) => (await project(host)).audit?.at(-1)?.action ?? '';
const toasts = (page) => page.locator('#toast-host .toast').allInnerTexts();
const text = async (locator) => (await locator.innerText()).replace(/\s+/g, ' ').trim();

/** Runs `step`, then checks the dialog it opened with axe and takes its picture, in both themes. */
async function checkDialog(page, name, open) {
  for (const theme of ['dark', 'light']) {
    await open();
    await dialog(page).waitFor();
    assert.deepEqual(await seriousViolations(page), [], `${name}, ${theme}`);
    await page.screenshot({ path: join(artifactsDir, `${name}-${theme}.png`) });
    await page.keyboard.press('Escape');
    await page.locator('#theme-toggle').click();
  }
}

/** After an undo and a redo: the stored project is the one before and after the step again. */
async function undoRedo(page, host, label, before, afterStep) {
  await page.locator('#undo').click();
  await toastWith(page, `Undone: ${label}`).waitFor();
  await saved(page);
  before(await project(host));
  await page.locator('#redo').click();
  await toastWith(page, `Redone: ${label}`).waitFor();
  await saved(page);
  afterStep(await project(host));
}

describe('batch bar', () => {
  test('Prices ± %: each offer and each product group once, rounded; a refused percentage; undo and redo', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await importFolder(page, SHOP);
      for (const name of ['Jewel of Bless', 'Jewel of Soul', 'Jewel bundle']) await tick(page, name);
      const open = () => page.locator('.batchbar [data-action="batch-prices"]').click();
      await checkDialog(page, 'bulk-prices', open);

      // Keyboard only: the dialog opens on its first control.
      await page.locator('.batchbar [data-action="batch-prices"]').focus();
      await page.keyboard.press('Enter');
      assert.equal(await text(dialog(page).locator('.dialog-body')), 'Adjust prices for 3 offers and their products / variants. '
        + 'Each product is changed once. Results are rounded to whole currency units. Percentage change '
        + 'Examples: −10 gives a 10% discount; 25 adds 25%. Shared products may also affect other offers using them.');
      assert.equal(await page.evaluate(() => document.activeElement.closest('#dialog') !== null), true);
      assert.equal(await dialogField(page, 'percent').inputValue(), '0');
      await dialogField(page, 'percent').focus();
      await page.keyboard.press('ControlOrMeta+a');
      await page.keyboard.type('-10');
      const toastsBefore = await toasts(page);
      await page.keyboard.press('Enter');
      await saved(page);
      const changed = await project(host);
      const packages = byName(changed.packages);
      const products = byName(changed.products, 1);
      // Both jewels are referenced twice (their own offer and the bundle): changed once each.
      assert.deepEqual(['Jewel of Bless', 'Jewel of Soul', 'Jewel bundle'].map((n) => [packages[n].s[5], packages[n].c[5]]),
        [['90', '90'], ['108', '108'], ['180', '180']]);
      assert.deepEqual(['Jewel of Bless', 'Jewel of Soul'].map((n) => [products[n].s[2], products[n].c[5]]), [['90', '90'], ['108', '108']]);
      assert.equal(packages['Seal of Wealth (7 days)'].s[5], '300', 'offers of other tabs stay');
      assert.equal(changed.audit.at(-1).action, 'Prices -10% for 3 offers');
      assert.equal((await selection(page)).ticks, 3, 'the ticks stay');
      // The import's toast may still be up; the change adds one that says what changed.
      assert.deepEqual((await toasts(page)).filter((t) => !toastsBefore.includes(t)),
        ['Prices changed on 3 offers and 2 products.']);

      // A refused percentage closes the dialog with one error toast and changes nothing.
      await open();
      await dialogField(page, 'percent').fill('100001');
      await dialogChoice(page, 'apply').click();
      await toastWith(page, 'Invalid percentage.').waitFor();
      assert.equal(await dialog(page).count(), 0);
      await saved(page);
      assert.equal(await lastStep(host), 'Prices -10% for 3 offers');

      await undoRedo(page, host, 'Prices -10% for 3 offers',
        (p) => assert.deepEqual(p.packages.map((pkg) => pkg.s[5]).slice(0, 3), ['100', '120', '200']),
        (p) => assert.deepEqual(p.packages.map((pkg) => pkg.s[5]).slice(0, 3), ['90', '108', '180']));
      assert.deepEqual(page.pageErrors, []);
    });
  });

  test('Create bundle: copies at price 0 in the first offer\'s category, selected; refusals; undo and redo', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await importFolder(page, SHOP);
      const open = () => page.locator('.batchbar [data-action="batch-bundle"]').click();

      // One ticked offer is refused before any dialog.
      await tick(page, 'Jewel of Soul');
      await open();
      await toastWith(page, 'Select at least two offers.').waitFor();
      assert.equal(await dialog(page).count(), 0);

      await tick(page, 'Jewel bundle');
      await checkDialog(page, 'bulk-bundle', open);
      await open();
      assert.match(await dialog(page).innerText(), /Create a new bundle[\s\S]*3 components will be copied with new IDs\. Original offers are preserved\. Only the base variant is copied from offers with variants\./);
      assert.deepEqual([await dialogField(page, 'name').inputValue(), await dialogField(page, 'price').inputValue()], ['Moravent Bundle', '320']);
      await dialogField(page, 'name').fill('Soul@Bless');
      await dialogChoice(page, 'apply').click();
      await toastWith(page, 'Invalid name or price.').waitFor();
      assert.equal((await selection(page)).ticks, 2, 'a refusal keeps the ticks');

      await open();
      await dialogField(page, 'name').fill('  Jewel trio ');
      await dialogField(page, 'price').fill('250');
      assert.equal(await dialogField(page, 'category').inputValue(), '31', 'the first ticked offer\u2019s category is offered');
      await dialogField(page, 'name').press('Enter');
      await page.locator('.offer.selected', { hasText: 'Jewel trio' }).waitFor();
      await toastWith(page, 'Bundle \u201cJewel trio\u201d created in WCoin C / Jewels with 3 components. The ticked offers are unchanged.').waitFor();
      // The new bundle is shown in its category.
      assert.deepEqual(await selection(page), {
        view: 'store', tab: 'WCoin C', category: '31', offer: 'Jewel trio', ticks: 0, page: 0, pending: null,
      });
      await saved(page);
      const p = await project(host);
      const trio = byName(p.packages)['Jewel trio'];
      const copies = p.products.slice(-3);
      assert.deepEqual([trio.s[0], trio.s[5], trio.c[19], trio.c[23]],
        ['31', '250', copies.map((row) => `${row.s[0]}|`).join(''), copies.map((row) => `${row.s[1]}|`).join('')]);
      assert.deepEqual(copies.map((row) => [row.s[3], row.s[2], row.c[5], row.c[1]]),
        [['7182', '0', '0', 'Jewel of Soul'], ['7181', '0', '0', 'Jewel of Bless'], ['7182', '0', '0', 'Jewel of Soul']]);
      assert.equal(new Set(copies.map((row) => row.s[0])).size, 3, 'a new group for each copy');
      assert.equal(p.audit.at(-1).action, 'New bundle: Jewel trio');

      await undoRedo(page, host, 'New bundle: Jewel trio',
        (q) => assert.deepEqual([q.packages.length, q.products.length], [6, 5]),
        (q) => assert.deepEqual([q.packages.length, q.products.length], [7, 8]));
      assert.deepEqual(page.pageErrors, []);
    });
  });
});

describe('currency code profiles', () => {
  test('a tab without a profile blocks the dialog; filled in, every offer is stamped again; undo and redo', async () => {
    const dir = await writeShopWithUnconfiguredTab(join(work, 'events'));
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await importFolder(page, dir);
      await page.locator('#nav [data-view="settings"]').click();
      const open = () => page.locator('[data-action="currencies"]').click();
      await checkDialog(page, 'currency-profiles', open);

      await open();
      assert.deepEqual(await dialog(page).locator('.currency-profile h3').allInnerTexts(),
        ['WCoin C · root 10', 'WCoin C2 · root 15', 'Goblin Points · root 20', 'Events · root 40']);
      const events = await Promise.all(['server-3', 'client-3', 'kind-3', 'label-3'].map((name) => dialogField(page, name).inputValue()));
      assert.deepEqual(events, ['', '', '', ''], 'a tab learned without a profile shows empty fields');
      await dialogField(page, 'label-0').fill('Gold Coin');
      await dialogChoice(page, 'apply').click();
      await toastWith(page, 'Invalid profile: codes must be integers from 0 to 65535; labels must not contain @ or newlines.').waitFor();
      await saved(page);
      assert.equal(await lastStep(host), '', 'nothing recorded since the import');

      await open();
      assert.equal(await dialogField(page, 'label-0').inputValue(), 'W Coin (C)', 'the refused input was not kept');
      await dialogField(page, 'server-0').fill('601');
      await dialogField(page, 'label-0').fill('  Gold Coin ');
      for (const [name, value] of [['server-3', '700'], ['client-3', '701'], ['kind-3', '9'], ['label-3', 'Event Coin']]) {
        await dialogField(page, name).fill(value);
      }
      await dialogChoice(page, 'apply').click();
      await saved(page);
      const p = await project(host);
      assert.equal(p.audit.at(-1).action, 'Update currency profiles');
      assert.deepEqual(p.currencies.map(({ server, client, kind, label }) => [server, client, kind, label]),
        [[601, 508, 2, 'Gold Coin'], [509, 509, 3, 'W Coin (P)'], [0, 0, 5, 'Goblin Point'], [700, 701, 9, 'Event Coin']]);
      assert.equal(p.currencies[3].unmapped, false);
      const jewels = p.packages.filter((pkg) => pkg.s[0] === '31');
      assert.deepEqual([...new Set(jewels.map((pkg) => [pkg.s[4], pkg.c[25], pkg.c[21], pkg.c[14], pkg.c[15]].join('/')))], ['601/508/2/Gold Coin/Gold Coin']);
      assert.deepEqual(jewels.map((pkg) => pkg.s[5]), ['100', '120', '200'], 'prices stay');
      assert.match(await page.locator('.settings-table').innerText(), /Events\s+700\s+701\s+9/);

      await undoRedo(page, host, 'Update currency profiles',
        (q) => assert.deepEqual([q.currencies[0].server, q.packages[0].s[4], q.packages[0].c[14]], [508, '508', 'W Coin (C)']),
        (q) => assert.deepEqual([q.currencies[0].server, q.packages[0].s[4], q.packages[0].c[14]], [601, '601', 'Gold Coin']));
      assert.deepEqual(page.pageErrors, []);
    });
  });
});

describe('an operator\'s first shop', () => {
  test('from a new project to an exported shop through the screen only: a tab, a category, offers from the catalog, a bundle, a price change', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      const fromCatalog = async (name) => {
        await page.locator('#catalog-search').fill(name.toLowerCase());
        await page.locator('.catalog-card', { hasText: name }).locator('[data-action="add-item"]').click();
      };

      // A main tab of its own currency, and a category in it.
      await page.locator('.rubric-bar [data-action="rubric-add"]').click();
      await dialogField(page, 'name').fill('Events');
      await dialogField(page, 'payment').selectOption({ label: 'Goblin Point · server 0 / client 0 / client type 5' });
      await dialogChoice(page, 'save').click();
      await toastWith(page, 'Main tab created.').waitFor();
      await page.locator('.subcategory-rail [data-action="category-add"]').first().click();
      await dialogField(page, 'name').fill('Wings');
      await dialogChoice(page, 'save').click();
      await toastWith(page, 'Category created and selected.').waitFor();

      // Two offers from the catalog, one bundle of both, one more component from the inspector.
      for (const name of ['Kris', 'Jewel of Bless']) {
        await page.locator('.page-head [data-action="catalog-add"]').click();
        await fromCatalog(name);
        assert.equal(await placeHere(page), `\u201c${name}\u201d added to Events / Wings. Configure its options in the inspector.`);
      }
      for (const name of ['Kris', 'Jewel of Bless']) await tick(page, name);
      await page.locator('.batchbar [data-action="batch-bundle"]').click();
      await dialogField(page, 'name').press('Enter');
      await page.locator('[data-action="add-member"]', { hasText: 'Add component' }).click();
      await fromCatalog('Jewel of Chaos');
      await toastWith(page, 'Component added to bundle. Check the total price.').waitFor();
      await tick(page, 'Moravent Bundle');
      await page.locator('.batchbar [data-action="batch-prices"]').click();
      await dialogField(page, 'percent').fill('25');
      await dialogField(page, 'percent').press('Enter');
      await page.locator('.offer', { hasText: 'Moravent Bundle' }).filter({ hasText: '250' }).waitFor();
      const shown = await selection(page);
      assert.deepEqual([shown.view, shown.tab, shown.offer, shown.ticks, shown.pending], ['store', 'Events', 'Moravent Bundle', 1, null]);

      await page.locator('#export').click();
      await dialog(page).filter({ hasText: 'Export client + server' }).waitFor();
      if (await page.locator('#export-ack').count()) await page.locator('#export-ack').check();
      await dialogChoice(page, 'export-folder').click();
      await dialog(page).filter({ hasText: 'Export created and verified' }).waitFor();
      const folder = (await page.locator('#export-path').innerText()).trim();
      const lines = async (name) => (await readFile(join(folder, 'Client', name), 'utf8')).split(/\r?\n/).filter((line) => line.includes('@'));
      const wings = (await lines('IBSCategory.txt')).map((line) => line.split('@')).find((field) => field[1] === 'Wings');
      // name / price / currency label / category / number of components
      assert.deepEqual((await lines('IBSPackage.txt')).map((line) => {
        const field = line.split('@');
        return [field[3], field[5], field[15], field[0], field[19].split('|').filter(Boolean).length].join(' / ');
      }), [
        `Kris / 100 / Goblin Point / ${wings[0]} / 1`,
        `Jewel of Bless / 100 / Goblin Point / ${wings[0]} / 1`,
        `Moravent Bundle / 250 / Goblin Point / ${wings[0]} / 3`,
      ]);
      assert.deepEqual((await project(host)).audit.map((entry) => entry.action), [
        'New tab: Events', 'New category: Wings', 'New product: Kris', 'New product: Jewel of Bless',
        'New bundle: Moravent Bundle', 'New component: Jewel of Chaos', 'Prices 25% for 1 offers',
      ]);
      assert.deepEqual(page.pageErrors, []);
    });
  });
});
