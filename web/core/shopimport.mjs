// Reading the five shop files into a new project. One file profile only (the
// package file in either of its two layouts): any line that does not fit
// refuses the import with the file and line named, so no row is ever dropped,
// renumbered or invented. A refused import lists every fault of every file at
// once. Every line is kept with its exact text and terminator so that the
// export can write it back unchanged.
import {
  CATEGORY_COL, CURRENCIES, FILES, IBS_PACKAGE_COL, IBS_PRODUCT_COL, MAX_CATEGORIES, MAX_PACKAGES, MAX_PRODUCTS,
  MAX_ROOT, MAX_TEXT, PACKAGE_COL, PRODUCT_COL, SHAPES, isServerFile,
} from './layout.mjs';
import { decodeBytes } from './encoding.mjs';
import { assertProject, clone, newProject, uid } from './project.mjs';
import { isMainTab, readNumber } from './shoprows.mjs';
import { ImportFaults, STOP } from './importfaults.mjs';
import { messageOf } from './errors.mjs';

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
  return `${name}, line ${lineNo}: ${count} columns; this profile accepts ${expected}. `
    + 'Import stopped; no rows were dropped. This file requires a dedicated format adapter.';
}

// CashShopPackage.txt is read in the layout of its first data row: 28 columns,
// or 27 without "isGift". Every later row must have the same count.
const PACKAGE_FILE = 'CashShopPackage.txt';
const PACKAGE_COUNTS = '27 or 28';

function mixedLayoutError(name, lineNo, count, firstLine, expected) {
  return `${name}, line ${lineNo}: ${count} columns, but the first row (line ${firstLine}) has ${expected}. `
    + 'Import stopped; no rows were dropped. One file must use one layout: 28 columns, or 27 without "isGift".';
}

const stopAtFirst = (lineNo, message) => { throw new Error(message); };

/**
 * Line records, working records and newline of one file's text. The working
 * records of the data lines are two lists in step: `values` (the row's column
 * values) and `records` (its line record, which holds the internal ID made by
 * `newId`). Two flat lists instead of one object per row: a 60,000-row file
 * then leaves far less for the garbage collector to copy.
 *
 * `fault(lineNo, message, raw)` hears of every line that does not fit, which is
 * then left out; without it the first such line throws. `columns` is the
 * file's column count (for CashShopPackage.txt the count of its first row).
 */
export function parseDocument(text, name, newId = uid, fault = stopAtFirst) {
  const server = isServerFile(name);
  const layouts = name === PACKAGE_FILE;
  let expected = layouts ? null : SHAPES[name];
  let firstLine = 0;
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
    let body;
    if (server) {
      // The first "//" starts the comment; the rest splits at runs of spaces and tabs.
      const cut = raw.indexOf('//');
      body = cut < 0 ? raw : raw.slice(0, cut);
      if (cut >= 0) comment = raw.slice(cut + 2).trim();
      values = body.split(BLANK_RUN);
      if (values[0] === '') values.shift();
      if (values.length > 0 && values[values.length - 1] === '') values.pop();
    } else {
      values = raw.split('@');
    }
    const count = values.length;
    if (count !== expected) {
      let message;
      if (expected === null) {
        if (count === 27 || count === 28) [expected, firstLine] = [count, lineNo];
        else message = columnError(name, lineNo, count, PACKAGE_COUNTS);
      } else if (layouts && (count === 27 || count === 28)) {
        message = mixedLayoutError(name, lineNo, count, firstLine, expected);
      } else {
        message = columnError(name, lineNo, count, expected);
      }
      if (message) {
        lines.push({ raw, eol });
        fault(lineNo, message, raw);
        return;
      }
    }
    // Server values are the runs between blanks, so all are digits when the body holds nothing else.
    const bad = server ? !DIGITS_AND_BLANKS.test(body) : !DIGITS.test(values[0].trim());
    if (bad) {
      lines.push({ raw, eol });
      fault(lineNo, `${name}, line ${lineNo}: ${server ? 'invalid numeric value.' : 'ID invalid.'}`, raw);
      return;
    }
    // No form of the editor holds a longer text, and a project file holding one is refused.
    const long = raw.length > MAX_TEXT ? values.findIndex((value) => value.length > MAX_TEXT) : -1;
    if (long >= 0 || comment.length > MAX_TEXT) {
      lines.push({ raw, eol });
      const what = long >= 0 ? `field ${long}` : 'the comment';
      const length = long >= 0 ? values[long].length : comment.length;
      fault(lineNo, `${name}, line ${lineNo}: ${what} holds ${length} characters; at most ${MAX_TEXT} are accepted.`, raw);
      return;
    }
    const record = { raw, eol, id: newId(), fields: values.slice(), comment };
    lines.push(record);
    records.push(record);
    rowValues.push(values);
  });
  return {
    lines,
    records,
    values: rowValues,
    newline: text.includes('\r\n') ? '\r\n' : '\n',
    columns: expected ?? SHAPES[name],
  };
}

