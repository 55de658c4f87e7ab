// Offer facts derived from a project and shared by the views and the tab and
// category dialogs: each offer's tab, offers per tab and per category, group
// sizes and each offer's components. Each part is kept by the lists it reads
// (see perLists), so a change that leaves those lists alone finds it again.
import {
  CATEGORY_COL, PRODUCT_COL, PACKAGE_COL,
  firstCategoryRows, getReferences, productKey, productsByKey, readNumber,
} from '../../core.mjs';
import { perLists } from './selectors.mjs';

/**
 * Where each package belongs: its tab key by position and its tab profile
 * by row (as `getCurrency` finds it: the first category row with the
 * package's category ID, then the first tab profile with that row's parent
 * as root), offers per tab key and per category ID, and the first category
 * row of each ID.
 */
const placeIndex = perLists(['packages', 'categories', 'currencies'], (p) => {
  const rows = firstCategoryRows(p);
  const tabByRoot = new Map();
  for (const tab of p.currencies) {
    const root = readNumber(tab.root);
    if (!tabByRoot.has(root)) tabByRoot.set(root, tab);
  }
  const tabKeys = new Array(p.packages.length);
  const tabOfPackage = new Map();
  const perTab = new Map();
  const perCategory = new Map();
  p.packages.forEach((pkg, i) => {
    const category = readNumber(pkg.s[PACKAGE_COL.CATEGORY]);
    const row = rows.get(category);
    const tab = row ? tabByRoot.get(readNumber(row.c[CATEGORY_COL.PARENT])) : undefined;
    tabKeys[i] = tab ? tab.key : undefined;
    if (tab) {
      tabOfPackage.set(pkg, tab);
      perTab.set(tab.key, (perTab.get(tab.key) ?? 0) + 1);
    }
    perCategory.set(category, (perCategory.get(category) ?? 0) + 1);
  });
  return {
    rows, tabKeys, tabOfPackage, perTab, perCategory,
  };
});

/** The products of each package's references and each group's size; the components of a package are kept per row. */
const productIndex = perLists(['products'], (p) => {
  const byKey = productsByKey(p.products);
  const groupSizes = new Map();
  for (const product of p.products) {
    const group = readNumber(product.s[PRODUCT_COL.GROUP]);
    groupSizes.set(group, (groupSizes.get(group) ?? 0) + 1);
  }
  const found = new WeakMap();
  const components = (pkg) => {
    let list = found.get(pkg);
    if (!list) {
      list = getReferences(pkg).map((r) => byKey.get(productKey(r.group, r.number))).filter(Boolean);
      found.set(pkg, list);
    }
    return list;
  };
  return { groupSizes, components };
});

/** Per project: {rows, tabKeys, tabOfPackage, perTab, perCategory, groupSizes, components}. */
export const offerIndex = perLists(['packages', 'categories', 'currencies', 'products'],
  (p) => ({ ...placeIndex(p), ...productIndex(p) }));

/** Offers of a tab (by key) and of a category ID. */
export const tabCount = (p, key) => placeIndex(p).perTab.get(key) ?? 0;
export const categoryCount = (p, id) => placeIndex(p).perCategory.get(readNumber(id)) ?? 0;

/** Number of variants (products of the same group) of a product. */
export const variantCount = (p, product) => productIndex(p).groupSizes.get(readNumber(product.s[PRODUCT_COL.GROUP])) ?? 0;
