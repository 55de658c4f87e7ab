// The Item catalog view end to end on the real host in Debian Chromium: the
// grid's filters and paging, adding items from the cards as offers and as
// components of the pending bundle, the catalog import from a folder and from
// loose files with its refusals, undo of an imported catalog, the return to
// the built-in catalog, and the view's accessibility in both themes.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, mkdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBrowser, artifactsDir } from './harness.mjs';
import {
  withHost, openStudio, toastWith, readWorkspace, saved,
} from './shell-helpers.mjs';
import {
  SHOP, dialog, dialogChoice, importFolder, selection, seriousViolations, writeGeneratedShop,
} from './shop-helpers.mjs';

const FIXTURES = join(resolve(dirname(fileURLToPath(import.meta.url)), '..', 'fixtures'), 'catalog-import');
const TXT_FOLDER = join(FIXTURES, '..', 'catalog-txt');

let work;
let browser;
before(async () => {
  work = await mkdtemp(join(tmpdir(), 'kramo-catalog-'));
  browser = await launchBrowser();
  await mkdir(artifactsDir, { recursive: true });
});
after(async () => {
  await browser?.close();
  await rm(work, { recursive: true, force: true });
});

const footer = (page) => page.locator('.catalog-pagination > span').innerText();
const pageButtons = async (page) => [
  await page.locator('[data-action="catalog-prev"]').isDisabled(),
  await page.locator('[data-action="catalog-next"]').isDisabled(),
];
const cardNames = (page) => page.locator('.catalog-card .catalog-name').allInnerTexts();
const card = (page, name) => page.locator('.catalog-card', { has: page.locator('.catalog-name', { hasText: new RegExp(`^${name}$`) }) });
const headLine = (page) => page.locator('.page-head p').innerText();
const openCatalog = (page) => page.locator('#nav [data-view="catalog"]').click();
const audit = async (host) => (await readWorkspace(host)).project.audit?.map((entry) => entry.action) ?? [];
const pageState = (page) => page.evaluate(async () => {
  const { project } = await import('./app/session/project.mjs');
  const { activeCatalog } = await import('./app/session/catalog.mjs');
  const { shownCatalogPage } = await import('./app/views/catalog/index.mjs');
  return { page: shownCatalogPage(), items: activeCatalog().items.length, override: Boolean(project().catalogOverride) };
});

