// Offer facts derived from a whole project and shared by the views and the
// tab and category dialogs: each offer's tab, offers per tab and per
// category, group sizes and each offer's components. Derived once per project
// object, since a project is replaced, never edited in place.
import {
  CATEGORY_COL, PRODUCT_COL, PACKAGE_COL,
  firstCategoryRows, getReferences, productKey, productsByKey, readNumber,
} from '../../core.mjs';
import { perProject } from './selectors.mjs';

/**
 * Per project: the tab key of every package (as `getCurrency` finds it: the
 * first category row with the package's category ID, then the first tab
 * profile with that row's parent as root), offers per tab key and per
 * category ID, group sizes, and each package's components.
 */
export const offerIndex = perProject((p) => {
  const rows = firstCategoryRows(p);
  const tabByRoot = new Map();
  for (const tab of p.currencies) {
    const root = readNumber(tab.root);
    if (!tabByRoot.has(root)) tabByRoot.set(root, tab);
  }
  const byKey = productsByKey(p.products);
  const groupSizes = new Map();
  for (const product of p.products) {
    const group = readNumber(product.s[PRODUCT_COL.GROUP]);
    groupSizes.set(group, (groupSizes.get(group) ?? 0) + 1);
  }
  const tabKeys = new Array(p.packages.length);
  const perTab = new Map();
  const perCategory = new Map();
  p.packages.forEach((pkg, i) => {
    const category = readNumber(pkg.s[PACKAGE_COL.CATEGORY]);
    const row = rows.get(category);
    const tab = row ? tabByRoot.get(readNumber(row.c[CATEGORY_COL.PARENT])) : undefined;
    tabKeys[i] = tab ? tab.key : undefined;
    if (tab) perTab.set(tab.key, (perTab.get(tab.key) ?? 0) + 1);
    perCategory.set(category, (perCategory.get(category) ?? 0) + 1);
  });
  const components = (pkg) => getReferences(pkg)
    .map((r) => byKey.get(productKey(r.group, r.number))).filter(Boolean);
  return { rows, tabKeys, perTab, perCategory, groupSizes, components, haystacks: null };
});

/** Offers of a tab (by key) and of a category ID. */
export const tabCount = (p, key) => offerIndex(p).perTab.get(key) ?? 0;
export const categoryCount = (p, id) => offerIndex(p).perCategory.get(readNumber(id)) ?? 0;

/** Number of variants (products of the same group) of a product. */
export const variantCount = (p, product) => offerIndex(p).groupSizes.get(readNumber(product.s[PRODUCT_COL.GROUP])) ?? 0;
