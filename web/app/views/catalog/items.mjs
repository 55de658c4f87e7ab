// The catalog view's pure part: which items a section, a class and a search
// text select, in catalog order, and the footer of a page. A catalog is
// replaced, never edited in place, so its search texts are built once per
// catalog object and a keystroke only filters and slices.

export const PAGE_SIZE = 60;

const grouping = new Intl.NumberFormat('en-US');

/** The items of a catalog that are item records; anything else in the list is passed over. */
export function catalogItems(catalog) {
  const items = catalog && Array.isArray(catalog.items) ? catalog.items : [];
  return items.every(isItem) ? items : items.filter(isItem);
}

function isItem(item) {
  return item !== null && typeof item === 'object' && Number.isFinite(item.code);
}

/** An item's place as the game writes it: "section:index". */
export const sectionIndex = (item) => `${item.section}:${item.index}`;

// Catalog -> the lower-case text each item is searched in: name, code and
// section:index joined by single blanks.
const searchTexts = new WeakMap();

function textsOf(catalog, items) {
  let texts = searchTexts.get(catalog);
  if (!texts) {
    texts = items.map((item) => `${item.name ?? ''} ${item.code} ${sectionIndex(item)}`.toLowerCase());
    searchTexts.set(catalog, texts);
  }
  return texts;
}

let last = { catalog: null, search: null, section: null, klass: null, list: [] };

/**
 * The catalog's items, in catalog order, that pass the section filter (empty,
 * or the item's section number as text), the class filter (empty, or one of
 * the item's classes) and the search: a plain substring of the item's name,
 * code and section:index, compared in lower case, the search text trimmed.
 */
export function listItems(catalog, { search = '', section = '', klass = '' } = {}) {
  if (last.catalog === catalog && last.search === search && last.section === section && last.klass === klass) {
    return last.list;
  }
  const items = catalogItems(catalog);
  const needle = String(search ?? '').trim().toLowerCase();
  const texts = needle ? textsOf(catalog, items) : null;
  const list = [];
  for (let i = 0; i < items.length; i += 1) {
    const item = items[i];
    if (section !== '' && String(item.section) !== section) continue;
    if (klass !== '' && !(Array.isArray(item.classes) && item.classes.includes(klass))) continue;
    if (texts && !texts[i].includes(needle)) continue;
    list.push(item);
  }
  last = { catalog, search, section, klass, list };
  return list;
}

/** "{results} results • Page {page} / {pages}" for a page of `pageOf`. */
export const footerText = (page, count) => `${grouping.format(count)} results \u2022 Page ${page.page + 1} / ${page.pages}`;