describe('catalog grid', () => {
  test('60 items a page, section, class and search filters, clamping, and a picture that cannot be served', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      // One picture the host cannot serve: its frame says so, also after later renders.
      await page.route('**/assets/1.webp', (route) => route.fulfill({ status: 404, body: '' }));
      await openCatalog(page);
      assert.equal(await headLine(page), '2,984 items • The built-in catalog of seasons 20 and 21. Import your server\u2019s item files to check offers against your own items.');
      assert.equal(await footer(page), '2,984 results • Page 1 / 50');
      assert.deepEqual(await pageButtons(page), [true, false]);
      assert.equal(await page.locator('.catalog-card').count(), 60);
      assert.equal((await page.locator('.catalog-card').first().innerText()).replace(/\s+/g, ' ').trim(), '0:0 Kris Item 0 Add to shop');
      assert.equal(await page.locator('.catalog-card img').first().getAttribute('loading'), 'lazy');

      const broken = card(page, 'Short Sword').locator('.catalog-image');
      await broken.and(page.locator('[title="Image unavailable"]')).waitFor();
      assert.equal(await broken.locator('img').isHidden(), true);

      // The search keeps focus and caret and starts at the first page.
      await page.locator('[data-action="catalog-next"]').click();
      assert.equal(await footer(page), '2,984 results • Page 2 / 50');
      await page.locator('#catalog-search').click();
      await page.keyboard.type('sword');
      assert.equal(await page.evaluate(() => [document.activeElement.id, document.activeElement.selectionStart].join()), 'catalog-search,5');
      assert.equal((await pageState(page)).page, 0);
      assert.ok((await cardNames(page)).every((name) => /sword/i.test(name)));
      assert.equal(await broken.getAttribute('title'), 'Image unavailable', 'a render keeps the broken picture hidden');
      assert.equal(await broken.locator('img').isHidden(), true);

      const cases = [
        ['kris', '1 results • Page 1 / 1', ['Kris']],
        ['0:1', '113 results • Page 1 / 2', 60],
        ['no such item', '0 results • Page 1 / 1', []],
      ];
      // Each case: the search, the footer, and the names of the cards or how many cards the page holds.
      for (const [text, expected, shown] of cases) {
        await page.locator('#catalog-search').fill(text);
        assert.equal(await footer(page), expected, text);
        if (Array.isArray(shown)) {
          assert.deepEqual(await cardNames(page), shown, text);
        } else {
          // A keystroke draws the cards of the first screen; the rest of the page follows.
          await page.locator('.catalog-card').nth(shown - 1).waitFor();
          assert.equal(await page.locator('.catalog-card').count(), shown, text);
        }
      }
      assert.match(await page.locator('#main .empty').innerText(), /No items found\s+Change your search or filters\./);
      assert.deepEqual(await pageButtons(page), [true, true]);
      await page.locator('#catalog-search').fill('');

      // A section of 196 items: four pages, the last with 16 cards; a filter change returns to page 1.
      await page.locator('#catalog-section').selectOption('7');
      assert.equal(await page.locator('#catalog-section option:checked').innerText(), '7 · Helms');
      for (let i = 0; i < 3; i += 1) await page.locator('[data-action="catalog-next"]').press('Enter');
      assert.equal(await footer(page), '196 results • Page 4 / 4');
      assert.equal(await page.locator('.catalog-card').count(), 16);
      assert.deepEqual(await pageButtons(page), [false, true]);
      assert.equal(await page.evaluate(() => document.activeElement.dataset.action), 'catalog-prev', 'the focus stays beside the disabled button');
      await page.locator('#catalog-class').selectOption('DW');
      assert.match(await footer(page), /^\d+ results • Page 1 \/ \d+$/);
      assert.deepEqual(await page.locator('#catalog-class option').allInnerTexts(),
        ['All classes', 'DW', 'DK', 'FE', 'MG', 'DL', 'SU', 'RF', 'GL', 'RW', 'SL', 'GC', 'KM', 'LM', 'IK', 'AL', 'CS']);

      // On page 3 of the whole catalog, a catalog of four items shows its only page.
      await page.locator('#catalog-section').selectOption('');
      await page.locator('#catalog-class').selectOption('');
      await page.locator('[data-action="catalog-next"]').click();
      await page.locator('[data-action="catalog-next"]').click();
      assert.equal(await footer(page), '2,984 results • Page 3 / 50');
      await page.locator('#catalog-folder').setInputFiles(join(FIXTURES, 'warned'));
      await dialogChoice(page, 'use').click();
      assert.equal(await footer(page), '4 results • Page 1 / 1');
      assert.deepEqual(page.pageErrors, []);
    });
  });
});

