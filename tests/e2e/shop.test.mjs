// The Shop view end to end on the real host in Debian Chromium: the offer
// list (paging, clamping, search, category filter, ticks), choosing an offer,
// and adding catalog items as offers and as bundle components.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, mkdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchBrowser, artifactsDir } from './harness.mjs';
import { withHost, openStudio, toastWith, readWorkspace, saved } from './shell-helpers.mjs';
import {
  SHOP, dialog, dialogChoice, dialogField, footer, cardTitles, importFolder, placeHere, writeGeneratedShop,
  selection, runAction, seriousViolations, writeShopWithUnconfiguredTab,
} from './shop-helpers.mjs';

let work;
let browser;
let generated;
before(async () => {
  work = await mkdtemp(join(tmpdir(), 'kramo-shop-'));
  browser = await launchBrowser();
  generated = await writeGeneratedShop(join(work, 'generated'), 45);
  await mkdir(artifactsDir, { recursive: true });
});
after(async () => {
  await browser?.close();
  await rm(work, { recursive: true, force: true });
});

const search = (page, text) => page.locator('#store-search').fill(text);
const pageButtons = async (page) => [
  await page.locator('[data-action="store-prev"]').isDisabled(),
  await page.locator('[data-action="store-next"]').isDisabled(),
];

describe('offer list', () => {
  test('40 offers a page, search by name, item code and offer number, clamping, ticks kept across pages', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      assert.match(await page.locator('#main .empty').innerText(), /Build your own Kramo/);
      await importFolder(page, generated);
      assert.equal(await footer(page), '1–40 of 45 offers');
      assert.equal(await page.locator('.offer').count(), 40);
      assert.deepEqual(await pageButtons(page), [true, false]);

      await page.locator('.offer input[type="checkbox"]').first().check();
      await page.locator('[data-action="store-next"]').click();
      assert.equal(await footer(page), '41–45 of 45 offers');
      assert.deepEqual(await pageButtons(page), [false, true]);
      await page.locator('.offer input[type="checkbox"]').last().check();
      assert.equal(await page.locator('.batchbar b').innerText(), '2 selected');

      // Search keeps focus and caret, starts at the first page, and reads
      // names, offer numbers and the components' item codes.
      const cases = [
        ['Bundle', ['Bundle 9', 'Bundle 19', 'Bundle 29', 'Bundle 39']],
        ['144', ['Item 44']],
        ['3591', ['Item 7']],
        ['ITEM 12 ', ['Item 12']],
        ['no such offer', []],
      ];
      for (const [text, titles] of cases) {
        await search(page, text);
        assert.deepEqual(await cardTitles(page), titles, text);
        assert.equal(await page.evaluate(() => document.activeElement.id), 'store-search');
      }
      assert.match(await page.locator('#main .empty').innerText(), /No offers in this selection\s+Change the tab, category or search term\./);
      assert.equal(await footer(page), '0–0 of 0 offers');
      await search(page, '');
      assert.equal(await page.locator('.batchbar b').innerText(), '2 selected', 'ticks outlive searches and pages');

      // On the second page, undoing the import empties the list: the page is clamped.
      await page.locator('[data-action="store-next"]').click();
      await page.locator('#undo').click();
      assert.equal(await footer(page), '0–0 of 0 offers');
      await page.locator('#redo').click();
      assert.equal(await footer(page), '1–40 of 45 offers');
      assert.equal(await page.locator('.batchbar b').innerText(), 'No offers ticked', 'undo and redo empty the ticks');
    });
  });

  test('choosing an offer narrows the list to its category; the select and the rail filter by category', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await importFolder(page, SHOP);
      await page.locator('.rubric-tab button', { hasText: 'WCoin C2' }).first().click();
      assert.deepEqual(await cardTitles(page), ['Seal of Wealth (7 days)', 'Seal of Wealth (30 days)']);
      assert.match(await page.locator('.offer').first().innerText(), /#102 · Buffs · \+0[\s\S]*Timed[\s\S]*Variants/);

      await page.locator('.offer-open', { hasText: 'Seal of Wealth (30 days)' }).click();
      assert.deepEqual(await selection(page), {
        view: 'store', tab: 'WCoin C2', category: '32', offer: 'Seal of Wealth (30 days)', ticks: 0, page: 0, pending: null,
      });
      assert.equal(await page.locator('#store-category').inputValue(), '32');
      assert.match(await page.locator('.offer.selected').innerText(), /Seal of Wealth \(30 days\)/);
      assert.match(await page.locator('.inspector').innerText(), /Configure offer/);

      await page.locator('#store-category').selectOption('');
      assert.equal((await selection(page)).offer, '', 'a category change drops the selected offer');
      await page.locator('.rubric-tab button', { hasText: 'WCoin C' }).first().click();
      assert.deepEqual(await cardTitles(page), ['Jewel of Bless', 'Jewel of Soul', 'Jewel bundle']);
      assert.match(await page.locator('.offer', { hasText: 'Jewel bundle' }).innerText(), /Bundle ×2/);
      await page.locator('.subcategory-item button', { hasText: 'Jewels' }).first().click();
      assert.equal((await selection(page)).category, '31');
      assert.equal(await page.locator('.subcategory-item.active').count(), 1);
      await page.locator('.subcategory-all').click();
      assert.equal((await selection(page)).category, '');
    });
  });
});

