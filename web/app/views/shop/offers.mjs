// The offer list's pure part: which offers a tab, a category and a search
// text select, in project order. What depends only on the project is derived
// once per project object, so a search keystroke or a page step only filters
// and slices.
import {
  IBS_PACKAGE_COL, IBS_PRODUCT_COL, PACKAGE_COL, PRODUCT_COL, orderedRubrics, readNumber,
} from '../../../core.mjs';
import { offerIndex } from '../../session/offerindex.mjs';
import { perLists } from '../../session/selectors.mjs';

export const PAGE_SIZE = 40;

/**
 * The searchable text of every package: its name, its offer number and, for
 * each component, the component's name and item code, joined by single
 * spaces, in lower case. Built on the first search of a project's packages
 * and products, and kept for as long as both lists live.
 */
const haystacks = perLists(['packages', 'products'], (p) => {
  const index = offerIndex(p);
  return p.packages.map((pkg) => [
    pkg.c[IBS_PACKAGE_COL.NAME],
    pkg.s[PACKAGE_COL.MAIN],
    ...index.components(pkg).map((product) => `${product.c[IBS_PRODUCT_COL.NAME]} ${product.s[PRODUCT_COL.ITEM]}`),
  ].join(' ').toLowerCase());
});

let lastList = { p: null, tabKey: null, category: null, search: null, list: [] };

/**
 * The packages listed for a tab key, a category filter (category ID as text,
 * empty for all) and a search text (not trimmed; compared in lower case), in
 * project order. A search looks through the whole shop: the matches of the
 * tab (and category) on screen come first, then those of every other tab,
 * tab by tab in display order. An offer whose category is missing belongs to
 * no tab.
 */
export function listOffers(p, tabKey, category, search) {
  const last = lastList;
  if (last.p === p && last.tabKey === tabKey && last.category === category && last.search === search) return last.list;
  const index = offerIndex(p);
  const wantCategory = category === '' || category == null ? null : readNumber(category);
  const needle = search ? String(search).toLowerCase() : '';
  const texts = needle ? haystacks(p) : null;
  const list = [];
  const elsewhere = new Map(); // other tab key -> its matches
  p.packages.forEach((pkg, i) => {
    const key = index.tabKeys[i];
    if (key === undefined) return;
    if (texts && !texts[i].includes(needle)) return;
    if (key !== tabKey) {
      if (texts) {
        if (!elsewhere.has(key)) elsewhere.set(key, []);
        elsewhere.get(key).push(pkg);
      }
      return;
    }
    if (wantCategory !== null && readNumber(pkg.s[PACKAGE_COL.CATEGORY]) !== wantCategory) return;
    list.push(pkg);
  });
  if (elsewhere.size) for (const tab of orderedRubrics(p)) list.push(...(elsewhere.get(tab.key) ?? []));
  lastList = {
    p, tabKey, category, search, list,
  };
  return list;
}

/** "F–L of N offers" for a page of a list. */
export const footerText = (page, count) => `${page.first}\u2013${page.last} of ${count} offers`;