describe('adding items from the cards', () => {
  test('a new offer, "+ Bundle" and "Add component" in the inspector, a refused add that changes nothing, and Cancel', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await importFolder(page, SHOP);
      const offer = (title) => page.locator('.offer-open', { has: page.locator('.offer-title', { hasText: title }) });
      const inspectorButton = (label) => page.locator('[data-action="add-member"]', { hasText: label });
      const components = async (name) => {
        await saved(page);
        const pkg = (await readWorkspace(host)).project.packages.find((row) => row.c[3] === name);
        return pkg.c[19].split('|').filter(Boolean).length;
      };

      // "Add product" opens the catalog with nothing pending; a card adds an offer.
      await page.locator('[data-action="catalog-add"]').first().click();
      assert.equal(await page.locator('.pending-banner').count(), 0);
      await page.locator('#catalog-search').fill('kris');
      // By keyboard: the card's button goes with the catalog, and the Shop
      // view's work area takes the focus instead of the page.
      await card(page, 'Kris').locator('[data-action="add-item"]').press('Enter');
      // The question where to, answered by keyboard with the place it offers first.
      await page.locator('#dialog[open]').filter({ hasText: 'Add to shop' }).waitFor();
      await page.locator('#dialog [data-dialog="place"]').press('Enter');
      await toastWith(page, '\u201cKris\u201d added to WCoin C / Jewels. Configure its options in the inspector.').waitFor();
      assert.deepEqual(await selection(page), {
        view: 'store', tab: 'WCoin C', category: '31', offer: 'Kris', ticks: 0, page: 0, pending: null,
      });
      assert.equal(await page.evaluate(() => document.activeElement?.id), 'main');

      // "+ Bundle" of the new single-product offer: every card adds to it.
      await inspectorButton('+ Bundle').click();
      assert.equal((await selection(page)).view, 'catalog');
      assert.equal((await page.locator('.pending-banner').innerText()).replace(/\s+/g, ' ').trim(), 'Adding a component to bundle Kris. Cancel');
      assert.equal(await page.locator('.pending-banner b').innerText(), 'Kris');
      const labels = await page.locator('[data-action="add-item"]').allInnerTexts();
      assert.deepEqual([labels.length, new Set(labels.map((t) => t.trim())).size, labels[0].trim()], [1, 1, 'Add to bundle']);
      await page.locator('#catalog-search').fill('');
      assert.equal(await page.locator('[data-action="add-item"]', { hasText: 'Add to shop' }).count(), 0);
      await page.locator('#catalog-search').fill('jewel of chaos');
      await card(page, 'Jewel of Chaos').locator('[data-action="add-item"]').click();
      await toastWith(page, 'Component added to bundle. Check the total price.').waitFor();
      assert.deepEqual(await selection(page), {
        view: 'store', tab: 'WCoin C', category: '31', offer: 'Kris', ticks: 0, page: 0, pending: null,
      });
      assert.equal(await components('Kris'), 2);

      // "Add component" of a bundle.
      await offer('Jewel bundle').click();
      await inspectorButton('Add component').click();
      assert.equal(await page.locator('.pending-banner b').innerText(), 'Jewel bundle');
      await page.locator('#catalog-search').fill('jewel of chaos');
      await card(page, 'Jewel of Chaos').locator('[data-action="add-item"]').click();
      await toastWith(page, 'Component added to bundle. Check the total price.').waitFor();
      assert.equal((await selection(page)).offer, 'Jewel bundle');
      assert.equal(await components('Jewel bundle'), 3);

      // A refused add (an offer with variants) leaves the view, the banner and the pending target as they were.
      const steps = (await audit(host)).length;
      await page.locator('.rubric-tab button', { hasText: 'WCoin C2' }).first().click();
      await offer('Seal of Wealth (7 days)').click();
      const seal = (await page.evaluate(async () => (await import('./app/session/selection.mjs')).selectedOfferId()));
      await inspectorButton('+ Bundle').click();
      await card(page, 'Jewel of Chaos').locator('[data-action="add-item"]').click();
      await toastWith(page, 'An offer with variants cannot be converted to a bundle. First duplicate the product as a separate offer.').waitFor();
      assert.deepEqual([(await selection(page)).view, (await selection(page)).pending], ['catalog', seal]);
      assert.match(await page.locator('.pending-banner').innerText(), /Seal of Wealth \(7 days\)/);

      // Cancel returns to the Shop view with nothing added.
      await page.locator('.pending-banner [data-action="cancel-member"]').click();
      assert.deepEqual([(await selection(page)).view, (await selection(page)).pending], ['store', null]);
      await saved(page);
      assert.equal((await audit(host)).length, steps);
      assert.deepEqual(page.pageErrors, []);
    });
  });
});

