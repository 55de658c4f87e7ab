// Small readers and writers of row columns shared by the editing rules and the
// checks. Internal to web/core: not re-exported by core.mjs.
import {
  CATEGORY_COL, IBS_PACKAGE_COL, PACKAGE_COL, PRODUCT_COL, REFERENCE_SLOTS, packageLayoutOf,
} from './layout.mjs';
import { own } from './sharing.mjs';
//
// Column values are text. A rule that needs a number reads it with the
// standard string-to-number conversion: blanks around it are ignored, the
// empty text reads 0 and anything else that is not a number reads NaN, which
// equals nothing (not even another NaN).

/** Numeric reading of a column text. */
export const readNumber = (text) => Number(text);

/** True when two column texts read the same number (NaN agrees with nothing). */
export const sameNumber = (a, b) => readNumber(a) === readNumber(b);

/** A column "is zero" when it reads 0 or is not a number at all. */
export const isZero = (text) => {
  const v = readNumber(text);
  return v === 0 || Number.isNaN(v);
};

/**
 * The next-above rule for every new identifier and display order: one more
 * than the larger of (start - 1) and the highest value present. Texts that do
 * not read as a finite number up to 2^53 - 1 take no part, and a fractional
 * value counts by its integer part, so the result is always a plain integer
 * above every value that could be compared with it.
 */
export function nextAbove(texts, start) {
  let top = start - 1;
  for (const text of texts) {
    const v = readNumber(text);
    if (v > top && v <= Number.MAX_SAFE_INTEGER) top = Math.floor(v);
  }
  return top + 1;
}

export const productKey = (group, number) => `${group}:${number}`;

/** The numbers of a "|"-terminated client list such as "1000|1001|"; blank pieces are dropped. */
export function listNumbers(text) {
  return String(text).split('|').filter((piece) => piece.trim() !== '').map(Number);
}

/** True when two lists of numbers are equal element by element. */
export const sameList = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

/** Map of "group:number" to the first product with that key; NaN keys are left out. */
export function productsByKey(products) {
  const map = new Map();
  for (const row of products) {
    const g = readNumber(row.s[PRODUCT_COL.GROUP]);
    const n = readNumber(row.s[PRODUCT_COL.NUMBER]);
    const key = productKey(g, n);
    if (!Number.isNaN(g) && !Number.isNaN(n) && !map.has(key)) map.set(key, row);
  }
  return map;
}

/**
 * The used slots of a package that is about to be copied: {i, group, number}
 * per used slot. A slot whose product does not exist refuses the copy, since
 * the copy could only keep the dangling reference or receive a value that is
 * not a product, and neither is a sound copy.
 */
export function copyableSlots(byKey, pkg) {
  const layout = packageLayoutOf(pkg.s);
  const slots = [];
  for (let i = 0; i < REFERENCE_SLOTS; i += 1) {
    const base = pkg.s[layout.base + i];
    const num = pkg.s[layout.number + i];
    const group = readNumber(base);
    const number = readNumber(num);
    if (group === 0 && number === 0) continue;
    if (!byKey.has(productKey(group, number))) {
      throw new Error(`The offer references product ${base}:${num}, which does not exist. Fix or remove that reference before duplicating the offer.`);
    }
    slots.push({ i, group, number });
  }
  return slots;
}

/** A main-tab row has field 6 reading 1. */
export const isMainTab = (row) => readNumber(row.c[CATEGORY_COL.MAIN_TAB]) === 1;

/** The first category row whose identifier reads equal to `id`, or undefined. */
export function categoryById(p, id) {
  const want = readNumber(id);
  return p.categories.find((row) => readNumber(row.c[CATEGORY_COL.ID]) === want);
}

/**
 * Map of category ID to the first row with that ID, as `categoryById` finds
 * it; rows whose ID is not a number are left out, since they equal nothing.
 */
export function firstCategoryRows(p) {
  const map = new Map();
  for (const row of p.categories) {
    const id = readNumber(row.c[CATEGORY_COL.ID]);
    if (!Number.isNaN(id) && !map.has(id)) map.set(id, row);
  }
  return map;
}

/** The first tab profile whose root equals `root`, or undefined. */
export function profileByRoot(p, root) {
  const want = readNumber(root);
  return p.currencies.find((tab) => readNumber(tab.root) === want);
}

