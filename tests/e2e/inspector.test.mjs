// The offer inspector end to end on the real host in Debian Chromium: each
// section edited and applied, with the exported lines of the five files
// changing exactly as expected and nothing else; every stop of Apply; the
// unapplied input kept across paging, search and ticks and offered for
// discarding; the offer, variant, component and reset changes with their
// confirmations, undone and redone; accessibility and keyboard use.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBrowser, artifactsDir } from './harness.mjs';
import {
  withHost, openStudio, toastWith, readWorkspace, saved,
} from './shell-helpers.mjs';
import {
  dialog, dialogChoice, dialogField, importFolder, writeGeneratedShop, selection, runAction, seriousViolations,
} from './shop-helpers.mjs';

const FIXTURE = join(resolve(dirname(fileURLToPath(import.meta.url)), '..'), 'fixtures', 'inspector');
const APPLIED = 'Changes applied to the client and server records.';
const DISCARD = 'You have unapplied changes in the inspector. Discard them? Use \u201cApply changes\u201d to keep them.';

let browser;
let work;
before(async () => {
  browser = await launchBrowser();
  work = await mkdtemp(join(tmpdir(), 'kramo-inspector-'));
  await mkdir(artifactsDir, { recursive: true });
});
after(async () => {
  await browser?.close();
  await rm(work, { recursive: true, force: true });
});

const field = (page, name) => page.locator(`#inspector-form [name="${name}"]`);
const labelOf = (page, name) => page.locator('#inspector-form label.field', { has: page.locator(`[name="${name}"]`) });
const applyButton = (page) => page.getByRole('button', { name: 'Apply changes' });
const audit = async (host) => (await readWorkspace(host)).project.audit.map((entry) => entry.action);

/** Shows an offer by name the way the Validation view does (the Shop view's opener). */
const showOffer = (page, name) => page.evaluate(async (offer) => {
  const { project } = await import('./app/session/project.mjs');
  const { open } = await import('./app/registry.mjs');
  await open('offer', project().packages.find((pkg) => pkg.c[3] === offer).id);
}, name);

/** Runs `step` and returns the text of the first toast it raises. */
async function nextToast(page, step) {
  await page.evaluate(() => document.querySelectorAll('#toast-host .toast').forEach((t) => { t.dataset.seen = '1'; }));
  await step();
  return page.locator('#toast-host .toast:not([data-seen])').first().innerText();
}
const apply = (page) => nextToast(page, () => applyButton(page).click());

/** Answers the open question dialog with one of its buttons; returns its question. */
async function answer(page, button) {
  const box = dialog(page);
  await box.waitFor();
  const text = (await box.locator('.dialog-body').innerText()).trim();
  await box.locator('.dialog-foot [data-dialog]', { hasText: button }).click();
  await box.waitFor({ state: 'hidden' });
  return text;
}

/** The five files as an export writes them, as lines. */
const exported = (page) => page.evaluate(async () => {
  const { exportFiles } = await import('./core.mjs');
  const { project } = await import('./app/session/project.mjs');
  const files = exportFiles(project());
  return Object.fromEntries(Object.entries(files).map(([name, bytes]) => [name, new TextDecoder().decode(bytes).split('\r\n')]));
});

/** Per file, the lines one export has and the other lacks: {gone, added}. */
function lineChanges(before, after) {
  const out = {};
  for (const name of Object.keys(before)) {
    const gone = before[name].filter((line) => !after[name].includes(line));
    const added = after[name].filter((line) => !before[name].includes(line));
    if (gone.length || added.length) out[name] = { gone, added };
  }
  return out;
}

const isServer = (name) => name.startsWith('Cash');

/** A line with some columns (by number) and, on server lines, the comment ("comment") replaced. */
function withColumns(name, line, changes) {
  const [values, comment] = isServer(name) ? line.split('\t// ') : [line];
  const cells = values.split(isServer(name) ? '\t' : '@');
  for (const [column, text] of Object.entries(changes)) if (column !== 'comment') cells[column] = text;
  const joined = cells.join(isServer(name) ? '\t' : '@');
  const note = changes.comment ?? comment;
  return note === undefined ? joined : `${joined}\t// ${note}`;
}

/**
 * The line changes expected from rows edited in place: [[file, line start
 * that finds the row in `before`, column changes], ...], in file order.
 */
