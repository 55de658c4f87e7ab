// What an operator needs on a real shop, by mouse and by keyboard: a search
// that finds offers in every tab, items added where the operator says,
// ticks by range, a small window that shows the list and the inspector at
// once, and names that say what each control is.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { launchBrowser, artifactsDir } from './harness.mjs';
import {
  withHost, openStudio, toastWith, readWorkspace, saved,
} from './shell-helpers.mjs';
import {
  SHOP, cardTitles, dialog, dialogChoice, dialogField, importFolder, selection, seriousViolations,
} from './shop-helpers.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
  await mkdir(artifactsDir, { recursive: true });
});
after(async () => { await browser?.close(); });

const card = (page, name) => page.locator('.offer', { hasText: name });
const search = (page) => page.locator('#store-search');

describe('finding and placing offers', () => {
  test('a search looks through every tab, this tab first; choosing a match shows its tab; Ctrl+F and "/" reach the box', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await importFolder(page, SHOP);
      assert.equal((await selection(page)).tab, 'WCoin C');

      // "/" from a button, and Ctrl+F from anywhere, put the focus in the search box.
      await page.locator('.offer-open').first().focus();
      await page.keyboard.press('/');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'store-search');
      await page.locator('.offer-open').first().focus();
      await page.keyboard.press('ControlOrMeta+f');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'store-search');

      await page.keyboard.type('e');
      assert.deepEqual(await cardTitles(page), ['Jewel of Bless', 'Jewel of Soul', 'Jewel bundle',
        'Seal of Wealth (7 days)', 'Seal of Wealth (30 days)', 'Pet Panda – édition']);
      await search(page).fill('seal');
      assert.deepEqual(await cardTitles(page), ['Seal of Wealth (7 days)', 'Seal of Wealth (30 days)']);
      assert.match(await card(page, 'Seal of Wealth (7 days)').innerText(), /Tab WCoin C2/);
      assert.match(await page.locator('.list-label').innerText(), /MATCHES IN WCOIN C FIRST, THEN IN OTHER TABS/);
      await card(page, 'Seal of Wealth (7 days)').locator('.offer-open').click();
      const chosen = await selection(page);
      assert.deepEqual([chosen.tab, chosen.category, chosen.offer], ['WCoin C2', '32', 'Seal of Wealth (7 days)']);

      // A project replaced (here: the same shop imported again) starts without the old search.
      await importFolder(page, SHOP);
      assert.equal(await search(page).inputValue(), '');
      assert.equal((await cardTitles(page)).length, 3);
      assert.deepEqual(page.pageErrors, []);
    });
  });

  test('"Add to shop" asks where, then shows the new offer and says where it went', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await importFolder(page, SHOP);
      await search(page).fill('soul');
      await page.locator('#nav [data-view="catalog"]').click();
      await page.locator('#catalog-search').fill('Jewel of Chaos');
      await page.locator('.catalog-card [data-action="add-item"]').first().click();
      await dialog(page).filter({ hasText: 'Add to shop' }).waitFor();
      assert.equal(await dialogField(page, 'dest').inputValue(), '31', 'the current category is offered first');
      assert.deepEqual(await seriousViolations(page), []);
      await dialogField(page, 'dest').selectOption({ label: 'WCoin C2 / Buffs' });
      await dialogChoice(page, 'place').click();
      await toastWith(page, '“Jewel of Chaos” added to WCoin C2 / Buffs. Configure its options in the inspector.').waitFor();
      await saved(page);
      const chosen = await selection(page);
      assert.deepEqual([chosen.view, chosen.tab, chosen.category, chosen.offer], ['store', 'WCoin C2', '32', 'Jewel of Chaos']);
      assert.equal(await search(page).inputValue(), '', 'the search that would hide the new offer is cleared');
      assert.equal(await page.locator('.offer.selected .offer-title').innerText(), 'Jewel of Chaos');
      const added = (await readWorkspace(host)).project.packages.at(-1);
      assert.deepEqual([added.s[0], added.c[3]], ['32', 'Jewel of Chaos']);

      // Cancel adds nothing.
      await page.locator('#nav [data-view="catalog"]').click();
      await page.locator('.catalog-card [data-action="add-item"]').first().click();
      await dialogChoice(page, 'cancel').click();
      assert.equal((await readWorkspace(host)).project.packages.length, 7);
    });
  });

  test('Shift ticks a range, by mouse and by keyboard; the page is ticked at once; the count stays in view', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await importFolder(page, SHOP);
      const bar = page.locator('.batchbar b');
      assert.equal(await bar.innerText(), 'No offers ticked');
      const box = (name) => card(page, name).locator('input[type="checkbox"]');
      await box('Jewel of Bless').check();
      await box('Jewel bundle').click({ modifiers: ['Shift'] });
      assert.equal((await selection(page)).ticks, 3);
      assert.equal(await bar.innerText(), '3 selected');
      // Unticking with Shift unticks the range back to the last one ticked.
      await box('Jewel of Soul').click({ modifiers: ['Shift'] });
      assert.equal((await selection(page)).ticks, 1);
      await page.locator('.batchbar').getByRole('button', { name: 'Cancel' }).click();
      assert.equal(await bar.innerText(), 'No offers ticked');
      // Keyboard: Space ticks, Shift+Space ticks the range.
      await box('Jewel of Bless').focus();
      await page.keyboard.press('Space');
      await box('Jewel bundle').focus();
      await page.keyboard.press('Shift+Space');
      assert.equal((await selection(page)).ticks, 3);
      await page.locator('.batchbar').getByRole('button', { name: 'Cancel' }).click();
      await page.getByRole('button', { name: 'Tick all on this page' }).click();
      assert.equal((await selection(page)).ticks, 3);
      assert.deepEqual(await seriousViolations(page), []);
    });
  });
});