describe('adding catalog items', () => {
  test('a tab without a currency asks for one, then for a category, then takes the new offer', async () => {
    const dir = await writeShopWithUnconfiguredTab(join(work, 'events'));
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await importFolder(page, dir);
      await page.locator('.rubric-tab button', { hasText: 'Events' }).first().click();
      assert.match(await page.locator('.rubric-caption').innerText(), /Choose a currency for this tab before adding products\./);
      assert.equal(await page.locator('.rubric-tab button', { hasText: 'Events' }).first().getAttribute('title'), 'Currency not configured');
      assert.match(await page.locator('.subcategory-rail').innerText(), /No categories yet\. Create your first list\./);

      // Declining the currency adds nothing.
      await runAction(page, 'add-item', { code: '7181' });
      await dialog(page).filter({ hasText: 'Edit main tab' }).waitFor();
      await dialogChoice(page, 'cancel').click();
      assert.equal((await readWorkspace(host)).project.packages.length, 6);

      await runAction(page, 'add-item', { code: '7181' });
      await dialogField(page, 'payment').selectOption({ index: 1 });
      await dialogChoice(page, 'save').click();
      await dialog(page).filter({ hasText: 'New category' }).waitFor();
      await dialogField(page, 'name').fill('Jewels');
      await dialogChoice(page, 'save').click();
      assert.equal(await placeHere(page), '\u201cJewel of Bless\u201d added to Events / Jewels. Configure its options in the inspector.');
      await saved(page);
      const state = await selection(page);
      assert.equal(state.tab, 'Events');
      assert.equal(state.offer, 'Jewel of Bless');
      assert.deepEqual(await cardTitles(page), ['Jewel of Bless']);
      const audit = (await readWorkspace(host)).project.audit.map((entry) => entry.action);
      assert.deepEqual(audit.slice(-3), ['Edit tab: Events', 'New category: Jewels', 'New product: Jewel of Bless']);
    });
  });

  test('components join the pending bundle; refusals leave the target and the view as they were', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await importFolder(page, SHOP);
      const project = (await readWorkspace(host)).project;
      const idOf = (name) => project.packages.find((pkg) => pkg.c[3] === name).id;
      const setPending = (name) => page.evaluate(async (id) => {
        const { setBundleTarget } = await import('./app/session/selection.mjs');
        setBundleTarget(id); // what "+ Bundle" and "Add component" set
      }, name === null ? null : idOf(name));

      // An offer whose product has variants cannot take components.
      await page.locator('[data-view="catalog"]').click();
      await setPending('Seal of Wealth (7 days)');
      await runAction(page, 'add-item', { code: '7181' });
      await toastWith(page, 'An offer with variants cannot be converted to a bundle. First duplicate the product as a separate offer.').waitFor();
      assert.equal((await selection(page)).view, 'catalog');
      assert.equal((await selection(page)).pending, idOf('Seal of Wealth (7 days)'));

      await runAction(page, 'add-item', { code: '999999' });
      await toastWith(page, 'The item no longer exists in the catalog.').waitFor();

      await setPending('Jewel bundle');
      await runAction(page, 'add-item', { code: '7182' });
      await toastWith(page, 'Component added to bundle. Check the total price.').waitFor();
      await saved(page);
      assert.deepEqual(await selection(page), {
        view: 'store', tab: 'WCoin C', category: '', offer: 'Jewel bundle', ticks: 0, page: 0, pending: null,
      });
      const bundle = (await readWorkspace(host)).project.packages.find((pkg) => pkg.c[3] === 'Jewel bundle');
      const added = (await readWorkspace(host)).project.products.at(-1);
      assert.deepEqual([added.s[3], added.s[2], added.c[5]], ['7182', '0', '0'], 'the component is priced 0');
      assert.equal(bundle.s[5], '200', 'the offer price stays');
      assert.equal(bundle.s[10], added.s[0]);
      assert.equal(bundle.s[20], added.s[1]);
      assert.equal(bundle.c[19], `1000|1001|${added.s[0]}|`);
      assert.equal(bundle.c[23], `1000|1000|${added.s[1]}|`);
      assert.match(await page.locator('.offer', { hasText: 'Jewel bundle' }).innerText(), /Bundle ×3/);

      // The deleted target: refused, and the target stays set.
      await setPending('Jewel bundle');
      await page.evaluate(async () => {
        const { commit } = await import('./app/session/project.mjs');
        commit('Drop bundle', (p) => { p.packages = p.packages.filter((pkg) => pkg.c[3] !== 'Jewel bundle'); });
      });
      await runAction(page, 'add-item', { code: '7181' });
      await toastWith(page, 'The bundle no longer exists.').waitFor();
      assert.equal((await selection(page)).pending, idOf('Jewel bundle'));
      await runAction(page, 'cancel-member');
      assert.equal((await selection(page)).pending, null);
    });
  });

  test('an eleventh component is refused', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await importFolder(page, SHOP);
      const id = (await readWorkspace(host)).project.packages.find((pkg) => pkg.c[3] === 'Jewel bundle').id;
      await page.evaluate(async (target) => { (await import('./app/session/selection.mjs')).setBundleTarget(target); }, id);
      for (let i = 0; i < 8; i += 1) {
        await runAction(page, 'add-item', { code: String(7181 + (i % 2)) });
        await page.locator('.offer', { hasText: 'Jewel bundle' }).filter({ hasText: `Bundle ×${3 + i}` }).waitFor();
        await page.evaluate(async (target) => { (await import('./app/session/selection.mjs')).setBundleTarget(target); }, id);
      }
      await runAction(page, 'add-item', { code: '7181' });
      await toastWith(page, 'A bundle can contain up to 10 components.').waitFor();
      assert.match(await page.locator('.offer', { hasText: 'Jewel bundle' }).innerText(), /Bundle ×10/);
    });
  });
});