function expectRows(before, rows) {
  const out = {};
  for (const [name, start, changes] of rows) {
    const line = before[name].find((text) => text.startsWith(start));
    assert.ok(line, `${name}: no line starts with ${start}`);
    out[name] ??= { gone: [], added: [] };
    out[name].gone.push(line);
    out[name].added.push(withColumns(name, line, changes));
  }
  return out;
}

const P = 'CashShopProduct.txt';
const K = 'CashShopPackage.txt';
const CP = 'IBSProduct.txt';
const CK = 'IBSPackage.txt';

/** Imports the fixture and returns its export as the first reference. */
async function fixtureStudio(host) {
  const page = await openStudio(browser, host);
  await importFolder(page, FIXTURE);
  return { page, base: await exported(page) };
}

describe('each section applied to the exported files', () => {
  test('offer names, price, description, upgrades and options of a single-product offer', async () => {
    await withHost(async (host) => {
      const { page, base } = await fixtureStudio(host);
      await showOffer(page, 'Sacred Glove');
      assert.deepEqual(await page.locator('.inspector-preview').innerText().then((t) => t.split('\n').filter(Boolean)),
        ['0:32', 'Sacred Glove', 'Item 32 · 1000:1000']);
      await field(page, 'packageName').fill('Sacred Glove +9');
      await field(page, 'productName').fill(' Sacred Glove +9 ');
      await field(page, 'price').fill('650');
      await field(page, 'description').fill('Gloves of the summoner\nfor Summoners');
      await field(page, 'level').selectOption('9');
      await field(page, 'option').selectOption({ label: 'Rank 2 · Additional Dmg +8' });
      await field(page, 'luck').check();
      await field(page, 'skill').check();
      assert.equal(await field(page, 'item380').isDisabled(), true, 'item 32 is not in the 380 list');
      await page.getByRole('button', { name: 'Select allowed' }).click();
      assert.equal(await page.locator('#excellent-mask').innerText(), 'Mask 63');
      assert.deepEqual(await field(page, 'ancient').locator('option').allInnerTexts(), ['No Ancient option',
        "Vega's · code 5", "Vega's · code 9", "Chamer's · code 6", "Chamer's · code 10"]);
      await field(page, 'ancient').selectOption('10');
      assert.equal(await page.locator('#inspector-state').innerText(), 'Unapplied changes. Click “Apply changes”.');
      assert.equal(await page.locator('#save-state').innerText(), 'Unapplied changes in the inspector');

      assert.equal(await apply(page), APPLIED);
      await saved(page);
      assert.equal(await page.locator('#inspector-state').innerText(), 'All changes applied.');
      assert.deepEqual(lineChanges(base, await exported(page)), expectRows(base, [
        [P, '1000\t1000\t', { 2: '650', 4: '9', 5: '1', 6: '1', 7: '2', 8: '63', 9: '10', comment: 'Sacred Glove +9' }],
        [K, '31\t100\t', { 5: '650', comment: 'Sacred Glove +9' }],
        [CP, '1000@', { 1: 'Sacred Glove +9', 5: '650' }],
        [CK, '31@1@100@', { 3: 'Sacred Glove +9', 5: '650', 6: 'Gloves of the summoner#for Summoners' }],
      ]));
      assert.equal((await audit(host)).at(-1), 'Configure: Sacred Glove +9');
      assert.equal(await page.locator('.inspector .code-strip').innerText(),
        '1000 1000 650 32 9 1 1 2 63 10 0 0 255 255 255 255 255 65 0');
    });
  });

  test('quantities, advanced settings and a category move; a variant\u2019s price leaves the offer price; a bundle\u2019s price is the offer\u2019s', async () => {
    await withHost(async (host) => {
      const { page, base } = await fixtureStudio(host);
      await showOffer(page, 'Jewel of Bless');
      assert.deepEqual(await page.locator('#variant-select option').allInnerTexts(),
        ['#1002 · 1 EA · 100 coins', '#1003 · 10 EA · 900 coins']);
      assert.equal(await nextToast(page, () => page.getByRole('button', { name: 'Set both to 50' }).click()),
        'Display quantity and server Qtd prepared. Click Apply changes. In-game stack delivery still needs a test.');
      assert.deepEqual([await field(page, 'quantity').inputValue(), await field(page, 'durability').inputValue()], ['50', '50']);
      assert.match(await page.locator('#delivery-feedback').innerText(), /Client display 50\s+Server Qtd 50\s+ItemOverlap \(catalog\): 50\. Catalog data is a reference, not a check of the live VPS\.\s+Multiple units are displayed\./);
      await page.locator('#inspector-advanced summary').click();
      await field(page, 'order').fill('7');
      await field(page, 'bonus').fill('12');
      await field(page, 'gift').check();
      await field(page, 'category').selectOption({ label: 'WCoin C / Extras' });
      assert.equal(await apply(page), APPLIED);
      let now = await exported(page);
      assert.deepEqual(lineChanges(base, now), expectRows(base, [
        [P, '1002\t1002\t', { 17: '50' }],
        [K, '31\t102\t', { 0: '32', 6: '12', 7: '1' }],
        [CP, '1002@Jewel of Bless@Quantity@1@EA@100@1002@', { 3: '50' }],
        [CK, '31@3@102@', { 0: '32', 1: '7', 9: '184' }],
      ]));

      // The second variant: its price is its own; the quantity helper fills both fields.
      await page.locator('#variant-select').selectOption({ label: '#1003 · 10 EA · 900 coins' });
      assert.equal(await field(page, 'price').inputValue(), '900');
      await field(page, 'price').fill('950');
      await page.getByRole('button', { name: 'Set display + Qtd…' }).click();
      await dialog(page).filter({ hasText: 'Set display quantity and server Qtd' }).waitFor();
      const set = dialogChoice(page, 'set');
      for (const [text, disabled] of [['0', true], ['256', true], ['', true], ['12', false]]) {
        await dialogField(page, 'helper-quantity').fill(text);
        assert.equal(await set.isDisabled(), disabled, text);
      }
      await set.click();
      assert.deepEqual([await field(page, 'quantity').inputValue(), await field(page, 'durability').inputValue()], ['12', '12']);
      assert.equal(await apply(page), APPLIED);
      const later = await exported(page);
      assert.deepEqual(lineChanges(now, later), expectRows(now, [
        [P, '1002\t1003\t', { 2: '950', 17: '12' }],
        [CP, '1002@Jewel of Bless@Quantity@10@EA@900@1003@', { 3: '12', 5: '950' }],
      ]));
      now = later;

      await showOffer(page, 'Starter bundle');
      assert.deepEqual(await page.locator('#member-select option').allInnerTexts(),
        ['Jewel of Soul · 1003:1004', 'Seal of Ascension · 1004:1005']);
      assert.equal(await labelOf(page, 'price').innerText(), 'Bundle total price');
      await field(page, 'price').fill('1400');
      assert.equal(await apply(page), APPLIED);
      assert.deepEqual(lineChanges(now, await exported(page)), expectRows(now, [
        [K, '32\t100\t', { 5: '1400' }],
        [CK, '32@1@100@', { 5: '1400' }],
      ]));
    });
  });

  test('timed and permanent, the 380 option, sockets and Harmony', async () => {
    await withHost(async (host) => {
      const { page, base } = await fixtureStudio(host);
      await showOffer(page, 'Bone Blade');
      await field(page, 'mode').selectOption('time');
      assert.equal(await field(page, 'duration').inputValue(), '86400');
      assert.equal(await page.getByRole('button', { name: 'Set both to 50' }).isDisabled(), true);
      assert.equal(await page.locator('#delivery-feedback').innerText(), 'Timed product: use the duration fields. Quantity helper is unavailable.');
      await page.getByRole('button', { name: '30 days' }).click();
      assert.equal(await field(page, 'duration').inputValue(), '2592000');
      await field(page, 'item380').check();
      assert.equal(await apply(page), APPLIED);
      const timed = await exported(page);
      assert.deepEqual(lineChanges(base, timed), expectRows(base, [
        [P, '1005\t1006\t', { 11: '1', 18: '2592000' }],
        [CP, '1005@', { 2: 'Duration', 3: '2592000', 4: 'Sec.', 15: '140', 16: '386' }],
      ]));
      await field(page, 'mode').selectOption('quantity');
      assert.equal(await field(page, 'duration').inputValue(), '0');
      assert.equal(await apply(page), APPLIED);
      assert.deepEqual(lineChanges(base, await exported(page)), expectRows(base, [[P, '1005\t1006\t', { 11: '1' }]]),
        'back to permanent: only the 380 option stays changed');

      // Sockets: a seed code asks first; declining leaves count and slots as they were.
      await showOffer(page, 'Flameberge');
      const before = await exported(page);
      assert.deepEqual(await field(page, 'socketCount').locator('option').allInnerTexts(), ['0 slots', '1 slots', '2 slots', '3 slots']);
      assert.match(await labelOf(page, 'socketCount').innerText(), /^Sockets · maximum 3/);
      const slots = () => Promise.all([0, 1, 2, 3, 4].map((i) => field(page, `socket${i}`).inputValue()));
      const asked = [];
      await field(page, 'socketCount').selectOption('3');
      asked.push(await answer(page, 'Cancel'));
      assert.equal(await field(page, 'socketCount').inputValue(), '2');
      assert.deepEqual(await slots(), ['254', '17', '255', '255', '255']);
      assert.equal(await page.locator('#inspector-state').innerText(), 'All changes applied.', 'declining changes nothing');
      await field(page, 'socketCount').selectOption('3');
      asked.push(await answer(page, 'Continue'));
      assert.deepEqual(await slots(), ['254', '254', '254', '255', '255']);
      assert.deepEqual(asked, Array(2).fill('Changing the slot count resets seed codes to 254. Continue?'));
      await page.locator('#inspector-sockets summary').click();
      await field(page, 'harmony').fill('7');
      assert.equal(await apply(page), APPLIED);
      assert.deepEqual(lineChanges(before, await exported(page)), expectRows(before, [
        [P, '1001\t1001\t', { 10: '7', 13: '254', 14: '254' }],
      ]));
    });
  });
  test('the 27-column package layout: gifting shown, not editable, never written', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await importFolder(page, join(FIXTURE, '..', 'server27'));
      await showOffer(page, 'Jewel of Soul');
      await page.locator('#inspector-advanced summary').click();
      assert.deepEqual([await field(page, 'gift').isChecked(), await field(page, 'gift').isDisabled()], [true, true]);
      assert.match(await page.locator('#inspector-advanced').innerText(),
        /Allow gifting\s+Not available: the 27-column package file has no "isGift" column\./);
      const before = (await readWorkspace(host)).project.packages.find((row) => row.c[3] === 'Jewel of Soul');
      await field(page, 'bonus').fill('5');
      assert.equal(await apply(page), APPLIED);
      await saved(page);
      const after = (await readWorkspace(host)).project.packages.find((row) => row.c[3] === 'Jewel of Soul');
      assert.deepEqual([after.s.length, after.c[9]], [27, '184']);
      assert.deepEqual(after.s.map((text, i) => (text === before.s[i] ? null : [i, text])).filter(Boolean), [[6, '5']]);
    });
  });
});

