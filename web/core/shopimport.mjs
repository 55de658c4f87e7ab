// Reading the five shop files into a new project. One file profile only: any
// line that does not fit stops the import with the file and line named, so no
// row is ever dropped, renumbered or invented. Every line is kept with its
// exact text and terminator so that the export can write it back unchanged.
import {
  CATEGORY_COL, CURRENCIES, FILES, IBS_PACKAGE_COL, IBS_PRODUCT_COL, PACKAGE_COL, PRODUCT_COL, SHAPES, isServerFile,
} from './layout.mjs';
import { decodeBytes } from './encoding.mjs';
import { assertProject, clone, newProject, uid } from './project.mjs';
import { isMainTab, readNumber } from './shoprows.mjs';

const DIGITS = /^[0-9]+$/;
// Server columns are separated by runs of spaces and tabs, the white space a
// game server's own reader skips; any other character makes a value invalid.
const DIGITS_AND_BLANKS = /^[0-9 \t]*$/;
const BLANK_RUN = /[ \t]+/;

/** Key text of a category ID, or of a pair of column values, by numeric reading. */
const keyOf = (a, b) => (b === undefined ? String(readNumber(a)) : `${readNumber(a)}:${readNumber(b)}`);

/** An end marker: "end" in any letter case, blanks around it allowed. */
export function isEndMarker(raw) {
  return raw.trim().toLowerCase() === 'end';
}

/** True for a line that holds no row: blank, a comment, or an end marker. */
function holdsNoRow(raw) {
  // Nearly every line of a large file starts with a digit: a row, no trimming needed.
  const first = raw.charCodeAt(0);
  if (first >= 48 && first <= 57) return false;
  const t = raw.trim();
  return t === '' || t.startsWith('//') || t.startsWith(';') || t.startsWith('#') || isEndMarker(t);
}

/**
 * Calls visit(raw, eol, lineNumber) for each line: terminated by CR LF, LF or
 * a lone CR; the last line may have none. The next CR and LF positions are
 * remembered, so a file without any CR is not searched again for every line.
 */
function forEachLine(text, visit) {
  const end = text.length;
  let at = 0;
  let nextCr = -2;
  let nextLf = -2;
  let lineNo = 0;
  while (at < end) {
    if (nextCr !== -1 && nextCr < at) nextCr = text.indexOf('\r', at);
    if (nextLf !== -1 && nextLf < at) nextLf = text.indexOf('\n', at);
    let stop = nextCr === -1 ? nextLf : (nextLf === -1 ? nextCr : Math.min(nextCr, nextLf));
    let eol;
    if (stop === -1) {
      stop = end;
      eol = '';
    } else if (stop === nextCr) {
      eol = nextLf === stop + 1 ? '\r\n' : '\r';
    } else {
      eol = '\n';
    }
    lineNo += 1;
    visit(text.slice(at, stop), eol, lineNo);
    at = stop + eol.length;
  }
}

/** Cuts text into [raw, eol] pairs: CR LF, LF or lone CR; the last line may have none. */
export function cutLines(text) {
  const lines = [];
  forEachLine(text, (raw, eol) => lines.push([raw, eol]));
  return lines;
}

function columnError(name, lineNo, count, expected) {
  return new Error(`${name}, line ${lineNo}: ${count} columns; this profile accepts ${expected}. `
    + 'Import stopped; no rows were dropped. This file requires a dedicated format adapter.');
}

/**
 * Line records, working records and newline of one file's text. The working
 * records of the data lines are two lists in step: `values` (the row's column
 * values) and `records` (its line record, which holds the internal ID made by
 * `newId`). Two flat lists instead of one object per row: a 60,000-row file
 * then leaves far less for the garbage collector to copy.
 */
