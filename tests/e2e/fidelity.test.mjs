// A real-shaped shop edited through the screen as an operator would (the
// inspector's fields, the duration buttons, "Prices ± %"): the exported files
// differ from the imported ones only in the characters of the fields that
// were changed; column spacing, operator comments, units and the prices
// nobody touched stay as read.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { mkdir } from 'node:fs/promises';
import { artifactsDir, launchBrowser } from './harness.mjs';
import { withHost, openStudio, saved } from './shell-helpers.mjs';
import {
  dialogChoice, dialogField, importFolder, seriousViolations,
} from './shop-helpers.mjs';

const FIXTURE = join(resolve(dirname(fileURLToPath(import.meta.url)), '..'), 'fixtures', 'fidelity');
const APPLIED = 'Changes applied to the client and server records.';

let browser;
before(async () => {
  browser = await launchBrowser();
  await mkdir(artifactsDir, { recursive: true });
});
after(async () => { await browser?.close(); });

const field = (page, name) => page.locator(`#inspector-form [name="${name}"]`);
const labelOf = (page, name) => page.locator('#inspector-form label.field', { has: page.locator(`[name="${name}"]`) })
  .locator('span').first().innerText();
const card = (page, name) => page.locator('.offer', { hasText: name });
const stateLine = (page) => page.locator('#inspector-state').innerText();

/** Runs `step` and returns the text of the first toast it raises. */
async function nextToast(page, step) {
  await page.evaluate(() => document.querySelectorAll('#toast-host .toast').forEach((t) => { t.dataset.seen = '1'; }));
  await step();
  return page.locator('#toast-host .toast:not([data-seen])').first().innerText();
}
const apply = (page) => nextToast(page, () => page.getByRole('button', { name: 'Apply changes' }).click());

/** The five files exactly as an export writes them, decoded, as lines (terminators kept). */
const exported = (page) => page.evaluate(async () => {
  const { exportFiles } = await import('./core.mjs');
  const { project } = await import('./app/session/project.mjs');
  const files = exportFiles(project());
  return Object.fromEntries(Object.entries(files)
    .map(([name, bytes]) => [name, new TextDecoder().decode(bytes).split(/(?<=\r\n)/)]));
});

test('edits through the screen change only the characters of the fields they name', async () => {
  await withHost(async (host) => {
    const page = await openStudio(browser, host);
    await importFolder(page, FIXTURE);
    const base = await exported(page);

    // An offer priced apart from its product shows both prices; a description
    // and a display quantity change neither.
    await card(page, 'Jewel of Bless').locator('.offer-open').click();
    assert.deepEqual([await labelOf(page, 'offerPrice'), await field(page, 'offerPrice').inputValue(),
      await labelOf(page, 'price'), await field(page, 'price').inputValue()], ['Offer price', '2', 'Variant price', '10']);
    for (const theme of ['dark', 'light']) {
      assert.deepEqual(await seriousViolations(page), [], theme);
      await field(page, 'offerPrice').scrollIntoViewIfNeeded();
      await page.screenshot({ path: join(artifactsDir, `inspector-two-prices-${theme}.png`) });
      await page.locator('#theme-toggle').click();
    }
    await field(page, 'description').fill('Promo price\nToday only');
    await field(page, 'quantity').fill('5');
    assert.equal(await apply(page), APPLIED);

    // Seconds with a "Day(s)" label: a new name and 14 days; the operator's comment and the unit stay.
    await card(page, 'VIP 1 (30 days)').locator('.offer-open').click();
    await field(page, 'productName').fill('VIP 1 month');
    await field(page, 'duration').fill('1209600');
    assert.equal(await apply(page), APPLIED);

    // A count of days: the "30 days" button writes 30 "Day".
    await card(page, 'Seal of Wealth').locator('.offer-open').click();
    await page.getByRole('button', { name: '30 days', exact: true }).click();
    assert.equal(await apply(page), APPLIED);
    assert.equal(await stateLine(page), 'All changes applied.');
    // A duration the row's unit cannot tell goes in seconds, and the state line says so; undone again.
    await field(page, 'duration').fill('90000');
    const note = 'The client duration was written as 90000 Sec.: 90000 seconds are not a whole number of \u201cDay\u201d.';
    assert.equal(await apply(page), `${APPLIED} ${note}`);
    assert.equal(await stateLine(page), `All changes applied. ${note}`);
    await card(page, 'Seal of Wealth').locator('.offer-open').focus();
    await page.keyboard.press('ControlOrMeta+z');
    await page.locator('.inspector-empty').waitFor();
    await card(page, 'Seal of Wealth').locator('.offer-open').click();
    assert.deepEqual([await field(page, 'duration').inputValue(), await stateLine(page)], ['2592000', 'All changes applied.']);

    // Prices ± % on an offer whose product's client price (2) differs from its server price (10).
    await card(page, 'Jewel of Soul').locator('input[type="checkbox"]').check();
    await page.locator('.batchbar [data-action="batch-prices"]').click();
    await dialogField(page, 'percent').fill('50');
    assert.equal(await nextToast(page, () => dialogChoice(page, 'apply').click()),
      'Prices changed on 1 offer and 1 product. 1 row had different server and client prices: '
      + 'each side was changed from its own price, so they still differ. The Validation view lists them.');
    await saved(page);

    const now = await exported(page);
    const swapped = (name, n, ...pairs) => {
      let line = base[name][n - 1];
      for (let i = 0; i < pairs.length; i += 2) line = line.replace(pairs[i], pairs[i + 1]);
      return [name, n, line];
    };
    const changed = [];
    for (const name of Object.keys(base)) {
      assert.equal(now[name].length, base[name].length, `${name}: line count`);
      now[name].forEach((line, i) => { if (line !== base[name][i]) changed.push([name, i + 1, line]); });
    }
    assert.deepEqual(changed, [
      swapped('CashShopProduct.txt', 4, '0     2592000     //', '0     1209600     //'),
      swapped('CashShopProduct.txt', 5, '0     604800      //', '0     2592000      //'),
      swapped('CashShopProduct.txt', 7, '10      7182', '15      7182'),
      swapped('CashShopPackage.txt', 5, '508   10 ', '508   15 '),
      swapped('IBSProduct.txt', 1, '@VIP 1@Duration@2592000@Day(s)@', '@VIP 1 month@Duration@1209600@Day(s)@'),
      swapped('IBSProduct.txt', 2, '@7@Day@', '@30@Day@'),
      swapped('IBSProduct.txt', 3, '@Quantity@1@', '@Quantity@5@'),
      swapped('IBSProduct.txt', 4, '@EA@2@', '@EA@3@'),
      swapped('IBSPackage.txt', 3, '@Promo price@', '@Promo price#Today only@'),
      swapped('IBSPackage.txt', 4, '@170@10@', '@170@15@'),
    ]);
    assert.deepEqual(page.pageErrors, []);
  });
});
