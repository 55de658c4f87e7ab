// The Item catalog view in the page (page side: lib/studio-page.mjs): a search
// keystroke to the grid shown, with the built-in catalog and with an imported
// catalog of 5,000 items, and the item pictures the page asks the host for.
//   search keystroke -> grid shown        target <= 30 ms (median of the words)
//                                         (the cards of the first screen; the whole
//                                         page of cards follows and is printed)
//   pictures requested per keystroke      target <= 60 (one page of cards)
// The pictures are counted in the browser's network log: the cards of one
// page hold at most 60 pictures, loaded lazily, so a keystroke may fetch no
// more than those, and the ones already shown come from the page's cache.
//
//   node bench/catalog-view.mjs        (needs build/kramo-studio; make bench builds it)
import { readFileSync } from 'node:fs';
import { finish, target } from './lib/measure.mjs';
import { CLOCK, withStudio, median } from './lib/studio-page.mjs';
import { configFilesOf } from '../catalog/config-files.mjs';

const IMPORTED_ITEMS = 5000;
const WORDS = ['s', 'sw', 'swo', 'swor', 'sword', 'sword ', 'k', 'kr', 'kri', 'kris', '0:1', '12', 'jewel', 'wing', ''];

/** Item.xml of the built-in catalog with new items up to `count`, in free codes of section 21. */
function importedItemXml(count) {
  const builtIn = JSON.parse(readFileSync(new URL('../web/catalog.json', import.meta.url), 'utf8'));
  const items = [...builtIn.items];
  const taken = new Set(items.map((item) => item.code));
  const sections = [...builtIn.sections];
  for (let section = 21, index = 0; items.length < count; index += 1) {
    if (index === 512) {
      section += 1;
      index = 0;
    }
    if (!sections.some((s) => s.id === section)) sections.push({ id: section, name: `Imported ${section}` });
    const code = section * 512 + index;
    if (taken.has(code)) continue;
    items.push({
      code, section, index, name: `Imported item ${code}`, durability: 1, magicDurability: 0, skill: 0, option: 0,
      width: 1, height: 1, kindA: 0, kindB: 0, classes: ['DW'], itemOverlap: null,
    });
  }
  return configFilesOf({ ...builtIn, items, sections })[0].text;
}

/** In the page: shows the catalog view, with the built-in catalog or with the given Item.xml imported. */
async function showCatalog(itemXml) {
  const core = await import('./core.mjs');
  const { commit } = await import('./app/session/project.mjs');
  const { activeCatalog } = await import('./app/session/catalog.mjs');
  const { showView } = await import('./app/registry.mjs');
  if (itemXml) {
    const { catalog } = core.importCatalog([{ name: 'Item/Item.xml', text: itemXml }], activeCatalog());
    commit('Import catalog configuration', (p) => { p.catalogOverride = core.freezeDeep(catalog); });
  }
  showView('catalog');
  await window.bench.settled();
  return activeCatalog().items.length;
}

/**
 * In the page: one keystroke's worth of search, in milliseconds to the painted
 * grid (the cards of the first screen), and to the painted whole page of cards
 * (the rest follows when the page is idle).
 */
async function keystroke(word) {
  const { timed, type, frame } = window.bench;
  const { activeCatalog } = await import('./app/session/catalog.mjs');
  const { listItems, PAGE_SIZE } = await import('./app/views/catalog/items.mjs');
  let start = 0;
  const ms = await timed(() => { start = performance.now(); type('catalog-search', word); });
  const whole = Math.min(PAGE_SIZE, listItems(activeCatalog(), { search: word }).length);
  let end = start + ms;
  while (document.querySelectorAll('.catalog-grid .catalog-card').length < whole) end = await frame();
  return { ms, page: end - start, pictures: document.querySelectorAll('.catalog-grid img').length };
}

/** Lets lazily loaded pictures of the shown page be requested. */
const idle = (page) => page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 150)));

console.log(`catalog view benchmark; clock: ${CLOCK}`);
await withStudio(async ({ open }) => {
  for (const itemXml of [null, importedItemXml(IMPORTED_ITEMS)]) {
    const page = await open(100);
    let requested = 0;
    page.on('request', (request) => { if (/\/assets\/\d+\.webp$/.test(request.url())) requested += 1; });
    const items = await page.evaluate(showCatalog, itemXml);
    await idle(page);
    const first = requested;
    const times = [];
    const pages = [];
    let most = 0;
    let cards = 0;
    for (let round = 0; round < 3; round += 1) {
      for (const word of WORDS) {
        const before = requested;
        const { ms, page: whole, pictures } = await page.evaluate(keystroke, word);
        await idle(page);
        times.push(ms);
        pages.push(whole);
        most = Math.max(most, requested - before);
        cards = Math.max(cards, pictures);
      }
    }
    console.log(`${itemXml ? 'imported' : 'built-in'} catalog of ${items.toLocaleString('en-US')} items: `
      + `${first} pictures requested for the first page, at most ${cards} pictures in a page's markup, `
      + `${requested} requested over ${times.length} keystrokes`);
    target(`search keystroke -> grid shown (median of ${times.length}), ms`, median(times), 30, ' ms');
    target('slowest keystroke, ms (printed; no target beyond the median)', Math.max(...times), Infinity, ' ms');
    target('search keystroke -> whole page of cards shown (median; printed)', median(pages), Infinity, ' ms');
    target('pictures requested by one keystroke', most, 60);
    await page.close();
  }
});
finish('catalog view benchmark');
