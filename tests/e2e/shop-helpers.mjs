// Page helpers of the editing views' end-to-end tests: importing a shop from
// a folder, small generated shops, the client's selection state, actions
// that no screen offers yet, and the accessibility scan.
import { readFileSync } from 'node:fs';
import { appendFile, cp, mkdir, readdir, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { bigShopTexts } from '../../bench/lib/bigshop.mjs';
import { toastWith, saved } from './shell-helpers.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const SHOP = join(root, 'tests', 'fixtures', 'shop');

export const dialog = (page) => page.locator('#dialog[open]');
export const dialogChoice = (page, id) => page.locator(`#dialog[open] [data-dialog="${id}"]`);
export const dialogField = (page, name) => page.locator(`#dialog[open] [name="${name}"]`);
export const footer = (page) => page.locator('.list-footer > span').first().innerText();
export const cardTitles = (page) => page.locator('.offer .offer-title').evaluateAll((els) => els.map((el) => el.firstChild.textContent));

/** Answers the "Add to shop" question with the tab and category it offers first; resolves with the toast's text. */
export async function placeHere(page) {
  const box = page.locator('#dialog[open]').filter({ hasText: 'Add to shop' });
  await box.waitFor();
  await box.locator('[data-dialog="place"]').click();
  const toast = page.locator('#toast-host .toast', { hasText: 'Configure its options in the inspector.' }).last();
  await toast.waitFor();
  return toast.innerText();
}

/** Imports the five files of a folder through the shop file picker and opens them. */
export async function importFolder(page, dir) {
  const files = (await readdir(dir)).filter((name) => name.endsWith('.txt')).map((name) => join(dir, name));
  await page.locator('#shop-files').setInputFiles(files);
  await dialogChoice(page, 'import-open').click();
  await toastWith(page, 'All five files imported without dropping rows.').waitFor();
  await saved(page);
}

/** Writes a consistent generated shop of `offers` offers, all in category 30 of the first tab, into `dir`. */
export async function writeGeneratedShop(dir, offers) {
  await mkdir(dir, { recursive: true });
  const texts = bigShopTexts({ products: offers, packages: offers, categories: 1 });
  await Promise.all(Object.entries(texts).map(([name, text]) => writeFile(join(dir, name), text)));
  return dir;
}

/** Copies the test shop into `dir` with one more main tab, "Events" (root 40), that has no payment profile. */
export async function writeShopWithUnconfiguredTab(dir) {
  await cp(SHOP, dir, { recursive: true });
  await appendFile(join(dir, 'IBSCategory.txt'), '40@Events@200@201@40@4@1\n');
  return dir;
}

/** The client's selection state, as the views read it. */
export const selection = (page) => page.evaluate(async () => {
  const { project } = await import('./app/session/project.mjs');
  const chosen = await import('./app/session/selection.mjs');
  const { currentViewKey } = await import('./app/registry.mjs');
  const { requestedPage } = await import('./app/views/shop/filters.mjs');
  const p = project();
  const tab = p.currencies.find((t) => t.key === chosen.currentTabKey());
  return {
    view: currentViewKey(),
    tab: tab?.name ?? '',
    category: chosen.categoryFilter(),
    offer: p.packages.find((pkg) => pkg.id === chosen.selectedOfferId())?.c[3] ?? '',
    ticks: chosen.ticks().size,
    page: requestedPage(),
    pending: chosen.bundleTarget(),
  };
});

/** Runs an element action the way a button of a later screen will: through the document's dispatcher. */
export const runAction = (page, action, data = {}) => page.evaluate(([name, values]) => {
  const button = document.createElement('button');
  button.type = 'button';
  button.hidden = true;
  button.dataset.action = name;
  Object.assign(button.dataset, values);
  document.body.append(button);
  button.click();
  button.remove();
}, [action, data]);

const require = createRequire(import.meta.url);
const axeSource = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

/**
 * Serious and critical accessibility violations of the page as it stands,
 * one line each ("rule: selectors"). The scan is injected through the
 * debugging protocol, which the page's script policy does not govern.
 */
export async function seriousViolations(page) {
  if (!(await page.evaluate(() => Boolean(window.axe)))) await page.evaluate(axeSource);
  const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
  return result.violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id}: ${v.nodes.slice(0, 4).map((n) => n.target.join(' ')).join(' | ')}${v.nodes.length > 4 ? ` (+${v.nodes.length - 4})` : ''}`);
}
