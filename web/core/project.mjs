// The project document: one JSON object that holds a whole shop, its imported
// file texts, settings and history. Created here, tested here, written here.
import {
  CURRENCIES, FILES, FILE_ROWS, MAX_CATEGORIES, MAX_PACKAGES, MAX_PRODUCTS, MAX_ROOT, SHAPES,
  packageColumns,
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

/** Reads a project file's text; a JSON syntax error keeps the platform's message. */
export function fromJSON(text) {
  return assertProject(JSON.parse(text));
}

/** The text of a project file: two-space JSON, `updatedAt` set to the writing time. */
export function projectJSON(p) {
  assertProject(p);
  return JSON.stringify({ ...p, updatedAt: nowIso() }, null, 2);
}
