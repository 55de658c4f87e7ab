// Main tabs (rubrics) and categories: both are rows of IBSCategory.txt. A main
// tab carries the payment profile that decides the currency of every offer in
// its categories, so moving or re-profiling anything here re-stamps offers.
import { CATEGORY_COL, IBS_PACKAGE_COL, MAX_CATEGORIES, PACKAGE_COL } from './layout.mjs';
import { uid } from './project.mjs';
import { duplicatePackage } from './copies.mjs';
import { setPackageCurrency } from './offers.mjs';
import { own } from './sharing.mjs';
import {
  categoryById, copyableSlots, firstCategoryRows, hasControlOrAt, hasPaymentProfile, isMainTab, keepOrPut, nextAbove, packagesIn,
  paymentFields, placePackage, productsByKey, profileByRoot, readNumber, sameNumber, stampCurrency,
} from './shoprows.mjs';

export { hasPaymentProfile };

export const CATEGORY_NAME_LIMIT = 15;

const FIRST_CATEGORY_ID = 30;
const LAST_CATEGORY_ID = 65535;
const MAX_ORDER = 65535;
// A tab whose main-tab row is missing sorts after every real display order.
const NO_ROW_ORDER = 65536;

const orderOf = (row) => {
  const v = readNumber(row.c[CATEGORY_COL.ORDER]);
  return Number.isNaN(v) ? NO_ROW_ORDER : v;
};

/** The main-tab row of a tab profile: identifier equal to the root, field 6 reading 1. */
const mainTabRow = (p, root) => p.categories.find(
  (row) => isMainTab(row) && readNumber(row.c[CATEGORY_COL.ID]) === readNumber(root),
);

/** Rows that belong to a tab as categories (field 6 not 1, parent = root). */
const categoriesOf = (p, root) => p.categories.filter(
  (row) => !isMainTab(row) && readNumber(row.c[CATEGORY_COL.PARENT]) === readNumber(root),
);

/** The tab profiles sorted by the display order of their main-tab rows (stable). */
export function orderedRubrics(p) {
  const orders = new Map();
  for (const row of p.categories) {
    const id = readNumber(row.c[CATEGORY_COL.ID]);
    if (isMainTab(row) && !orders.has(id)) orders.set(id, orderOf(row));
  }
  const orderOfTab = (tab) => orders.get(readNumber(tab.root)) ?? NO_ROW_ORDER;
  return p.currencies.slice().sort((a, b) => orderOfTab(a) - orderOfTab(b));
}

/** The category rows of one main tab, or of all tabs without a root, sorted by field 5 (stable). */
export function orderedCategories(p, root) {
  const rows = root === undefined || root === null
    ? p.categories.filter((row) => !isMainTab(row))
    : categoriesOf(p, root);
  return rows.sort((a, b) => orderOf(a) - orderOf(b));
}

/**
 * A valid tab or category name: trimmed, not empty, no "@" or control
 * character, at most 15 characters counted as code points.
 */
export function categoryName(text) {
  const name = String(text ?? '').trim();
  if (name === '' || hasControlOrAt(name)) {
    throw new Error('A name is required and cannot contain @ or control characters.');
  }
  if ([...name].length > CATEGORY_NAME_LIMIT) {
    throw new Error('Tab and category names are limited to 15 characters in this editor.');
  }
  return name;
}

/** The lowest category identifier from 30 that no row uses; gaps are reused. */
function nextCategoryId(p) {
  if (p.categories.length >= MAX_CATEGORIES) {
    throw new Error('The safety limit of 10,000 categories has been reached.');
  }
  const used = new Set(p.categories.map((row) => readNumber(row.c[CATEGORY_COL.ID])));
  for (let id = FIRST_CATEGORY_ID; id <= LAST_CATEGORY_ID; id += 1) {
    if (!used.has(id)) return id;
  }
  throw new Error('No unused category IDs are available.');
}