describe('Apply stops', () => {
  test('every stop says why in the form and as a toast, keeps the input and changes nothing; export and download wait for it', async () => {
    await withHost(async (host) => {
      const { page, base } = await fixtureStudio(host);
      await showOffer(page, 'Sacred Glove');
      const stopBox = page.locator('#inspector-apply-error');
      assert.equal(await stopBox.isHidden(), true);
      const stops = [
        [{ price: '' }, 'Field price must be a non-negative integer.'],
        [{ price: '500', duration: '3600' }, 'For a permanent item, server duration must be 0. Choose “Timed” for a limited duration.'],
        [{ duration: '0', productName: 'Glove@Home' }, 'Product name: @ and raw newlines are not allowed. Use # in descriptions.'],
        [{ productName: 'Glove', category: '32' }, 'Main ID 100 already exists in the destination category. Move stopped.'],
      ];
      for (const [values, message] of stops) {
        for (const [name, value] of Object.entries(values)) {
          if (name === 'category') await field(page, name).selectOption(value);
          else await field(page, name).fill(value);
        }
        assert.equal(await apply(page), message);
        assert.equal(await stopBox.innerText(), message);
        assert.equal(await stopBox.isVisible(), true);
      }
      assert.equal(await field(page, 'productName').inputValue(), 'Glove', 'the input stays');
      assert.equal(await page.locator('#save-state').innerText(), 'Unapplied changes in the inspector');

      // A value outside a field's bounds: the browser says so at the field.
      await field(page, 'category').selectOption('31');
      await field(page, 'durability').fill('300');
      await applyButton(page).click();
      assert.equal(await page.evaluate(() => document.activeElement.name), 'durability');
      assert.notEqual(await field(page, 'durability').evaluate((el) => el.validationMessage), '');
      // ... also at a field of a folded block, which opens for it.
      await field(page, 'durability').fill('65');
      const sockets = page.locator('#inspector-sockets');
      await sockets.locator('summary').click();
      await field(page, 'harmony').fill('300');
      await sockets.locator('summary').click();
      await applyButton(page).click();
      assert.deepEqual([await page.evaluate(() => document.activeElement.name), await sockets.getAttribute('open')], ['harmony', '']);
      await field(page, 'harmony').fill('0');

      // Export, the project download and Exit apply first, and stop with Apply.
      await field(page, 'durability').fill('65');
      await field(page, 'price').fill('');
      const downloads = [];
      page.on('download', (file) => downloads.push(file.suggestedFilename()));
      for (const button of ['#export', '#save-project', '#quit']) {
        assert.equal(await nextToast(page, () => page.locator(button).click()), 'Field price must be a non-negative integer.', button);
        assert.equal(await dialog(page).count(), 0, button);
      }
      assert.deepEqual(downloads, []);
      assert.deepEqual(lineChanges(base, await exported(page)), {}, 'nothing was written');

      await field(page, 'price').fill('500');
      assert.equal(await nextToast(page, () => page.locator('#export').click()), APPLIED);
      await dialog(page).waitFor();
      await page.keyboard.press('Escape');
      assert.equal(await stopBox.isHidden(), true);
      assert.deepEqual(lineChanges(base, await exported(page)), expectRows(base, [
        [P, '1000\t1000\t', { comment: 'Glove' }],
        [CP, '1000@', { 1: 'Glove' }],
      ]));
      await field(page, 'productName').fill('Glove 2');
      assert.equal(await nextToast(page, () => page.locator('#quit').click()), APPLIED);
      await dialog(page).filter({ hasText: 'Close Moravent Kramo Studio?' }).waitFor();
      await page.keyboard.press('Escape');
      assert.equal((await exported(page))[CP][0].split('@')[1], 'Glove 2');
    });
  });
});

