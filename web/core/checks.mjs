// Structural checks: everything the five game files must satisfy before they
// go to a live server. `validate` changes nothing and never throws; every
// finding is an issue {level, msg, entity, field} in rule order.
//
// The checks run on every render of the client, so rows are found through
// maps built once per run (categories by ID, products by key, items by code),
// never by searching the row lists.
import {
  CATEGORY_COL, FILES, FILE_ROWS, IBS_PACKAGE_COL, IBS_PRODUCT_COL, INT_MAX, PACKAGE_COL, PACKAGE_LAYOUTS, PRODUCT_COL,
  PRODUCT_FIELDS, SOCKET_COUNT, packageColumns,
} from './layout.mjs';
import { isEndMarker } from './shopimport.mjs';
import { assertProject } from './project.mjs';
import { exportFile } from './shoprender.mjs';
import { deliveryInfo } from './delivery.mjs';
import { getReferences } from './references.mjs';
import { capabilities } from './options.mjs';
import { clientDurationAgrees, unitSeconds } from './durations.mjs';
import {
  firstCategoryRows, hasPaymentProfile, isMainTab, isZero, itemIndex, listNumbers, readNumber, sameList, sameNumber,
} from './shoprows.mjs';

export { listNumbers };

/** True when the text is one or more ASCII digits only. */
function isDigits(text) {
  if (typeof text !== 'string' || text.length === 0) return false;
  for (let i = 0; i < text.length; i += 1) {
    const ch = text.charCodeAt(i);
    if (ch < 48 || ch > 57) return false;
  }
  return true;
}

/** The integer test: digits only, at most 2^53 - 1, inside [min, max]. */
export function isIntegerText(text, min, max) {
  if (!isDigits(text)) return false;
  const v = Number(text);
  return v <= Number.MAX_SAFE_INTEGER && v >= min && v <= max;
}

const integerMessage = (label, text, min, max) => `${label}: ${text} is not an integer in the range ${min}\u2013${max}.`;

const RAW_BREAK = /[@\r\n\u0000]/;

/** Messages of the text test of a client text column (empty list when it passes). */
export function textProblems(text, label, mayBeEmpty = false) {
  const found = [];
  const value = String(text);
  if (RAW_BREAK.test(value)) found.push(`${label}: @ and raw newlines are not allowed. Use # in descriptions.`);
  if (!mayBeEmpty && value.trim() === '') found.push(`${label}: empty text.`);
  return found;
}

// Ranges of the server product columns, in column order.
const PRODUCT_RANGES = PRODUCT_FIELDS.map((name) => {
  const max = {
    Level: 15, Skill: 1, Luck: 1, Oexe: 1, Option: 7, ExOpt: 63, Item: 32767,
    ID: INT_MAX, Number: INT_MAX, Value: INT_MAX, Duration: INT_MAX,
  }[name] ?? 255;
  return { label: name, max };
});
// Ranges of the server package columns of each layout: all 0 to 2147483647.
const PACKAGE_RANGES = Object.fromEntries(Object.values(PACKAGE_LAYOUTS)
  .map(({ columns, fields }) => [columns, fields.map((name) => ({ label: name, max: INT_MAX }))]));

const numbered = (label, columns) => columns.map((n) => ({ n, label: `${label} ${n}` }));
const CLIENT_PRODUCT_INTS = numbered('Client product field', [0, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16]);
const CLIENT_PACKAGE_INTS = numbered('Client package field',
  [0, 1, 2, 4, 5, 8, 9, 10, 11, 12, 13, 16, 17, 18, 20, 21, 22, 24, 25, 26]);
const CATEGORY_INTS = [2, 3, 4, 5, 6].map((n) => ({ n, label: `Category field ${n}`, max: n === 6 ? 1 : 65535 }));

const SOCKETS = Array.from({ length: SOCKET_COUNT }, (_, i) => PRODUCT_COL.SOCKET1 + i);

/** Collects issues of one run; `entity` is the row's internal ID or null. */
class Findings {
  constructor() { this.list = []; }

  error(msg, entity = null, field = '') { this.list.push({ level: 'error', msg, entity, field }); }

  warning(msg, entity = null, field = '') { this.list.push({ level: 'warning', msg, entity, field }); }