function findRubric(p, key) {
  const tab = p.currencies.find((rec) => rec.key === key);
  if (!tab) throw new Error('The main tab no longer exists.');
  return tab;
}

function findSubcategory(p, rowId) {
  const row = p.categories.find((r) => r.id === rowId && !isMainTab(r));
  if (!row) throw new Error('The category no longer exists.');
  return row;
}

const categoryRow = (values) => ({ id: uid(), c: values.map(String) });

/**
 * A new main tab with a payment profile copied from `source` (a tab profile
 * or a default profile), optionally with a first category.
 */
export function addRubric(p, name, source, { initialCategory = '' } = {}) {
  const tabName = categoryName(name);
  const firstName = String(initialCategory ?? '').trim() === '' ? null : categoryName(initialCategory);
  if (p.categories.length + (firstName === null ? 1 : 2) > MAX_CATEGORIES) {
    throw new Error('The category safety limit has been reached.');
  }
  const fields = paymentFields(source);
  const root = nextCategoryId(p);
  const order = nextAbove(p.categories.filter(isMainTab).map((row) => row.c[CATEGORY_COL.ORDER]), 1);
  if (order > MAX_ORDER) {
    throw new Error('Tab display order exceeds 65535. Reorder the tabs before adding another.');
  }
  const tab = { key: `rubric-${uid()}`, name: tabName, root, ...fields };
  p.currencies.push(tab);
  p.categories.push(categoryRow([root, tabName, 200, 201, root, order, 1]));
  if (firstName !== null) addCategory(p, firstName, tab.key);
  return tab;
}

/** Renames a tab: its profile and its main-tab row carry the same name. */
export function renameRubric(p, key, name) {
  const found = findRubric(p, key);
  const row = mainTabRow(p, found.root);
  if (!row) throw new Error('The root IBSCategory row is missing.');
  const tabName = categoryName(name);
  const tab = own(p, 'currencies', found);
  tab.name = tabName;
  own(p, 'categories', row).c[CATEGORY_COL.NAME] = tabName;
  return tab;
}

/**
 * Gives a tab a payment profile and re-stamps the currency columns of every
 * offer under it. Prices are not converted.
 */
export function assignRubricPayment(p, key, source) {
  const fields = paymentFields(source);
  const tab = findRubric(p, key);
  const rows = firstCategoryRows(p);
  const offers = p.packages.filter((pkg) => {
    const row = rows.get(readNumber(pkg.s[PACKAGE_COL.CATEGORY]));
    return row !== undefined && profileByRoot(p, readNumber(row.c[CATEGORY_COL.PARENT])) === tab;
  });
  // An offer directly in the main-tab row (only possible in imported files)
  // cannot be stamped as a category offer: refuse before changing anything.
  if (offers.some((pkg) => isMainTab(rows.get(readNumber(pkg.s[PACKAGE_COL.CATEGORY]))))) {
    throw new Error('Select a valid category.');
  }
  const profile = own(p, 'currencies', tab);
  Object.assign(profile, fields);
  delete profile.unmapped;
  for (const pkg of offers) stampCurrency(p, pkg, fields);
  return profile;
}

/** A new category at the end of a tab, the tab given by key or by root identifier. */
export function addCategory(p, name, tabKeyOrRoot) {
  const arg = tabKeyOrRoot;
  let tab = p.currencies.find((rec) => rec.key === arg);
  if (!tab && arg !== null && arg !== undefined && String(arg).trim() !== '') {
    tab = profileByRoot(p, arg);
  }
  if (!tab) throw new Error('Choose a main tab.');
  const catName = categoryName(name);
  const id = nextCategoryId(p);
  const order = nextAbove(categoriesOf(p, tab.root).map((row) => row.c[CATEGORY_COL.ORDER]), 1);
  if (order > MAX_ORDER) {
    throw new Error('Category display order exceeds 65535. Reorder the list before adding another.');
  }
  const row = categoryRow([id, catName, 200, 201, tab.root, order, 0]);
  p.categories.push(row);
  return row;
}