describe('unapplied input', () => {
  test('survives paging, searching and ticking; choosing another offer offers to discard it', async () => {
    const shop = await writeGeneratedShop(join(work, 'generated'), 45);
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await importFolder(page, shop);
      const card = (title) => page.locator('.offer-open', { has: page.locator('.offer-title', { hasText: new RegExp(`^${title}$`) }) });
      await card('Item 0').click();
      const chosen = 'Item 0';
      await field(page, 'packageName').fill('Renamed offer');
      await field(page, 'price').fill('4321');
      await field(page, 'description').fill('\nStarts with a line break');
      const kept = async (when) => {
        assert.equal(await field(page, 'packageName').inputValue(), 'Renamed offer', when);
        assert.equal(await field(page, 'price').inputValue(), '4321', when);
        assert.equal(await field(page, 'description').inputValue(), '\nStarts with a line break', when);
        assert.equal(await page.locator('#inspector-state').innerText(), 'Unapplied changes. Click “Apply changes”.', when);
      };
      await page.locator('[data-action="store-next"]').click();
      await kept('after paging');
      await page.locator('#store-search').fill('Item 2');
      await kept('after searching');
      await page.locator('.offer input[type="checkbox"]').first().check();
      await kept('after ticking');

      // Typing goes on where it was after a render.
      await field(page, 'packageName').focus();
      await field(page, 'packageName').evaluate((el) => el.setSelectionRange(3, 3));
      await page.evaluate(async () => (await import('./app/registry.mjs')).render());
      assert.deepEqual(await page.evaluate(() => [document.activeElement.name, document.activeElement.selectionStart]), ['packageName', 3]);

      const asked = [];
      await page.locator('.offer-open').nth(1).click();
      asked.push(await answer(page, 'Cancel'));
      assert.equal((await selection(page)).offer, chosen, 'kept: the offer stays');
      await kept('after keeping');
      await page.locator('.offer-open').nth(1).click();
      asked.push(await answer(page, 'Discard'));
      assert.deepEqual(asked, [DISCARD, DISCARD]);
      const other = (await selection(page)).offer;
      assert.notEqual(other, chosen);
      assert.equal(await field(page, 'packageName').inputValue(), other);
      assert.equal(await page.locator('#save-state').innerText(), 'Saved locally • verified on disk');

      // Discarded while the same offer stays: the form shows the stored values again.
      const price = await field(page, 'price').inputValue();
      await field(page, 'price').fill('1');
      await card(other).click();
      await answer(page, 'Discard');
      assert.equal(await field(page, 'price').inputValue(), price);
      assert.equal(await page.locator('#inspector-state').innerText(), 'All changes applied.');
    });
  });
});