describe('catalog import', () => {
  test('a folder with a warning, Cancel, Use configuration, undo and redo with their icons, refusals, and the built-in catalog again', async () => {
    const big = join(work, 'big');
    const binary = join(work, 'binary');
    await mkdir(big, { recursive: true });
    await mkdir(binary, { recursive: true });
    await writeFile(join(big, 'ItemOption.xml'), Buffer.alloc(25 * 1024 * 1024 + 1, 32));
    await writeFile(join(binary, 'Item.xml'), Buffer.from('<ItemList>\0</ItemList>'));
    await writeFile(join(work, '380ItemType.txt'), '// 380 items\n0 22\n12 3 1\n');
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await openCatalog(page);
      const pick = (id, files) => page.locator(`#${id}`).setInputFiles(files);

      // Cancel (and the close button) change nothing.
      await pick('catalog-folder', join(FIXTURES, 'warned'));
      assert.equal((await dialog(page).locator('.dialog-body').innerText()).trim(), [
        '4 items in the new catalog. The project and existing offers will not be automatically rewritten.',
        'You replaced Item.xml without ItemOption.xml. Option rules were retained from the previous catalog.',
        'Files read (1)\nItem/Item.xml: 4 items in 2 sections\nFiles ignored (2)',
        'The new rules are stored in the .mvkramo project. Existing images are matched by item code.',
      ].join('\n\n'));
      // The files passed over, with the reason, behind their summary.
      await dialog(page).locator('summary', { hasText: 'Files ignored (2)' }).click();
      assert.deepEqual(await dialog(page).locator('details.catalog-files').nth(1).locator('li').allInnerTexts(), [
        'Item/Monster.xml: not one of the item files the catalog is built from',
        'notes.txt: not one of the item files the catalog is built from',
      ]);
      await dialogChoice(page, 'cancel').click();
      await pick('catalog-files', join(work, '380ItemType.txt'));
      await dialog(page).filter({ hasText: '2,984 items in the new catalog.' }).waitFor();
      await dialogChoice(page, 'close').click();
      assert.deepEqual(await pageState(page), { page: 0, items: 2984, override: false });

      // Use configuration: one undo step; icons are matched by code, a new code shows the picture of its kind.
      await pick('catalog-folder', join(FIXTURES, 'warned'));
      await dialogChoice(page, 'use').click();
      await toastWith(page, 'Catalog and rules updated.').waitFor();
      assert.equal(await headLine(page), '4 items • Items and option rules read from your server\u2019s item files.');
      assert.deepEqual(await cardNames(page), ['Kris', 'Rune Blade', 'Practice Blade', 'Jewel of Bless']);
      assert.equal(await card(page, 'Rune Blade').locator('img').getAttribute('src'), 'assets/10.webp');
      assert.equal(await card(page, 'Practice Blade').locator('img').getAttribute('src'), 'assets/kind-sword.webp');
      assert.equal(await card(page, 'Practice Blade').locator('img').evaluate((img) => img.decode().then(() => img.naturalWidth)), 160);
      assert.deepEqual(await page.locator('#catalog-section option').allInnerTexts(), ['All sections', '0 · Blades', '14 · Jewels']);
      await saved(page);
      const stored = (await readWorkspace(host)).project;
      assert.equal(stored.catalogOverride.source, 'Item/Item.xml');
      assert.deepEqual(stored.audit.map((entry) => entry.action), ['Import catalog configuration']);

      await page.locator('#undo').click();
      await toastWith(page, 'Undone: Import catalog configuration').waitFor();
      assert.equal(await headLine(page), '2,984 items • The built-in catalog of seasons 20 and 21. Import your server\u2019s item files to check offers against your own items.');
      assert.equal(await card(page, 'Light Saber').locator('img').getAttribute('src'), 'assets/10.webp');
      assert.equal(await page.locator('.catalog-card img').count(), 60);
      await page.locator('#redo').click();
      assert.deepEqual(await cardNames(page), ['Kris', 'Rune Blade', 'Practice Blade', 'Jewel of Bless']);

      // Every refusal is one error toast and changes nothing.
      await saved(page);
      const refusals = [
        ['catalog-folder', join(FIXTURES, 'refused'), 'Item/Item.xml: XML invalid.'],
        ['catalog-folder', join(FIXTURES, 'unrelated'), 'No compatible configuration files found.'],
        ['catalog-files', join(big, 'ItemOption.xml'), 'Configuration files exceed 25 MB.'],
        ['catalog-files', join(binary, 'Item.xml'), 'Item.xml: Binary or encrypted file: import decrypted TXT files, not BMD/MPR.'],
      ];
      for (const [input, files, message] of refusals) {
        await pick(input, files);
        await toastWith(page, message).waitFor();
        assert.equal(await dialog(page).count(), 0, message);
        assert.equal(await page.locator('#save-state').innerText(), 'Saved locally • verified on disk', message);
      }
      assert.deepEqual(await pageState(page), { page: 0, items: 4, override: true });
      assert.deepEqual(await audit(host), ['Import catalog configuration']);

      // Project & guide: the import button opens the file picker; the built-in catalog comes back.
      await page.locator('#nav [data-view="settings"]').click();
      const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.locator('[data-action="catalog-import"]').click()]);
      assert.equal(chooser.isMultiple(), true);
      await page.locator('[data-action="catalog-reset"]').click();
      assert.match(await dialog(page).innerText(), /Original catalog[\s\S]*Restore the catalog bundled with the application\? Existing offers will be preserved\./);
      await dialogChoice(page, 'confirm').click();
      assert.match(await page.locator('#main').innerText(), /2,984 items/);
      await saved(page);
      const reset = (await readWorkspace(host)).project;
      assert.deepEqual([('catalogOverride' in reset), reset.audit.at(-1).action], [false, 'Restore original catalog']);
      assert.deepEqual(page.pageErrors, []);
    });
  });
});

