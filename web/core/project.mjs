// The project document: one JSON object that holds a whole shop, its imported
// file texts, settings and history. Created here, tested here, written here.
import {
  CURRENCIES, FILES, FILE_ROWS, MAX_CATEGORIES, MAX_PACKAGES, MAX_PRODUCTS, MAX_PROJECT_NAME, MAX_ROOT,
  MAX_TEXT, SHAPES, packageColumns,
} from './layout.mjs';

export const PROJECT_FORMAT = 'moravent-kramo';
export const PROJECT_VERSION = 1;

/**
 * Deep copy through JSON text, so the copy holds exactly what a saved project
 * would hold (undefined members vanish, non-finite numbers become null).
 */
export function clone(x) {
  return x === undefined ? undefined : JSON.parse(JSON.stringify(x));
}

// The lists of a project whose entries are rows (or tab profiles).
export const ROW_LISTS = Object.freeze(['products', 'packages', 'categories', 'currencies']);

/**
 * Freezes every row of a project: the row object and its value lists `s` and
 * `c`. A frozen row is never edited in place; a change replaces it with a new
 * row, so results derived from a frozen row (its findings, its rendered line)
 * stay true for as long as it lives. Rows already frozen are passed over, so
 * freezing after a change costs only the rows it made. Returns `p`.
 */
export function freezeRows(p) {
  for (const list of ROW_LISTS) {
    for (const row of p[list] ?? []) {
      if (row === null || typeof row !== 'object' || Object.isFrozen(row)) continue;
      if (Array.isArray(row.s)) Object.freeze(row.s);
      if (Array.isArray(row.c)) Object.freeze(row.c);
      Object.freeze(row);
    }
  }
  return p;
}

/** True for a row frozen whole (row, `s` and `c`): one whose derived results may be kept. */
export const isFrozenRow = (row) => Object.isFrozen(row)
  && (!Array.isArray(row.s) || Object.isFrozen(row.s)) && (!Array.isArray(row.c) || Object.isFrozen(row.c));