describe('which product the inspector shows', () => {
  test('an offer whose reference finds no product shows the missing-reference panel, which leads to the errors', async () => {
    await withHost(async (host) => {
      const { page } = await fixtureStudio(host);
      await page.evaluate(async () => {
        const { commit } = await import('./app/session/project.mjs');
        const { own, packageLayoutOf } = await import('./core.mjs');
        commit('Point Bone Blade at a missing product', (p) => {
          const pkg = own(p, 'packages', p.packages.find((row) => row.c[3] === 'Bone Blade'));
          pkg.s[packageLayoutOf(pkg.s).number] = '4711';
          pkg.c[23] = '4711|';
        });
      });
      await showOffer(page, 'Bone Blade');
      assert.deepEqual((await page.locator('.inspector').innerText()).split('\n').filter(Boolean),
        ['Missing reference', 'This package has no valid products.', 'View errors']);
      assert.equal(await page.locator('#inspector-form').count(), 0);
      await page.getByRole('button', { name: 'View errors' }).click();
      assert.equal((await selection(page)).view, 'check');
      await page.getByText('Missing reference: 1005:4711.').first().waitFor();
    });
  });
});

describe('offers, variants and components', () => {
  test('duplicate, variants, components, reset and delete with their confirmations, undone and redone', async () => {
    await withHost(async (host) => {
      const { page, base } = await fixtureStudio(host);
      const counts = async () => {
        const p = (await page.evaluate(async () => (await import('./app/session/project.mjs')).project()));
        return [p.packages.length, p.products.length];
      };
      const undoRedo = async (label, before, after) => {
        assert.equal(await nextToast(page, () => page.locator('#undo').click()), `Undone: ${label}`);
        assert.deepEqual(lineChanges(base, await exported(page)), before, `undo ${label}`);
        assert.equal(await nextToast(page, () => page.locator('#redo').click()), `Redone: ${label}`);
        assert.deepEqual(lineChanges(base, await exported(page)), after, `redo ${label}`);
      };

      // Duplicate: a new offer with new groups for all variants, selected.
      await showOffer(page, 'Jewel of Bless');
      await page.getByRole('button', { name: 'Duplicate offer' }).click();
      assert.equal((await selection(page)).offer, 'Jewel of Bless (copy)');
      assert.deepEqual(await counts(), [6, 9]);
      assert.deepEqual(await page.locator('#variant-select option').allInnerTexts(),
        ['#1007 · 1 EA · 100 coins', '#1008 · 10 EA · 900 coins']);
      const duplicated = lineChanges(base, await exported(page));
      await undoRedo('Duplicate: Jewel of Bless', {}, duplicated);
      await page.locator('#undo').click();

      // A variant added and removed; the base variant cannot go alone.
      await showOffer(page, 'Sacred Glove');
      await page.getByRole('button', { name: '+ Variant' }).click();
      assert.equal(await page.locator('#variant-select').inputValue(), await page.evaluate(async () => (await import('./app/session/selection.mjs')).selectedProductId()));
      assert.equal(await page.locator('#variant-select option:checked').innerText(), '#1007 · 1 EA · 500 coins');
      await page.getByRole('button', { name: 'Delete variant' }).click();
      assert.equal(await dialog(page).locator('.dialog-body').innerText(), 'Delete variant #1007?');
      await dialogChoice(page, 'cancel').click();
      assert.deepEqual(await counts(), [5, 8]);
      await page.getByRole('button', { name: 'Delete variant' }).click();
      await dialogChoice(page, 'confirm').click();
      assert.deepEqual(await counts(), [5, 7]);
      assert.equal(await page.locator('#variant-select').count(), 0);
      assert.deepEqual(lineChanges(base, await exported(page)), {});
      await undoRedo('Remove variant', { [P]: { gone: [], added: [base[P][1].replace('1000\t1000', '1000\t1007')] },
        [CP]: { gone: [], added: [base[CP][0].replace('@1000@142', '@1007@142')] } }, {});
      await showOffer(page, 'Sacred Glove'); // undo and redo clear the selection
      assert.equal(await nextToast(page, () => runAction(page, 'remove-variant')), 'The base variant cannot be removed separately.');

      // A bundle component removed: slots from the front, lists and first item rebuilt, the unused product gone.
      await showOffer(page, 'Starter bundle');
      await page.locator('#member-select').selectOption({ label: 'Jewel of Soul · 1003:1004' });
      await page.getByRole('button', { name: 'Remove component' }).click();
      assert.equal(await dialog(page).locator('.dialog-body').innerText(),
        'Remove Jewel of Soul from the bundle? The total price will not change automatically.');
      await dialogChoice(page, 'confirm').click();
      const removed = {
        ...expectRows(base, [
          [K, '32\t100\t', { 8: '1004', 9: '0', 18: '1005', 19: '0' }],
          [CK, '32@1@100@', { 19: '1004|', 20: '6699', 23: '1005|' }],
        ]),
      };
      removed[P] = { gone: [base[P].find((l) => l.startsWith('1003\t'))], added: [] };
      removed[CP] = { gone: [base[CP].find((l) => l.startsWith('1003@'))], added: [] };
      assert.deepEqual(lineChanges(base, await exported(page)), removed);
      assert.equal(await page.locator('#member-select').count(), 0, 'one component left');
      await undoRedo('Remove bundle component', {}, removed);
      await showOffer(page, 'Starter bundle');
      assert.equal(await nextToast(page, () => runAction(page, 'remove-member')),
        'The last component cannot be removed. Delete the offer instead.');
      await page.locator('#undo').click();

      // "+ Bundle": the catalog's next pick joins the offer.
      await showOffer(page, 'Sacred Glove');
      await page.getByRole('button', { name: '+ Bundle' }).click();
      const pending = await selection(page);
      assert.deepEqual([pending.view, pending.offer === 'Sacred Glove', Boolean(pending.pending)], ['catalog', true, true]);
      assert.equal(await nextToast(page, () => runAction(page, 'add-item', { code: '7181' })),
        'Component added to bundle. Check the total price.');
      assert.deepEqual(await page.locator('#member-select option').allInnerTexts(),
        ['Sacred Glove · 1000:1000', 'Jewel of Bless · 1006:1007']);
      await page.locator('#undo').click();

      // Reset options: upgrades, options and sockets cleared; price and delivery kept.
      await showOffer(page, 'Flameberge');
      await page.getByRole('button', { name: 'Reset options' }).click();
      assert.equal(await dialog(page).locator('.dialog-body').innerText(), 'Remove upgrades, Skill, Luck, Excellent, Ancient, '
        + 'Harmony, 380 and all sockets from Flameberge? Price and delivery fields will be preserved.');
      await dialogChoice(page, 'confirm').click();
      const reset = expectRows(base, [[P, '1001\t1001\t', { 12: '255', 13: '255' }]]);
      assert.deepEqual(lineChanges(base, await exported(page)), reset);
      await undoRedo('Reset options: Flameberge', {}, reset);
      await page.locator('#undo').click();

      // Delete offer: its products go with it, with every variant.
      await showOffer(page, 'Jewel of Bless');
      await page.getByRole('button', { name: 'Delete offer' }).click();
      assert.equal(await dialog(page).locator('.dialog-body').innerText(), 'Delete “Jewel of Bless”? Related products are removed '
        + 'only when unused by other offers. You can undo this change.');
      await dialogChoice(page, 'confirm').click();
      assert.equal((await selection(page)).offer, '');
      assert.match(await page.locator('.inspector').innerText(), /Every option, under control\./);
      const deleted = {};
      for (const [name, start] of [[P, '1002\t'], [K, '31\t102\t'], [CP, '1002@'], [CK, '31@3@102@']]) {
        deleted[name] = { gone: base[name].filter((l) => l.startsWith(start)), added: [] };
      }
      assert.deepEqual(lineChanges(base, await exported(page)), deleted);
      await undoRedo('Delete offer: Jewel of Bless', {}, deleted);
      await saved(page);
      // Undone changes leave the project's change list with the project they undid.
      assert.deepEqual((await audit(host)).slice(-3), ['New variant', 'Remove variant', 'Delete offer: Jewel of Bless']);
    });
  });
});