/** Packages whose server "Category" reads equal to `id`, in project order. */
export function packagesIn(p, id) {
  const want = readNumber(id);
  return p.packages.filter((pkg) => readNumber(pkg.s[PACKAGE_COL.CATEGORY]) === want);
}

const CONTROL_OR_AT = /[@\u0000-\u001f\u007f]/;

/** True when the text holds "@" or a control character (code points 0-31, 127). */
export const hasControlOrAt = (text) => CONTROL_OR_AT.test(text);

const isCode = (v) => Number.isInteger(v) && v >= 0 && v <= 65535;

/**
 * A payment profile is complete when its three codes are integers 0-65535,
 * its label is a usable client text, and the tab is not waiting for a
 * profile after an import.
 */
export function hasPaymentProfile(rec) {
  return rec !== null && typeof rec === 'object' && !rec.unmapped
    && isCode(rec.server) && isCode(rec.client) && isCode(rec.kind)
    && typeof rec.label === 'string' && rec.label.trim() !== ''
    && !hasControlOrAt(rec.label);
}

const PROFILE_REFUSAL = 'Choose a valid payment profile. The tab name does not determine the currency charged.';

/** The four profile fields of a complete profile; refuses otherwise. */
export function paymentFields(rec) {
  if (!hasPaymentProfile(rec)) throw new Error(PROFILE_REFUSAL);
  return { server: rec.server, client: rec.client, kind: rec.kind, label: rec.label };
}

const DIGITS = /^[0-9]+$/;

/**
 * True when a column already holds `text`: the same text, or, for a number,
 * a text that reads the same number ("0508" where 508 is meant).
 */
export function holds(now, text) {
  if (now === text) return true;
  return DIGITS.test(text) && typeof now === 'string' && now.trim() !== '' && sameNumber(now, text);
}

/**
 * Writes a column value unless the column already holds it (`holds`).
 * Operations that set a column to what a rule says it must be use this, so a
 * row that already agrees keeps its characters.
 */
export function keepOrWrite(values, column, text) {
  if (!holds(values[column], text)) values[column] = text;
}

/**
 * `keepOrWrite` on a row of a project's list that may be shared: the row is
 * owned (copied, see `own`) only when a value really changes. Returns the
 * row to use from then on.
 */
export function keepOrPut(p, list, row, side, column, text) {
  if (holds(row[side][column], text)) return row;
  const mine = own(p, list, row);
  mine[side][column] = text;
  return mine;
}

/**
 * Writes the currency columns of a package from a payment profile: "Coin",
 * client type (21), client currency label (14, 15) and client code (25);
 * columns that already agree stay as written, and a package that agrees
 * whole is not copied. Prices are never converted. Returns the row to use.
 */
export function stampCurrency(p, pkg, profile) {
  let row = pkg;
  row = keepOrPut(p, 'packages', row, 's', PACKAGE_COL.COIN, String(profile.server));
  row = keepOrPut(p, 'packages', row, 'c', IBS_PACKAGE_COL.CLIENT, String(profile.client));
  row = keepOrPut(p, 'packages', row, 'c', IBS_PACKAGE_COL.KIND, String(profile.kind));
  row = keepOrPut(p, 'packages', row, 'c', IBS_PACKAGE_COL.LABEL, profile.label);
  return keepOrPut(p, 'packages', row, 'c', IBS_PACKAGE_COL.LABEL2, profile.label);
}

/**
 * Puts a package into a category at a display order and stamps its
 * currency. Returns the row to use (the package, owned).
 */
export function placePackage(p, pkg, categoryId, order, profile) {
  const row = own(p, 'packages', pkg);
  const id = String(readNumber(categoryId));
  row.s[PACKAGE_COL.CATEGORY] = id;
  row.c[IBS_PACKAGE_COL.CATEGORY] = id;
  row.c[IBS_PACKAGE_COL.ORDER] = String(order);
  return stampCurrency(p, row, profile);
}

/** The catalog item with a numeric code, found by a search of `items`. */
export function findItem(catalog, code) {
  const items = catalog && Array.isArray(catalog.items) ? catalog.items : [];
  return items.find((item) => item && item.code === code);
}

/** A code -> item map of a catalog, first item of a code winning like the search. */
export function itemIndex(catalog) {
  const map = new Map();
  for (const item of (catalog && Array.isArray(catalog.items) ? catalog.items : [])) {
    if (item && !map.has(item.code)) map.set(item.code, item);
  }
  return map;
}