describe('accessibility', () => {
  test('no serious or critical violation on the Shop and Tabs views and their dialogs, in both themes; screenshots', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await importFolder(page, SHOP);
      await page.locator('.offer input[type="checkbox"]').first().check();
      await page.locator('.offer-open', { hasText: 'Jewel bundle' }).click();
      for (const theme of ['dark', 'light']) {
        const screens = [
          ['shop', () => page.locator('[data-view="store"]').click()],
          ['shop-dialog', () => page.locator('[data-action="batch-category"]').click()],
          ['tabs', () => page.locator('[data-view="categories"]').click()],
          ['tabs-dialog', () => page.locator('.rubric-card [data-action="rubric-edit"]').first().click()],
        ];
        for (const [name, show] of screens) {
          if (await dialog(page).count()) await page.keyboard.press('Escape');
          await show();
          if (name.endsWith('dialog')) await dialog(page).waitFor();
          assert.deepEqual(await seriousViolations(page), [], `${name}, ${theme} theme`);
          await page.screenshot({ path: join(artifactsDir, `${name}-${theme}.png`) });
        }
        await page.keyboard.press('Escape');
        await page.locator('#theme-toggle').click();
      }
    });
  });

  test('keyboard alone: reach, activate and tick with a visible focus that stays where the user acted', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await importFolder(page, SHOP);
      const focused = () => page.evaluate(() => {
        const el = document.activeElement;
        const style = getComputedStyle(el);
        return {
          text: (el.getAttribute('aria-label') || el.textContent || el.id).trim(),
          visible: style.outlineStyle !== 'none' || style.boxShadow !== 'none',
        };
      });
      const tabTo = async (text) => {
        for (let i = 0; i < 80; i += 1) {
          await page.keyboard.press('Tab');
          const now = await focused();
          if (now.text.startsWith(text)) return now;
        }
        throw new Error(`${text} cannot be reached with Tab`);
      };

      await tabTo('WCoin C2');
      await page.keyboard.press('Enter');
      assert.equal((await selection(page)).tab, 'WCoin C2');
      assert.equal((await focused()).text.startsWith('WCoin C2'), true, 'the focus stays on the chosen tab');

      const box = await tabTo('Select Seal of Wealth (7 days)');
      assert.equal(box.visible, true, 'the focused control shows it');
      await page.keyboard.press('Space');
      assert.equal((await selection(page)).ticks, 1);
      assert.equal((await focused()).text, 'Select Seal of Wealth (7 days)');

      await page.keyboard.press('Tab');
      await page.keyboard.press('Enter');
      assert.equal((await selection(page)).offer, 'Seal of Wealth (7 days)');

      const gear = await tabTo('Edit category Buffs');
      assert.equal(gear.visible, true);
      await page.keyboard.press('Enter');
      await dialog(page).filter({ hasText: 'Edit category' }).waitFor();
      await page.keyboard.press('Escape');
      assert.equal(await dialog(page).count(), 0);
      assert.equal((await focused()).text, 'Edit category Buffs', 'Escape returns the focus to the opener');
    });
  });
});