export function parseDocument(text, name, newId = uid) {
  const expected = SHAPES[name];
  const server = isServerFile(name);
  const lines = [];
  const records = [];
  const rowValues = [];
  forEachLine(text, (raw, eol, lineNo) => {
    if (holdsNoRow(raw)) {
      lines.push({ raw, eol });
      return;
    }
    let values;
    let comment = '';
    if (server) {
      // The first "//" starts the comment; the rest splits at runs of spaces and tabs.
      const cut = raw.indexOf('//');
      const body = cut < 0 ? raw : raw.slice(0, cut);
      if (cut >= 0) comment = raw.slice(cut + 2).trim();
      values = body.split(BLANK_RUN);
      if (values[0] === '') values.shift();
      if (values.length > 0 && values[values.length - 1] === '') values.pop();
      if (values.length !== expected) throw columnError(name, lineNo, values.length, expected);
      // Values are the runs between blanks, so all are digits when the body holds nothing else.
      if (!DIGITS_AND_BLANKS.test(body)) throw new Error(`${name}, line ${lineNo}: invalid numeric value.`);
    } else {
      values = raw.split('@');
      if (values.length !== expected) throw columnError(name, lineNo, values.length, expected);
      if (!DIGITS.test(values[0].trim())) throw new Error(`${name}, line ${lineNo}: ID invalid.`);
    }
    const record = { raw, eol, id: newId(), fields: values.slice(), comment };
    lines.push(record);
    records.push(record);
    rowValues.push(values);
  });
  return { lines, records, values: rowValues, newline: text.includes('\r\n') ? '\r\n' : '\n' };
}

/** Map from key to item over a list of working records (or their positions); the first key seen twice stops the import. */
export function uniqueMap(rows, key, name) {
  const map = new Map();
  for (const row of rows) {
    const k = key(row);
    if (map.has(k)) throw new Error(`${name}: duplicate identifier (${k}); import stopped without data loss.`);
    map.set(k, row);
  }
  return map;
}

function decodeEntry(value, fallback, file) {
  if (typeof value === 'string') return { text: value, encoding: 'utf-8', bom: false };
  try {
    return decodeBytes(value, fallback);
  } catch (error) {
    // The platform decoder's own words name no file: of five, say which one.
    if (error instanceof TypeError) throw new TypeError(`${file}: ${error.message}`);
    throw error;
  }
}

/**
 * Pairs each server record with the client record of the same key, in server
 * file order. `missing` and `leftover` word the two ways pairing can fail.
 */
function pairRows(parsed, spec) {
  const client = parsed[spec.client];
  const server = parsed[spec.server];
  // Client key -> position of the client row.
  const clients = uniqueMap(client.values.map((_, i) => i), (i) => spec.clientKey(client.values[i]), spec.client);
  const keys = server.values.map((values) => spec.serverKey(values));
  uniqueMap(keys, (k) => k, spec.server);
  const rows = keys.map((key, i) => {
    const at = clients.get(key);
    if (at === undefined) throw new Error(spec.missing(key));
    clients.delete(key);
    const { id, comment } = server.records[i];
    client.records[at].id = id; // both lines now stand for one row
    return { id, s: server.values[i], c: client.values[at], comment };
  });
  if (clients.size > 0) throw new Error(spec.leftover(clients.size));
  return rows;
}

const PRODUCT_PAIRING = {
  server: 'CashShopProduct.txt',
  client: 'IBSProduct.txt',
  serverKey: (s) => keyOf(s[PRODUCT_COL.GROUP], s[PRODUCT_COL.NUMBER]),
  clientKey: (c) => keyOf(c[IBS_PRODUCT_COL.GROUP], c[IBS_PRODUCT_COL.NUMBER]),
  missing: (k) => `IBSProduct: missing product ${k}. Unknown links are not fabricated automatically.`,
  leftover: (n) => `IBSProduct contains ${n} products without a matching server record. Import stopped to avoid losing them.`,
};

const PACKAGE_PAIRING = {
  server: 'CashShopPackage.txt',
  client: 'IBSPackage.txt',
  serverKey: (s) => keyOf(s[PACKAGE_COL.CATEGORY], s[PACKAGE_COL.MAIN]),
  clientKey: (c) => keyOf(c[IBS_PACKAGE_COL.CATEGORY], c[IBS_PACKAGE_COL.MAIN]),
  missing: (k) => `IBSPackage: missing package ${k}. The schema must be verified, not guessed.`,
  leftover: (n) => `IBSPackage contains ${n} packages without matching server records. Import stopped.`,
};

// A reading that is not a number is stored as null, which is what the saved
// project would hold anyway.
const codeOf = (text) => {
  const n = readNumber(text);
  return Number.isFinite(n) ? n : null;
};