describe('a server item folder in the TXT layouts', () => {
  test('many products disagree: the Validation view says so and leads to the import; the TXT folder imported, its items shown, the errors gone', async () => {
    const shop = await writeGeneratedShop(join(work, 'jewels'), 12);
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await importFolder(page, shop);
      // Every product a Jewel of Bless with Skill and Luck, which the built-in catalog does not allow.
      await page.evaluate(async () => {
        const { commit } = await import('./app/session/project.mjs');
        const { own } = await import('./core.mjs');
        commit('Jewels with skill and luck', (p) => {
          for (const product of [...p.products]) {
            const row = own(p, 'products', product);
            Object.assign(row.s, { 3: '7181', 5: '1', 6: '1' });
            row.c[13] = '7181';
          }
          for (const pkg of [...p.packages]) own(p, 'packages', pkg).c[20] = '7181';
        });
      });
      const catalogErrors = () => page.evaluate(async () => {
        const { currentIssues } = await import('./app/session/checks.mjs');
        return currentIssues().filter((issue) => / is not allowed for Jewel of Bless in the loaded catalog\.$/.test(issue.msg)).length;
      });
      assert.equal(await catalogErrors(), 24);

      await page.locator('#nav [data-view="check"]').click();
      const hint = page.locator('.catalog-hint');
      assert.match((await hint.innerText()).trim(), /^12 of 12 products disagree with the item catalog in use \(24 catalog errors, 0 items not in the catalog\)\. If your server's items differ from it, import the server's Item folder \(XML or TXT files\) in the Item catalog: the checks then follow your items\./);
      for (const theme of ['dark', 'light']) {
        if (theme === 'light') await page.locator('#theme-toggle').click();
        assert.deepEqual(await seriousViolations(page), [], `validation view with the catalog hint, ${theme}`);
      }
      await page.screenshot({ path: join(artifactsDir, 'checks-catalog-hint.png') });
      await page.locator('#theme-toggle').click();
      await hint.locator('[data-action="checks-catalog"]').click();
      assert.equal((await selection(page)).view, 'catalog');

      await page.locator('#catalog-folder').setInputFiles(TXT_FOLDER);
      const body = dialog(page).locator('.dialog-body');
      await body.waitFor();
      assert.match(await body.innerText(), /^8 items in the new catalog\./);
      assert.deepEqual(await dialog(page).locator('details.catalog-files').first().locator('li').allInnerTexts(), [
        'Item/Item.txt: 8 items in 3 sections; columns not read: Slot, HaveSerial, DropItem, Level, DamageMin, DamageMax, AttackSpeed, MagicDamageRate, ReqLevel, ReqStrength, ReqDexterity, ReqEnergy, ReqVitality, ReqLeadership, None, Serial, Drop, Defense, SuccessfulBlocking, Value',
        'Item/ItemStack.txt: stack sizes for 3 items',
        'Item/ItemOption.txt: option lists for 7 items from 8 rules',
        'Item/SocketItemType.txt: socket counts for 2 items',
        'Item/SetItem/SetItemType.txt: ancient sets for 2 items',
        'Item/SetItem/SetItemOption.txt: 2 set names',
        'Item/380ItemType.txt: 2 items with the 380 option',
      ]);
      await dialog(page).locator('summary', { hasText: 'Files ignored (2)' }).click();
      assert.deepEqual(await dialog(page).locator('details.catalog-files').nth(1).locator('li').allInnerTexts(), [
        'Item/Item.bmd: only Item.xml and Item.txt are read',
        'Item/SocketItemOption.txt: not one of the item files the catalog is built from',
      ]);
      for (const theme of ['dark', 'light']) {
        if (theme === 'light') await page.locator('#theme-toggle').evaluate((el) => el.click());
        assert.deepEqual(await seriousViolations(page), [], `import dialog listing the files, ${theme}`);
      }
      await page.screenshot({ path: join(artifactsDir, 'catalog-import-txt.png') });
      await dialogChoice(page, 'use').click();
      await toastWith(page, 'Catalog and rules updated.').waitFor();

      assert.equal(await headLine(page), '8 items • Items and option rules read from your server\u2019s item files.');
      assert.deepEqual(await cardNames(page), ['Kris', 'Short Sword', 'Custom Blade', 'Bronze Helm', "Operator's Hood", 'Jewel of Bless', 'Jewel of Soul', "Operator's Token"]);
      assert.equal(await card(page, 'Jewel of Bless').locator('img').getAttribute('src'), 'assets/7181.webp');
      assert.equal(await card(page, 'Custom Blade').locator('img').getAttribute('src'), 'assets/kind-sword.webp');
      assert.deepEqual(await page.locator('#catalog-section option').allInnerTexts(), ['All sections', '0 · Swords', '7 · Helms', '14 · Jewels & Misc']);
      await page.locator('.catalog-card img').evaluateAll((imgs) => Promise.all(imgs.map((img) => img.decode())));
      await page.screenshot({ path: join(artifactsDir, 'catalog-txt.png') });

      assert.equal(await catalogErrors(), 0);
      await page.locator('#nav [data-view="check"]').click();
      assert.equal(await hint.count(), 0);
      assert.doesNotMatch(await page.locator('#main').innerText(), /is not allowed for/);
      assert.deepEqual(page.pageErrors, []);
    });
  });
});