  integer(text, min, max, label, entity) {
    if (!isIntegerText(text, min, max)) this.error(integerMessage(label, text, min, max), entity, label);
  }

  text(value, label, entity, mayBeEmpty = false) {
    for (const msg of textProblems(value, label, mayBeEmpty)) this.error(msg, entity);
  }
}

/**
 * Category rules in four passes. Returns the row recorded under each ID (the
 * last of several rows with one ID) for the later rules.
 */
function checkCategories(p, out) {
  const byId = new Map();
  for (const row of p.categories) {
    const id = readNumber(row.c[CATEGORY_COL.ID]);
    if (!Number.isInteger(id) || id < 0 || id > 65535) out.error('Invalid category ID.', row.id);
    if (byId.has(id)) out.error(`Duplicate category: ${id}`, row.id);
    if (!Number.isNaN(id)) byId.set(id, row);
    out.text(row.c[CATEGORY_COL.NAME], 'Category', row.id);
  }
  for (const row of p.categories) {
    for (const { n, label, max } of CATEGORY_INTS) out.integer(row.c[n], 0, max, label, row.id);
  }
  for (const row of p.categories) {
    if (!byId.has(readNumber(row.c[CATEGORY_COL.PARENT]))) out.error(`Parent category ${row.c[CATEGORY_COL.PARENT]} is missing.`, row.id);
  }
  return byId;
}

/** The tab of each package as `getCurrency` finds it: first row by ID, first profile by root. */
function tabFinder(p) {
  const firstRow = firstCategoryRows(p);
  const byRoot = new Map();
  for (const tab of p.currencies) if (!byRoot.has(tab.root)) byRoot.set(tab.root, tab);
  return (pkg) => {
    const row = firstRow.get(readNumber(pkg.s[PACKAGE_COL.CATEGORY]));
    return row ? byRoot.get(readNumber(row.c[CATEGORY_COL.PARENT])) : undefined;
  };
}

function checkTabs(p, out, byId, tabOf) {
  const keysWithOffers = new Set();
  for (const pkg of p.packages) {
    const tab = tabOf(pkg);
    if (tab) keysWithOffers.add(tab.key);
  }
  const keys = new Set();
  const roots = new Set();
  for (const tab of p.currencies) {
    const row = byId.get(tab.root);
    const entity = row ? row.id : null;
    if (typeof tab.key !== 'string' || tab.key === '' || keys.has(tab.key)) {
      out.error('Missing or duplicate internal tab identifier.');
    }
    if (roots.has(tab.root)) out.error(`Multiple profiles for the same tab: ${tab.root}`, entity);
    keys.add(tab.key);
    roots.add(tab.root);
    if (!row || readNumber(row.c[CATEGORY_COL.MAIN_TAB]) !== 1 || readNumber(row.c[CATEGORY_COL.PARENT]) !== tab.root) {
      out.error(`Tab root ${tab.name} is missing or invalid.`, entity);
    }
    if (!hasPaymentProfile(tab)) {
      const msg = `Tab \u201c${tab.name}\u201d has no currency configured. Select a currency before adding offers. The empty tab is preserved.`;
      if (keysWithOffers.has(tab.key)) out.error(msg, entity);
      else out.warning(msg, entity);
    }
  }
  for (const row of p.categories) {
    if (isMainTab(row)) {
      if (!sameNumber(row.c[CATEGORY_COL.ID], row.c[CATEGORY_COL.PARENT])) out.error('A main tab must reference itself as its parent.', row.id);
      if (!roots.has(readNumber(row.c[CATEGORY_COL.ID]))) out.error('The main tab is missing from the tab list.', row.id);
    } else {
      const parent = byId.get(readNumber(row.c[CATEGORY_COL.PARENT]));
      if (!parent || !isMainTab(parent)) out.error('A category must belong to a main tab.', row.id);
    }
  }
  for (const pkg of p.packages) {
    const row = byId.get(readNumber(pkg.s[PACKAGE_COL.CATEGORY]));
    if (row && isMainTab(row)) out.error('An offer must belong to a category, not directly to a main tab.', pkg.id);
  }
}

const keyOf = (a, b) => `${a}:${b}`;