/**
 * Tab profiles learned from the rows: the first package under each main tab
 * decides its payment profile; main tabs without packages take the default
 * profile of their root or become unmapped; ordered by main-tab display order.
 */
export function learnTabs(packages, categories) {
  const byId = new Map(); // category ID -> first row with that ID
  const mainById = new Map(); // main-tab ID -> first main-tab row with that ID
  for (const row of categories) {
    const id = readNumber(row.c[CATEGORY_COL.ID]);
    if (!byId.has(id)) byId.set(id, row);
    if (isMainTab(row) && !mainById.has(id)) mainById.set(id, row);
  }
  const tabs = new Map(); // root -> profile, in order of learning
  for (const pkg of packages) {
    const category = byId.get(readNumber(pkg.s[PACKAGE_COL.CATEGORY]));
    if (!category) continue;
    const root = readNumber(category.c[CATEGORY_COL.PARENT]);
    if (tabs.has(root)) continue;
    const coin = codeOf(pkg.s[PACKAGE_COL.COIN]);
    const rootName = byId.get(root)?.c[CATEGORY_COL.NAME];
    tabs.set(root, {
      key: `root${root}`,
      name: rootName || pkg.c[IBS_PACKAGE_COL.LABEL],
      root,
      server: coin,
      client: codeOf(pkg.c[IBS_PACKAGE_COL.CLIENT]),
      kind: codeOf(pkg.c[IBS_PACKAGE_COL.KIND]),
      label: pkg.c[IBS_PACKAGE_COL.LABEL] || CURRENCIES.find((d) => d.server === coin)?.label || 'Coin',
    });
  }
  for (const row of mainById.values()) {
    const root = readNumber(row.c[CATEGORY_COL.ID]);
    if (tabs.has(root)) continue;
    const preset = CURRENCIES.find((d) => d.root === root);
    tabs.set(root, preset
      ? { ...clone(preset), name: row.c[CATEGORY_COL.NAME] }
      : { key: `root${root}`, name: row.c[CATEGORY_COL.NAME], root, server: null, client: null, kind: null, label: '', unmapped: true });
  }
  const orderOf = (root) => {
    const n = mainById.has(root) ? readNumber(mainById.get(root).c[CATEGORY_COL.ORDER]) : NaN;
    return Number.isFinite(n) ? n : 65536;
  };
  // Array sort is stable: equal orders keep the order of learning.
  return [...tabs.values()].sort((a, b) => orderOf(a.root) - orderOf(b.root));
}

const PAIRED_CLIENT_FILES = new Set([PRODUCT_PAIRING.client, PACKAGE_PAIRING.client]);

/**
 * A new project from the five shop files (`fileMap`: file name -> bytes or
 * already decoded text). Throws the first failure; builds nothing partial.
 */
export function importShop(fileMap, options = {}) {
  const { fallback = 'windows-1252', name = 'Imported Kramo' } = options;
  const get = (file) => (fileMap instanceof Map ? fileMap.get(file) : fileMap?.[file]);
  for (const file of FILES) {
    const value = get(file);
    if (value === undefined || value === null || value === '') {
      throw new Error(`Missing ${file}. Import all five files together.`);
    }
  }
  const parsed = {};
  const docs = {};
  for (const file of FILES) {
    const { text, encoding, bom } = decodeEntry(get(file), fallback, file);
    // Client product and package lines take the ID of their server row when
    // paired (an unpaired one stops the import), so they need no ID of their own.
    const newId = PAIRED_CLIENT_FILES.has(file) ? () => '' : uid;
    const { lines, records, values, newline } = parseDocument(text, file, newId);
    parsed[file] = { records, values };
    docs[file] = { encoding, bom, lines, newline };
  }
  const p = newProject(name);
  p.products = pairRows(parsed, PRODUCT_PAIRING);
  p.packages = pairRows(parsed, PACKAGE_PAIRING);
  const categories = parsed['IBSCategory.txt'];
  uniqueMap(categories.values, (values) => keyOf(values[CATEGORY_COL.ID]), 'IBSCategory.txt');
  p.categories = categories.values.map((c, i) => ({ id: categories.records[i].id, c }));
  p.currencies = learnTabs(p.packages, p.categories);
  p.docs = docs;
  p.imported = true;
  return assertProject(p);
}