const duplicateMessage = (name, key) => `${name}: duplicate identifier (${key}); import stopped without data loss.`;

/** Line number of a data line's record: lines are kept one record each, in file order. */
const lineOf = (doc, record) => doc.lines.indexOf(record) + 1;

function decodeEntry(value, fallback, file) {
  if (typeof value === 'string') return { text: value, encoding: 'utf-8', bom: false };
  try {
    return decodeBytes(value, fallback);
  } catch (error) {
    // Of five files, say which one.
    throw new Error(`${file}: ${messageOf(error)}`);
  }
}

/**
 * Pairs each server record with the client record of the same key, in server
 * file order. `missing` and `leftover` word the two ways pairing can fail;
 * `unmatched` words one leftover client line. A key seen twice in one file is
 * a fault of its own; only its first record takes part in the pairing. When
 * either file had lines that did not fit, only the duplicates are looked for:
 * the rows of those lines would only show up again as unpaired.
 */
function pairRows(parsed, spec, faults) {
  const client = parsed[spec.client];
  const server = parsed[spec.server];
  // Client key -> position of the client row.
  const clients = client ? firstOfEachKey(client, spec.client, client.values.map(spec.clientKey), faults) : null;
  const keys = server ? server.values.map(spec.serverKey) : [];
  const firsts = server ? firstOfEachKey(server, spec.server, keys, faults) : null;
  if (!clients || !firsts || client.broken || server.broken) return [];
  const rows = [];
  const missing = new Map(); // server key without client partner -> its position
  keys.forEach((key, i) => {
    if (firsts.get(key) !== i) return; // a repeated key, reported above
    const at = clients.get(key);
    const record = server.records[i];
    if (at === undefined) {
      missing.set(key, i);
      return;
    }
    clients.delete(key);
    client.records[at].id = record.id; // both lines now stand for one row
    rows.push({ id: record.id, s: server.values[i], c: client.values[at], comment: record.comment });
  });
  // Each unpaired row may have its partner among the unpaired rows of the
  // other file under a key that differs in one part: the fault names it.
  const nearInClient = nearMatches(client, spec.client, clients);
  for (const [key, i] of missing) {
    const record = server.records[i];
    const message = spec.missing(key);
    faults.add(spec.server, lineOf(server.doc, record), withNear(message, nearInClient(key), spec), record.raw, message);
  }
  const headline = spec.leftover(clients.size);
  const nearInServer = nearMatches(server, spec.server, missing);
  for (const [key, at] of clients) {
    const record = client.records[at];
    const message = withNear(spec.unmatched(key), nearInServer(key), spec);
    faults.add(spec.client, lineOf(client.doc, record), message, record.raw, headline);
  }
  return rows;
}

/**
 * Finds, for a key that has no partner, the nearest unpaired key of the
 * other file: one with the same second part (the package's "Main", the
 * product's number) and another first part, else the only one with the same
 * first part. `byKey` maps the other file's unpaired keys to their record
 * positions. Returns key -> {file, key, line, differs} or null.
 */
function nearMatches(file, name, byKey) {
  const second = new Map();
  const first = new Map();
  for (const [other, at] of byKey) {
    const [a, b] = other.split(':');
    if (b === undefined) continue;
    if (!second.has(b)) second.set(b, []);
    second.get(b).push([other, at]);
    if (!first.has(a)) first.set(a, []);
    first.get(a).push([other, at]);
  }
  return (key) => {
    const [a, b] = key.split(':');
    const sameSecond = second.get(b) ?? [];
    const sameFirst = first.get(a) ?? [];
    let found = null;
    let differs = '';
    if (sameSecond.length) [found, differs] = [sameSecond[0], 'first'];
    else if (sameFirst.length === 1) [found, differs] = [sameFirst[0], 'second'];
    if (!found) return null;
    return {
      file: name, key: found[0], line: lineOf(file.doc, file.records[found[1]]), differs,
    };
  };
}