/** Catalog rules of one product: what the item's capability record allows. */
function checkCatalogRules(product, caps, out) {
  const { s, id } = product;
  if (!caps.item) {
    out.warning(`Item ${s[PRODUCT_COL.ITEM]} is not present in the loaded catalog.`, id);
    return;
  }
  const name = caps.item.name;
  if (!isZero(s[PRODUCT_COL.SKILL]) && !caps.skill) out.error(`Skill is not allowed for ${name} in the loaded catalog.`, id);
  if (!isZero(s[PRODUCT_COL.LUCK]) && !caps.luck) out.error(`Luck is not allowed for ${name} in the loaded catalog.`, id);
  if (!isZero(s[PRODUCT_COL.OPTION]) && caps.options && !caps.add) {
    out.error(`Additional option is not defined for ${name}.`, id);
  }
  if (!isZero(s[PRODUCT_COL.ITEM380]) && !caps.item380) {
    out.error('The item is not listed in 380ItemType.txt; the 380 option is not allowed.', id);
  }
  const open = SOCKETS.filter((col) => readNumber(s[col]) !== 255).length;
  if (open > caps.socket) {
    out.error(`You have ${open} sockets, but SocketItemType.xml allows ${caps.socket} for ${name}.`, id);
  }
  if (!isZero(s[PRODUCT_COL.ANCIENT])) {
    const slot = readNumber(s[PRODUCT_COL.ANCIENT]) & 3;
    if (slot === 0 || !caps.ancient[slot - 1]) out.error('The selected Ancient code does not match SetItemType.xml.', id);
  }
  if (caps.options) {
    // Every allowed bit lies below 64, so any value from 64 up has a bit
    // outside; testing that first also covers values the 32-bit "&" cuts off.
    const allowed = caps.excellent.reduce((mask, o) => mask | o.mask, 0);
    const excellent = readNumber(s[PRODUCT_COL.EXCELLENT]);
    if (excellent >= 64 || (excellent & ~allowed)) {
      out.error('Excellent contains bits not defined for this item in ItemOption.xml.', id);
    }
  }
}

function checkProduct(product, out, seenKeys, catalog, items) {
  const { s, c, id } = product;
  const group = readNumber(s[PRODUCT_COL.GROUP]);
  const number = readNumber(s[PRODUCT_COL.NUMBER]);
  const key = keyOf(group, number);
  const name = c[IBS_PRODUCT_COL.NAME];
  if (!Number.isNaN(group) && !Number.isNaN(number)) {
    if (seenKeys.has(key)) out.error(`Duplicate Group/Number pair: ${key}`, id);
    else seenKeys.add(key);
  }
  PRODUCT_RANGES.forEach(({ label, max }, i) => out.integer(s[i], 0, max, label, id));
  if (isZero(s[PRODUCT_COL.GROUP]) || isZero(s[PRODUCT_COL.NUMBER])) {
    out.error('Group ID and Number must be positive; zero means an empty reference.', id);
  }
  if (!sameNumber(c[IBS_PRODUCT_COL.GROUP], s[PRODUCT_COL.GROUP]) || !sameNumber(c[IBS_PRODUCT_COL.NUMBER], s[PRODUCT_COL.NUMBER])) out.error('Product IDs differ between client and server.', id);
  if (!sameNumber(c[IBS_PRODUCT_COL.ITEM], s[PRODUCT_COL.ITEM])) out.error('Item code differs between client and server.', id);
  if (!sameNumber(c[IBS_PRODUCT_COL.PRICE], s[PRODUCT_COL.PRICE])) out.error('Product price differs between client and server.', id);
  for (const { n, label } of CLIENT_PRODUCT_INTS) out.integer(c[n], 0, INT_MAX, label, id);
  out.text(c[IBS_PRODUCT_COL.NAME], 'Product name', id);
  out.integer(c[IBS_PRODUCT_COL.AMOUNT], 0, INT_MAX, 'Client display quantity', id);
  if (isZero(s[PRODUCT_COL.PRICE])) out.warning(`Product has price 0. Check the package price before publishing: ${name}`, id);
  if (c[IBS_PRODUCT_COL.MODE] === 'Duration') {
    // A client amount of seconds with the unit as a label agrees too.
    if (unitSeconds(c[IBS_PRODUCT_COL.UNIT]) === undefined) {
      out.warning(`Unknown imported duration unit: ${c[IBS_PRODUCT_COL.UNIT]}. It is preserved, not converted.`, id);
    } else if (!clientDurationAgrees(product)) {
      out.error('Client duration does not match server duration.', id);
    }
    if (isZero(s[PRODUCT_COL.DURATION])) out.error('Timed product has zero duration.', id);
  } else if (readNumber(s[PRODUCT_COL.DURATION]) > 0) {
    out.warning('Server duration is greater than 0 but the client is not marked Duration.', id);
  }
  for (const w of deliveryInfo(product, catalog, items).warnings) out.warning(`${name}: ${w.message}`, id, w.code);
  let closed = false;
  for (const col of SOCKETS) {
    if (readNumber(s[col]) === 255) closed = true;
    else if (closed) out.error('Sockets must be consecutive, with no closed slot before an active slot.', id);
  }
  if (catalog) checkCatalogRules(product, capabilities(catalog, s[PRODUCT_COL.ITEM], items), out);
  if (!isZero(s[PRODUCT_COL.HARMONY])) {
    out.warning(`JOH/Harmony is a raw code. Check the compatibility of value ${s[PRODUCT_COL.HARMONY]} with your GameServer.`, id);
  }
  if (SOCKETS.some((col) => readNumber(s[col]) < 254)) {
    out.warning('Raw socket seed code: preserved exactly. Its interpretation must be checked against your build.', id);
  }
}