export function renameCategory(p, rowId, name) {
  const text = categoryName(name);
  const row = own(p, 'categories', findSubcategory(p, rowId));
  row.c[CATEGORY_COL.NAME] = text;
  return row;
}

/**
 * Swaps an item with its neighbour and numbers the whole list again from 1;
 * a row that already holds its number keeps its text.
 */
function stepWithin(list, index, step, writeOrder) {
  if (step !== -1 && step !== 1) throw new Error('Invalid direction.');
  const target = index + step;
  if (target < 0 || target >= list.length) return false;
  [list[index], list[target]] = [list[target], list[index]];
  list.forEach((item, i) => writeOrder(item, String(i + 1)));
  return true;
}

/** Moves a tab one place left (-1) or right (1); false at either end. */
export function moveRubric(p, key, step) {
  const list = orderedRubrics(p);
  const index = list.findIndex((tab) => tab.key === key);
  if (index < 0) throw new Error('The main tab no longer exists.');
  const moved = stepWithin(list, index, step, (tab, order) => {
    const row = mainTabRow(p, tab.root);
    if (row) keepOrPut(p, 'categories', row, 'c', CATEGORY_COL.ORDER, order);
  });
  if (moved) p.currencies = list;
  return moved;
}

/** Moves a category one place up (-1) or down (1) within its tab; false at either end. */
export function moveCategory(p, rowId, step) {
  const row = findSubcategory(p, rowId);
  const list = orderedCategories(p, readNumber(row.c[CATEGORY_COL.PARENT]));
  return stepWithin(list, list.indexOf(row), step, (r, order) => keepOrPut(p, 'categories', r, 'c', CATEGORY_COL.ORDER, order));
}

/** Moves a category with its offers to the end of another tab and re-stamps the offers. */
export function moveCategoryToRubric(p, rowId, key) {
  const found = findSubcategory(p, rowId);
  const tab = findRubric(p, key);
  if (readNumber(found.c[CATEGORY_COL.PARENT]) === tab.root) return found;
  const offers = packagesIn(p, found.c[CATEGORY_COL.ID]);
  const fields = offers.length > 0 ? paymentFields(tab) : null;
  const order = nextAbove(categoriesOf(p, tab.root).map((r) => r.c[CATEGORY_COL.ORDER]), 1);
  if (order > MAX_ORDER) throw new Error('Reorder the destination categories first.');
  const row = own(p, 'categories', found);
  row.c[CATEGORY_COL.PARENT] = String(tab.root);
  row.c[CATEGORY_COL.ORDER] = String(order);
  for (const pkg of offers) stampCurrency(p, pkg, fields);
  return row;
}

/**
 * Moves offers (by internal id) into a category, all or nothing: every check
 * runs before the first offer moves. Offers already there stay untouched.
 */
export function moveOffersToCategory(p, packageIds, categoryId) {
  const dest = categoryById(p, categoryId);
  if (!dest || isMainTab(dest)) throw new Error('Choose a destination category.');
  const fields = paymentFields(profileByRoot(p, readNumber(dest.c[CATEGORY_COL.PARENT])));
  const wanted = new Set(packageIds);
  const byId = new Map(p.packages.map((pkg) => [pkg.id, pkg]));
  for (const id of wanted) {
    if (!byId.has(id)) throw new Error('A selected offer no longer exists.');
  }
  const inDest = (pkg) => sameNumber(pkg.s[PACKAGE_COL.CATEGORY], dest.c[CATEGORY_COL.ID]);
  const mains = new Set();
  for (const pkg of p.packages) {
    if (inDest(pkg) && !wanted.has(pkg.id)) mains.add(readNumber(pkg.s[PACKAGE_COL.MAIN]));
  }
  const selected = p.packages.filter((pkg) => wanted.has(pkg.id));
  for (const pkg of selected) {
    const main = readNumber(pkg.s[PACKAGE_COL.MAIN]);
    if (Number.isNaN(main)) continue; // equals nothing, so it conflicts with nothing
    if (mains.has(main)) {
      throw new Error(`The destination would have two offers with Main ID ${pkg.s[PACKAGE_COL.MAIN]}. The move was stopped without applying changes.`);
    }
    mains.add(main);
  }
  // Each moved offer takes the next display order after those already there,
  // in project order, as a one-by-one move would give.
  let order = nextAbove(packagesIn(p, dest.c[CATEGORY_COL.ID]).map((pkg) => pkg.c[IBS_PACKAGE_COL.ORDER]), 1);
  for (const pkg of selected) {
    if (inDest(pkg)) continue;
    placePackage(p, pkg, dest.c[CATEGORY_COL.ID], order, fields);
    order += 1;
  }
  return selected.length;
}