describe('windows and names', () => {
  test('in a small window the list and the inspector are in view without scrolling; both themes, axe clean', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await importFolder(page, SHOP);
      await page.locator('.offer-open').first().click();
      for (const [width, height] of [[1000, 700], [1366, 768]]) {
        await page.setViewportSize({ width, height });
        await page.evaluate(() => { document.getElementById('main').scrollTop = 0; });
        for (const theme of ['dark', 'light']) {
          const inView = await page.evaluate(() => ['.offer', '.inspector .inspector-head', '#open-project'].map((selector) => {
            const box = document.querySelector(selector).getBoundingClientRect();
            return box.height > 0 && box.top >= 0 && box.bottom <= innerHeight - 33;
          }));
          assert.deepEqual(inView, [true, true, true], `${width}×${height} ${theme}: first card, inspector head, Open project`);
          assert.deepEqual(await seriousViolations(page), [], `${width}×${height} ${theme}`);
          await page.screenshot({ path: join(artifactsDir, `small-window-${width}x${height}-${theme}.png`) });
          await page.locator('#theme-toggle').click();
        }
      }
    });
  });

  test('controls and figures say what they are', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      // A new project is empty: said as such, not as an error.
      assert.equal(await page.locator('#nav [data-view="check"] .count').innerText(), 'empty');
      assert.match(await page.locator('.stats').innerText(), /Empty shop/);
      await importFolder(page, SHOP);
      assert.equal(await page.locator('#nav [data-view="check"] .count').innerText(), '✓');
      await page.locator('#nav [data-view="categories"]').click();
      assert.equal(await page.getByRole('button', { name: 'Edit category Jewels' }).count(), 1);
      assert.equal(await page.getByRole('button', { name: 'Edit tab WCoin C2' }).count(), 1);
      await page.locator('#nav [data-view="catalog"]').click();
      assert.match(await page.locator('.page-head p').innerText(), /The built-in catalog of seasons 20 and 21/);
      const code = page.locator('.catalog-card .catalog-code').first();
      assert.match(await code.getAttribute('title'), /^Item section \d+, index \d+$/);
    });
  });
});