/** Package rules; returns the package's references for the unused-product pass. */
function checkPackage(pkg, out, ctx) {
  const { s, c, id } = pkg;
  const category = readNumber(s[PACKAGE_COL.CATEGORY]);
  const main = readNumber(s[PACKAGE_COL.MAIN]);
  if (!Number.isNaN(category) && !Number.isNaN(main)) {
    const key = keyOf(category, main);
    if (ctx.packageKeys.has(key)) out.error(`Duplicate package ${key}`, id);
    else ctx.packageKeys.add(key);
  }
  ctx.packageRanges.forEach(({ label, max }, i) => out.integer(s[i], 0, max, label, id));
  if (!ctx.byId.has(category)) out.error(`Package category does not exist: ${s[PACKAGE_COL.CATEGORY]}`, id);
  if (!sameNumber(c[IBS_PACKAGE_COL.CATEGORY], s[PACKAGE_COL.CATEGORY]) || !sameNumber(c[IBS_PACKAGE_COL.MAIN], s[PACKAGE_COL.MAIN])) {
    out.error('Package ID/category differs between client and server.', id);
  }
  if (!sameNumber(c[IBS_PACKAGE_COL.PRICE], s[PACKAGE_COL.PRICE])) out.error('Package price differs between client and server.', id);
  if (isZero(s[PACKAGE_COL.PRICE])) out.warning(`FREE package (price 0): ${c[IBS_PACKAGE_COL.NAME]}`, id);
  for (const { n, label } of CLIENT_PACKAGE_INTS) out.integer(c[n], 0, INT_MAX, label, id);
  out.text(c[IBS_PACKAGE_COL.NAME], 'Package name', id);
  out.text(c[IBS_PACKAGE_COL.DESCRIPTION], 'Description', id, true);
  const refs = getReferences(pkg);
  if (refs.length === 0) out.error('Package has no products.', id);
  for (const r of refs) {
    if (!ctx.productKeys.has(keyOf(r.group, r.number))) out.error(`Missing reference: ${r.group}:${r.number}.`, id);
  }
  if (!sameList(listNumbers(c[IBS_PACKAGE_COL.GROUPS]), refs.map((r) => r.group))
      || !sameList(listNumbers(c[IBS_PACKAGE_COL.NUMBERS]), refs.map((r) => r.number))) {
    out.error('Product references differ between IBSPackage and CashShopPackage.', id);
  }
  if (refs.length > 1 && refs.some((r) => (ctx.groupSizes.get(r.group) ?? 0) > 1)) {
    out.warning('Bundle contains groups with variants. Check which variant is delivered in the game.', id);
  }
  const tab = ctx.tabOf(pkg);
  if (!tab) {
    out.error('The category payment profile is missing.', id);
  } else if (readNumber(s[PACKAGE_COL.COIN]) !== tab.server || readNumber(c[IBS_PACKAGE_COL.CLIENT]) !== tab.client
      || readNumber(c[IBS_PACKAGE_COL.KIND]) !== tab.kind) {
    out.error('Currency code does not match the category profile. Move the package to the correct category.', id);
  }
  return refs;
}