/** A pairing message with the nearest key of the other file, where there is one. */
function withNear(message, near, spec) {
  if (!near) return message;
  const what = near.differs === 'first' ? spec.firstPart : spec.secondPart;
  return `${message} ${near.file.replace(/\.txt$/, '')} has ${near.key} at line ${near.line}; the ${what} differs.`;
}

/**
 * Map from key to the position of the first record with that key (`keys`
 * holds the key of each record); every later record with a key seen before
 * is a fault.
 */
function firstOfEachKey(file, name, keys, faults) {
  const firsts = new Map();
  keys.forEach((k, i) => {
    if (!firsts.has(k)) {
      firsts.set(k, i);
      return;
    }
    const message = duplicateMessage(name, k);
    const first = lineOf(file.doc, file.records[firsts.get(k)]);
    faults.add(name, lineOf(file.doc, file.records[i]), `${message} It is first used at line ${first}.`,
      file.records[i].raw, message);
  });
  return firsts;
}

const PRODUCT_PAIRING = {
  server: 'CashShopProduct.txt',
  client: 'IBSProduct.txt',
  serverKey: (s) => keyOf(s[PRODUCT_COL.GROUP], s[PRODUCT_COL.NUMBER]),
  clientKey: (c) => keyOf(c[IBS_PRODUCT_COL.GROUP], c[IBS_PRODUCT_COL.NUMBER]),
  firstPart: 'group',
  secondPart: 'number',
  missing: (k) => `IBSProduct: missing product ${k}. Unknown links are not fabricated automatically.`,
  leftover: (n) => `IBSProduct contains ${n} products without a matching server record. Import stopped to avoid losing them.`,
  unmatched: (k) => `IBSProduct: product ${k} has no matching server record. Import stopped to avoid losing it.`,
};

const PACKAGE_PAIRING = {
  server: PACKAGE_FILE,
  client: 'IBSPackage.txt',
  serverKey: (s) => keyOf(s[PACKAGE_COL.CATEGORY], s[PACKAGE_COL.MAIN]),
  clientKey: (c) => keyOf(c[IBS_PACKAGE_COL.CATEGORY], c[IBS_PACKAGE_COL.MAIN]),
  firstPart: 'category',
  secondPart: 'offer number (Main)',
  missing: (k) => `IBSPackage: missing package ${k}. The schema must be verified, not guessed.`,
  leftover: (n) => `IBSPackage contains ${n} packages without matching server records. Import stopped.`,
  unmatched: (k) => `IBSPackage: package ${k} has no matching server record. Import stopped.`,
};

// A reading that is not a number is stored as null, which is what the saved
// project would hold anyway.
const codeOf = (text) => {
  const n = readNumber(text);
  return Number.isFinite(n) ? n : null;
};

const isRoot = (n) => Number.isInteger(n) && n >= 0 && n <= MAX_ROOT;

/**
 * Main tabs the import would learn with an ID that is no tab ID (0 to 65535):
 * a main-tab row's own ID, and the parent of each category that holds a
 * package. Each row is named once, in file order.
 */
function checkTabRoots(categories, packageValues, faults) {
  const file = 'IBSCategory.txt';
  const firstById = new Map();
  categories.values.forEach((c, i) => {
    const id = readNumber(c[CATEGORY_COL.ID]);
    if (!firstById.has(id)) firstById.set(id, i);
  });
  const holdsOffers = new Set();
  for (const s of packageValues) {
    const at = firstById.get(readNumber(s[PACKAGE_COL.CATEGORY]));
    if (at !== undefined) holdsOffers.add(at);
  }
  categories.values.forEach((c, i) => {
    const record = categories.records[i];
    let message = null;
    const { ID, PARENT } = CATEGORY_COL;
    if (isMainTab({ c }) && !isRoot(readNumber(c[ID]))) {
      message = `${file}, line ${lineOf(categories.doc, record)}: main tab ${c[ID].trim()} is not a tab ID from 0 to ${MAX_ROOT}. Import stopped; no rows were dropped.`;
    } else if (holdsOffers.has(i) && !isRoot(readNumber(c[PARENT]))) {
      message = `${file}, line ${lineOf(categories.doc, record)}: category ${c[ID].trim()} names the main tab "${c[PARENT]}", which is not a tab ID from 0 to ${MAX_ROOT}. Import stopped; no rows were dropped.`;
    }
    if (message) faults.add(file, lineOf(categories.doc, record), message, record.raw);
  });
}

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