describe('accessibility', () => {
  test('no serious or critical violation on the inspector and its dialog, in both themes; screenshots', async () => {
    await withHost(async (host) => {
      const { page } = await fixtureStudio(host);
      await page.setViewportSize({ width: 1500, height: 1900 });
      await showOffer(page, 'Sacred Glove');
      await page.locator('#inspector-advanced summary').click();
      await page.locator('#inspector-sockets summary').click();
      await field(page, 'price').fill('');
      await apply(page); // the stop box and an unapplied state on screen
      for (const theme of ['dark', 'light']) {
        await page.evaluate(() => document.querySelectorAll('#toast-host .toast').forEach((t) => t.remove()));
        assert.deepEqual(await seriousViolations(page), [], `inspector, ${theme} theme`);
        await page.evaluate(() => { for (const el of [document.getElementById('main'), document.querySelector('.inspector')]) el.scrollTop = 0; });
        await page.screenshot({ path: join(artifactsDir, `inspector-${theme}.png`) });
        await page.getByRole('button', { name: 'Set display + Qtd…' }).click();
        await dialog(page).waitFor();
        assert.deepEqual(await seriousViolations(page), [], `quantity helper, ${theme} theme`);
        await page.screenshot({ path: join(artifactsDir, `inspector-dialog-${theme}.png`) });
        await page.keyboard.press('Escape');
        await page.locator('#theme-toggle').click();
      }
    });
  });

  test('keyboard alone: fields, boxes, shortcuts, collapsed blocks and Apply by Enter, with the focus kept', async () => {
    await withHost(async (host) => {
      const { page } = await fixtureStudio(host);
      await showOffer(page, 'Jewel of Bless');
      const focused = () => page.evaluate(() => {
        const el = document.activeElement;
        const style = getComputedStyle(el);
        return {
          name: el.name || el.getAttribute('aria-label') || el.textContent.trim(),
          visible: style.outlineStyle !== 'none' || style.boxShadow !== 'none',
        };
      });
      const tabTo = async (name) => {
        for (let i = 0; i < 60; i += 1) {
          await page.keyboard.press('Tab');
          const now = await focused();
          if (now.name === name) return now;
        }
        throw new Error(`${name} cannot be reached with Tab`);
      };
      await page.getByRole('button', { name: 'Apply changes' }).focus();
      assert.equal((await tabTo('Set both to 50')).visible, true);
      await page.keyboard.press('Enter');
      assert.equal(await field(page, 'quantity').inputValue(), '50');
      assert.equal((await focused()).name, 'Set both to 50', 'the focus stays on the button');
      await tabTo('Advanced offer settings');
      await page.keyboard.press('Enter');
      assert.equal(await page.locator('#inspector-advanced').getAttribute('open'), '');
      assert.equal((await tabTo('gift')).visible, true);
      await page.keyboard.press('Space');
      assert.equal(await field(page, 'gift').isChecked(), true);
      const price = await tabTo('price');
      assert.equal(price.visible, true);
      await page.keyboard.press('ControlOrMeta+a');
      await page.keyboard.type('120');
      assert.equal(await nextToast(page, () => page.keyboard.press('Enter')), APPLIED);
      assert.equal((await focused()).name, 'price', 'Apply by Enter keeps the focus in the field');
      await saved(page);
      const pkg = (await readWorkspace(host)).project.packages.find((row) => row.c[3] === 'Jewel of Bless');
      assert.deepEqual([pkg.s[5], pkg.s[7], pkg.c[9]], ['120', '1', '184']);
      assert.equal(await page.locator('#inspector-advanced').getAttribute('open'), '', 'the block stays open across renders');
    });
  });
});