/**
 * Rows whose line stands after an end marker of an imported file. The game
 * stops reading a file at "end", so such a row is not live, whatever the
 * other checks say of it; it is exported where it stands, unchanged unless
 * edited. One warning per line, in file order.
 */
function checkRowsAfterEnd(p, out) {
  for (const name of FILES) {
    const lines = p.docs?.[name]?.lines;
    if (!Array.isArray(lines)) continue;
    let at = 0;
    while (at < lines.length && (lines[at].id !== undefined || !isEndMarker(String(lines[at].raw)))) at += 1;
    if (at === lines.length) continue;
    const live = new Set(p[FILE_ROWS[name].list].map((row) => row.id));
    for (let i = at + 1; i < lines.length; i += 1) {
      const { id } = lines[i];
      if (id === undefined || !live.has(id)) continue;
      out.warning(`${name}, line ${i + 1}: this row stands after the end marker, where the game stops reading. `
        + 'It is kept there on export; delete it, or move its text in front of “end” in your file and import again, if the game should read it.', id);
    }
  }
}

function checkFiles(p, out) {
  for (const name of FILES) {
    try {
      exportFile(p, name);
    } catch (e) {
      out.error(`${name}: ${e && e.message !== undefined ? e.message : String(e)}`);
    }
  }
}

/**
 * All structural issues of a project, in rule order. `catalog` is the working
 * item catalog or null (then the catalog rules are skipped).
 */
export function validate(p, catalog = null) {
  const out = new Findings();
  try {
    assertProject(p);
  } catch (e) {
    out.error(e && e.message !== undefined ? e.message : String(e));
    return out.list;
  }
  try {
    runRules(p, catalog, out);
  } catch (e) {
    // A rule that meets something no test foresaw must not take the client
    // down with it: report it as an error that blocks the export.
    out.error(`The checks could not finish: ${e && e.message !== undefined ? e.message : String(e)}. Export is blocked until the project is repaired.`);
  }
  return out.list;
}

function runRules(p, catalog, out) {
  if (p.packages.length === 0 && p.settings?.allowEmpty !== true) {
    out.error('The shop is empty. Add a product or explicitly allow an empty export.');
  }
  if (p.imported !== true) {
    out.warning('Default MUDevs TXT profile. Import your five shop files to check their structure and currency codes. An in-game purchase test is still required.');
  }
  const byId = checkCategories(p, out);
  const tabOf = tabFinder(p);
  checkTabs(p, out, byId, tabOf);

  const items = catalog ? itemIndex(catalog) : undefined;
  const productKeys = new Set();
  const groupSizes = new Map();
  for (const product of p.products) {
    checkProduct(product, out, productKeys, catalog, items);
    const group = readNumber(product.s[PRODUCT_COL.GROUP]);
    if (!Number.isNaN(group)) groupSizes.set(group, (groupSizes.get(group) ?? 0) + 1);
  }

  const ctx = {
    byId, tabOf, productKeys, groupSizes, packageKeys: new Set(), packageRanges: PACKAGE_RANGES[packageColumns(p)],
  };
  const usedGroups = new Set();
  for (const pkg of p.packages) {
    for (const r of checkPackage(pkg, out, ctx)) usedGroups.add(r.group);
  }
  for (const product of p.products) {
    // A group that reads as no number equals nothing, so no reference uses it
    // (the Set would match NaN with NaN).
    const group = readNumber(product.s[PRODUCT_COL.GROUP]);
    if (Number.isNaN(group) || !usedGroups.has(group)) {
      out.warning(`Product unused by any package; preserved on export: ${product.c[IBS_PRODUCT_COL.NAME]}`, product.id);
    }
  }
  checkRowsAfterEnd(p, out);
  checkFiles(p, out);
}