const LIMITS = [
  ['products', PRODUCT_PAIRING.server, MAX_PRODUCTS],
  ['packages', PACKAGE_PAIRING.server, MAX_PACKAGES],
  ['categories', 'IBSCategory.txt', MAX_CATEGORIES],
];

/**
 * A new project from the five shop files (`fileMap`: file name -> bytes or
 * already decoded text). Builds nothing partial. A refusal is an Error whose
 * message is that of the first test that failed, in the order the tests run
 * (file by file, then the pairing); `error.faults` lists every fault of every
 * file as {file, line, message, text}, at most FAULT_LIMIT of them, and
 * `error.moreFaults` says whether the import stopped looking at that limit.
 */
export function importShop(fileMap, options = {}) {
  const faults = new ImportFaults();
  try {
    const p = readShop(fileMap, options, faults);
    if (!faults.any) return p;
  } catch (error) {
    if (error !== STOP) throw error;
  }
  throw faults.refusal();
}

function readShop(fileMap, options, faults) {
  const { fallback = 'windows-1252', name = 'Imported Kramo' } = options;
  const get = (file) => (fileMap instanceof Map ? fileMap.get(file) : fileMap?.[file]);
  const present = FILES.filter((file) => {
    const value = get(file);
    if (value !== undefined && value !== null && value !== '') return true;
    faults.add(file, 0, `Missing ${file}. Import all five files together.`);
    return false;
  });
  const parsed = {};
  const docs = {};
  let columns = SHAPES[PACKAGE_FILE];
  for (const file of present) {
    let decoded;
    try {
      decoded = decodeEntry(get(file), fallback, file);
    } catch (error) {
      faults.add(file, 0, error.message);
      continue;
    }
    const { text, encoding, bom, extraBoms } = decoded;
    // Client product and package lines take the ID of their server row when
    // paired (an unpaired one stops the import), so they need no ID of their own.
    const newId = PAIRED_CLIENT_FILES.has(file) ? () => '' : uid;
    let broken = false;
    const onFault = (lineNo, message, raw) => {
      broken = true;
      faults.add(file, lineNo, message, raw);
    };
    const doc = parseDocument(text, file, newId, onFault);
    parsed[file] = { records: doc.records, values: doc.values, doc, broken };
    docs[file] = { encoding, bom, lines: doc.lines, newline: doc.newline };
    if (extraBoms) docs[file].extraBoms = extraBoms;
    if (file === PACKAGE_FILE) columns = doc.columns;
  }
  const products = pairRows(parsed, PRODUCT_PAIRING, faults);
  const packages = pairRows(parsed, PACKAGE_PAIRING, faults);
  const categories = parsed['IBSCategory.txt'];
  if (categories) {
    firstOfEachKey(categories, 'IBSCategory.txt', categories.values.map((values) => keyOf(values[CATEGORY_COL.ID])), faults);
    if (parsed[PACKAGE_FILE]) checkTabRoots(categories, parsed[PACKAGE_FILE].values, faults);
  }
  const rows = { products, packages, categories: categories ? categories.values : [] };
  for (const [list, file, limit] of LIMITS) {
    if (rows[list].length > limit) {
      const { doc, records } = parsed[file];
      const record = list === 'categories' ? records[limit] : records.find((r) => r.id === rows[list][limit].id);
      const line = lineOf(doc, record);
      faults.add(file, line, `${file}, line ${line}: a project holds at most ${limit} ${list}. The project exceeds safety limits.`,
        record.raw, 'The project exceeds safety limits.');
    }
  }
  if (faults.any) return null;

  const p = newProject(name);
  p.products = products;
  p.packages = packages;
  p.categories = categories.values.map((c, i) => ({ id: categories.records[i].id, c }));
  p.currencies = learnTabs(p.packages, p.categories);
  p.docs = docs;
  p.settings.packageColumns = columns;
  p.imported = true;
  return assertProject(p);
}