describe('accessibility', () => {
  test('axe in both themes on the grid with a pending bundle and on the import dialog; keyboard only; screenshots', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await importFolder(page, SHOP);
      await page.evaluate(async () => {
        const { project } = await import('./app/session/project.mjs');
        const { setBundleTarget } = await import('./app/session/selection.mjs');
        setBundleTarget(project().packages.find((pkg) => pkg.c[3] === 'Jewel bundle').id);
      });
      await openCatalog(page);
      for (const theme of ['dark', 'light']) {
        if (theme === 'light') await page.locator('#theme-toggle').click();
        await page.locator('.catalog-card img').first().evaluate((img) => img.decode());
        assert.deepEqual(await seriousViolations(page), [], `catalog view, ${theme}`);
        await page.screenshot({ path: join(artifactsDir, `catalog-${theme}.png`) });
        await page.locator('#catalog-folder').setInputFiles(join(FIXTURES, 'warned'));
        await dialog(page).waitFor();
        assert.deepEqual(await seriousViolations(page), [], `import dialog, ${theme}`);
        await page.screenshot({ path: join(artifactsDir, `catalog-import-${theme}.png`) });
        await page.keyboard.press('Escape');
        assert.equal(await dialog(page).count(), 0);
      }

      // Keyboard only: search, the two lists, a card's button; each control shows its focus.
      await page.locator('#catalog-search').focus();
      await page.keyboard.type('jewel of');
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'catalog-section');
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'catalog-class');
      await page.keyboard.press('Tab');
      const focused = await page.evaluate(() => {
        const el = document.activeElement;
        const style = getComputedStyle(el);
        return { action: el.dataset.action, label: el.getAttribute('aria-label'), ring: style.outlineStyle !== 'none' || style.boxShadow !== 'none' };
      });
      assert.deepEqual(focused, { action: 'add-item', label: 'Add to bundle: Jewel of Chaos', ring: true });
      await page.keyboard.press('Enter');
      await toastWith(page, 'Component added to bundle. Check the total price.').waitFor();
      assert.equal((await selection(page)).offer, 'Jewel bundle');
      assert.deepEqual(page.pageErrors, []);
    });
  });
});