/** A new internal row ID: a random UUID where the platform has one. */
export function uid() {
  const c = globalThis.crypto;
  if (c && typeof c.randomUUID === 'function') return c.randomUUID();
  return `mv-${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
}

const nowIso = () => new Date().toISOString();

const categoryRow = (values) => ({ id: uid(), c: values.map(String) });

/** A new, empty shop with the three default main tabs and one category each. */
export function newProject(name = 'My Kramo', season = '21') {
  const now = nowIso();
  const p = {
    format: PROJECT_FORMAT,
    version: PROJECT_VERSION,
    name,
    season,
    createdAt: now,
    updatedAt: now,
    currencies: clone(CURRENCIES),
    products: [],
    packages: [],
    categories: [],
    docs: {},
    settings: { encoding: 'utf-8', allowEmpty: false },
    notes: '',
    imported: false,
  };
  CURRENCIES.forEach((tab, i) => {
    p.categories.push(categoryRow([tab.root, tab.name, 200, 201, tab.root, i + 1, 1]));
    p.categories.push(categoryRow([30 + i, 'Special', 200, 201, tab.root, 1, 0]));
  });
  return p;
}

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

// Value counts of each row list, taken from the files its rows stand for:
// products { c: 17, s: 19 }, packages { c: 27, s: 28 }, categories { c: 7, s: null };
// a project in the 27-column package layout holds 27 server values per package.
const ROW_SHAPES = ['products', 'packages', 'categories'].map((list) => {
  const shape = { list, c: null, s: null };
  for (const file of FILES) if (FILE_ROWS[file].list === list) shape[FILE_ROWS[file].side] = SHAPES[file];
  return shape;
});

const allText = (list) => {
  for (let i = 0; i < list.length; i += 1) if (typeof list[i] !== 'string') return false;
  return true;
};

function assertRowValues(row, shape) {
  const { c, s } = row;
  const sizeOk = Array.isArray(c) && c.length === shape.c
    && (shape.s === null
      ? s === undefined || Array.isArray(s)
      : Array.isArray(s) && s.length === shape.s);
  if (!sizeOk) throw new Error('Invalid row structure in project.');
  if (!allText(c) || (s !== undefined && !allText(s))) {
    throw new Error('Project field values must be stored as strings.');
  }
}

/**
 * Returns `p` when it is a well-formed project document; otherwise throws the
 * first failing test's message. Agreement between rows is left to the checks.
 */
export function assertProject(p) {
  if (!isObject(p) || p.format !== PROJECT_FORMAT || p.version !== PROJECT_VERSION) {
    throw new Error('Unknown project. A .mvkramo file created by Moravent Kramo Studio (schema 1) is required.');
  }
  for (const key of ['products', 'packages', 'categories', 'currencies']) {
    if (!Array.isArray(p[key])) throw new Error(`Damaged project: ${key}`);
  }
  if (p.products.length > MAX_PRODUCTS || p.packages.length > MAX_PACKAGES
      || p.categories.length > MAX_CATEGORIES) {
    throw new Error('The project exceeds safety limits.');
  }
  for (const tab of p.currencies) {
    const ok = isObject(tab) && typeof tab.key === 'string' && tab.key !== ''
      && typeof tab.name === 'string'
      && Number.isInteger(tab.root) && tab.root >= 0 && tab.root <= MAX_ROOT;
    if (!ok) throw new Error('Invalid tab profile in project.');
  }
  // The package layout decides how many server values a package row holds;
  // a recorded layout other than 27 or 28 describes no file this editor writes.
  const layout = isObject(p.settings) ? p.settings.packageColumns : undefined;
  if (layout !== undefined && layout !== 27 && layout !== 28) throw new Error('Invalid row structure in project.');
  const seen = new Set();
  for (const base of ROW_SHAPES) {
    const shape = base.list === 'packages' ? { ...base, s: packageColumns(p) } : base;
    for (const row of p[shape.list]) {
      if (!isObject(row) || row.id === undefined || row.id === null || row.id === ''
          || seen.has(row.id)) {
        throw new Error('Missing or duplicate internal ID.');
      }
      seen.add(row.id);
      assertRowValues(row, shape);
    }
  }
  return p;
}

const count = (n) => new Intl.NumberFormat('en-US').format(n);

function assertLength(text, limit, what) {
  if (typeof text === 'string' && text.length > limit) {
    throw new Error(`${what} has ${count(text.length)} characters; at most ${count(limit)} are accepted.`);
  }
}

// The game file each side of a row list is written to.
const FILE_OF = Object.fromEntries(FILES.map((file) => [`${FILE_ROWS[file].list}.${FILE_ROWS[file].side}`, file]));
const ROW_KIND = { products: 'product', packages: 'package', categories: 'category' };

/**
 * Returns `p` when every text in it is one the editor itself could have
 * written: the project name as its forms take it, the season as chosen, and
 * every value that game files bring (row values, comments, tab names and
 * currency labels) as an import takes it. Otherwise throws naming the field.
 */
export function assertTexts(p) {
  if (typeof p.name !== 'string') throw new Error('Project name must be text.');
  assertLength(p.name, MAX_PROJECT_NAME, 'Project name');
  if (p.season !== '20' && p.season !== '21') throw new Error('Target season must be 20 or 21.');
  p.currencies.forEach((tab, i) => {
    assertLength(tab.name, MAX_TEXT, `Tab name of tab profile ${i + 1}`);
    assertLength(tab.label, MAX_TEXT, `Client currency label of tab profile ${i + 1}`);
  });
  for (const list of ['products', 'packages', 'categories']) {
    p[list].forEach((row, i) => {
      const where = `${ROW_KIND[list]} row ${count(i + 1)}`;
      for (const side of ['s', 'c']) {
        const values = row[side];
        if (!values) continue;
        for (let k = 0; k < values.length; k += 1) {
          if (values[k].length <= MAX_TEXT) continue;
          assertLength(values[k], MAX_TEXT, `${FILE_OF[`${list}.${side}`] ?? `Value list ${side}`} field ${k} in ${where}`);
        }
      }
      assertLength(row.comment, MAX_TEXT, `Comment of ${where}`);
    });
  }
  return p;
}

/**
 * Reads a project file's text: `fileName` is named when the text is no JSON;
 * then the document test and the text test.
 */
export function fromJSON(text, fileName = 'The file') {
  let p;
  try {
    p = JSON.parse(text);
  } catch (error) {
    if (error instanceof SyntaxError) throw new Error(`${fileName} is not a project file (not valid JSON).`);
    throw error;
  }
  return assertTexts(assertProject(p));
}

/** The text of a project file: two-space JSON, `updatedAt` set to the writing time. */
export function projectJSON(p) {
  assertProject(p);
  return JSON.stringify({ ...p, updatedAt: nowIso() }, null, 2);
}