/** Removes a category; its offers must be moved elsewhere first (never deleted). */
export function deleteCategory(p, rowId, { moveTo } = {}) {
  const row = findSubcategory(p, rowId);
  const offers = packagesIn(p, row.c[CATEGORY_COL.ID]);
  if (offers.length > 0) {
    if (moveTo === undefined || moveTo === null || sameNumber(moveTo, row.c[CATEGORY_COL.ID])) {
      throw new Error(`The category contains ${offers.length} offers. Choose where to move them; they are not deleted automatically.`);
    }
    moveOffersToCategory(p, offers.map((pkg) => pkg.id), moveTo);
  }
  p.categories.splice(p.categories.indexOf(row), 1);
  return offers.length;
}

/** Removes an empty tab with its main-tab row and all its categories. */
export function deleteRubric(p, key) {
  const tab = findRubric(p, key);
  if (p.currencies.length === 1) throw new Error('Keep at least one main tab.');
  const root = readNumber(tab.root);
  const rows = new Set(p.categories.filter((row) => readNumber(row.c[CATEGORY_COL.PARENT]) === root
    || (isMainTab(row) && readNumber(row.c[CATEGORY_COL.ID]) === root)));
  const ids = new Set([...rows].map((row) => readNumber(row.c[CATEGORY_COL.ID])));
  if (p.packages.some((pkg) => ids.has(readNumber(pkg.s[PACKAGE_COL.CATEGORY])))) {
    throw new Error('The tab contains offers. Move its categories or offers before deleting it. No products were removed.');
  }
  p.categories = p.categories.filter((row) => !rows.has(row));
  p.currencies = p.currencies.filter((rec) => rec !== tab);
}

/**
 * A copy of a category at the end of its tab, named after it with " 2"; with
 * `copyOffers`, every offer in it is duplicated (new products included) into
 * the copy under its own name.
 */
export function duplicateCategory(p, rowId, { copyOffers = false } = {}) {
  const row = findSubcategory(p, rowId);
  const tab = profileByRoot(p, readNumber(row.c[CATEGORY_COL.PARENT]));
  if (!tab) throw new Error('The parent tab is missing.');
  const name = `${[...row.c[CATEGORY_COL.NAME]].slice(0, CATEGORY_NAME_LIMIT - 2).join('')} 2`;
  const offers = copyOffers ? packagesIn(p, row.c[CATEGORY_COL.ID]) : [];
  if (offers.length > 0) {
    paymentFields(tab);
    const byKey = productsByKey(p.products);
    for (const offer of offers) copyableSlots(byKey, offer);
  }
  const copyRow = addCategory(p, name, tab.key);
  for (const offer of offers) {
    const copy = setPackageCurrency(p, duplicatePackage(p, offer), copyRow.c[CATEGORY_COL.ID]);
    copy.c[IBS_PACKAGE_COL.NAME] = offer.c[IBS_PACKAGE_COL.NAME];
    copy.comment = offer.comment;
  }
  return copyRow;
}
