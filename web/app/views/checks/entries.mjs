// The Validation list's pure part: which issues a level and a file filter
// keep, which of them a page shows, and where each one is — the file and
// line of an imported row, and the row's own name and key. A shop near the
// size limits has tens of thousands of issues, so only the entries of the
// page on screen are described; the filters walk the issue list once and are
// kept until the issues or the filters change.
import {
  CATEGORY_COL, FILES, FILE_ROWS, IBS_PACKAGE_COL, IBS_PRODUCT_COL, PACKAGE_COL, PRODUCT_COL, readNumber,
} from '../../../core.mjs';
import { pageOf } from '../../kit/pager.mjs';

export const PAGE_SIZE = 50;

// The files that hold each kind of row: a product is one line of
// CashShopProduct.txt and one of IBSProduct.txt, and so on.
const FILES_OF = {};
for (const name of FILES) (FILES_OF[FILE_ROWS[name].list] ||= []).push(name);

/**
 * The file filter's choices: one per kind of row with the files that hold
 * it, and the issues that name no row (the shop as a whole).
 */
export const FILE_FILTERS = Object.freeze([
  ...Object.entries(FILES_OF).map(([list, files]) => ({ value: list, label: files.join(' + '), files })),
  { value: 'shop', label: 'No single row (whole shop)', files: [] },
]);

export const LEVEL_FILTERS = Object.freeze([
  { value: '', label: 'Errors and warnings' },
  { value: 'error', label: 'Errors' },
  { value: 'warning', label: 'Warnings' },
]);

const LISTS = Object.keys(FILES_OF);

/** {list, row} of each wanted id, by one pass over the rows. */
function findRows(p, wanted) {
  const found = new Map();
  for (const list of LISTS) {
    for (const row of p[list]) if (wanted.has(row.id)) found.set(row.id, { list, row });
  }
  return found;
}

/** The line number (from 1) of each wanted id in an imported document, by one pass over its lines. */
function findLines(doc, wanted) {
  const found = new Map();
  const lines = doc?.lines;
  if (!Array.isArray(lines)) return found;
  for (let i = 0; i < lines.length && found.size < wanted.size; i += 1) {
    const { id } = lines[i];
    if (id !== undefined && wanted.has(id) && !found.has(id)) found.set(id, i + 1);
  }
  return found;
}

const entityId = (issue) => (issue.entity && typeof issue.entity === 'object' ? issue.entity.id : issue.entity);

// A file that cannot be written is named at the start of its message.
const fileNamed = (msg) => FILES.find((name) => msg.startsWith(`${name}:`) || msg.startsWith(`${name},`));

// Issue list -> {p, groups}: the file group of every issue of a list, found
// when a file filter first asks (one pass over the rows the issues name).
const groupMemo = new WeakMap();

/** The kind of row each issue names ("products", "packages", "categories"), or "shop". */
function groupsOf(p, issues) {
  const memo = groupMemo.get(issues);
  if (memo && memo.p === p) return memo.groups;
  const wanted = new Set();
  for (const issue of issues) {
    const id = entityId(issue);
    if (id) wanted.add(id);
  }
  const rows = findRows(p, wanted);
  const groups = issues.map((issue) => {
    const id = entityId(issue);
    const found = id ? rows.get(id) : undefined;
    if (found) return found.list;
    const file = fileNamed(issue.msg);
    return file ? FILE_ROWS[file].list : 'shop';
  });
  groupMemo.set(issues, { p, groups });
  return groups;
}

/** The kind of row one issue names ("products", "packages", "categories"), or "shop". */
export const issueGroup = (p, issue) => groupsOf(p, [issue])[0];

let lastSelection = { p: null, issues: null, level: null, file: null, picked: null };

/**
 * The positions (in `issues`) of the issues that a level ("", "error",
 * "warning") and a file filter ("" or a FILE_FILTERS value) keep, in order.
 */
export function selectIssues(p, issues, level = '', file = '') {
  const last = lastSelection;
  if (last.issues === issues && last.level === level && last.file === file && last.p === p) return last.picked;
  const groups = file ? groupsOf(p, issues) : null;
  const picked = [];
  for (let i = 0; i < issues.length; i += 1) {
    if (level && issues[i].level !== level) continue;
    if (file && groups[i] !== file) continue;
    picked.push(i);
  }
  lastSelection = { p, issues, level, file, picked };
  return picked;
}

const NAME_LIMIT = 60;
const shortName = (text) => {
  const name = String(text ?? '').trim();
  return name.length > NAME_LIMIT ? `${name.slice(0, NAME_LIMIT - 1)}…` : name;
};
const key = (a, b) => `${String(a).trim()}:${String(b).trim()}`;

/** What the row is, in the user's words: kind, name and the key the files know it by. */
function rowLabel(list, row) {
  if (list === 'products') {
    return `product “${shortName(row.c[IBS_PRODUCT_COL.NAME])}” ${key(row.s[PRODUCT_COL.GROUP], row.s[PRODUCT_COL.NUMBER])}`;
  }
  if (list === 'packages') {
    return `offer “${shortName(row.c[IBS_PACKAGE_COL.NAME])}” ${key(row.s[PACKAGE_COL.CATEGORY], row.s[PACKAGE_COL.MAIN])}`;
  }
  const kind = readNumber(row.c[CATEGORY_COL.MAIN_TAB]) === 1 ? 'tab' : 'category';
  return `${kind} “${shortName(row.c[CATEGORY_COL.NAME])}” ${String(row.c[CATEGORY_COL.ID]).trim()}`;
}

/**
 * Where each issue is: the line of its row in each imported file that holds
 * it ("CashShopPackage.txt line 4"), then the row itself ("offer “Jewel
 * bundle” 31:104"). Empty for an issue that names no row. Only the rows of
 * these issues are looked for, so a page of entries costs one pass over the
 * rows and the imported lines, not an index of the whole shop.
 */
export function whereTexts(p, issues) {
  const ids = issues.map(entityId);
  const wanted = new Set(ids.filter(Boolean));
  if (!wanted.size) return ids.map(() => '');
  const rows = findRows(p, wanted);
  const lines = Object.fromEntries(FILES.map((name) => [name, findLines(p.docs?.[name], wanted)]));
  return ids.map((id) => {
    const found = id ? rows.get(id) : undefined;
    if (!found) return '';
    const parts = [];
    for (const name of FILES_OF[found.list]) {
      const line = lines[name].get(id);
      if (line) parts.push(`${name} line ${line}`);
    }
    parts.push(rowLabel(found.list, found.row));
    return parts.join(' · ');
  });
}

/** Where one issue is (see whereTexts). */
export const whereText = (p, issue) => whereTexts(p, [issue])[0];

let lastPage = { p: null, issues: null, key: null, where: [] };

/**
 * One page of the filtered list: {page, pages, first, last, count, entries}
 * with entries {index, issue, where}; `index` is the issue's position in
 * `issues`, which the jump takes.
 */
export function issuePage(p, issues, { level = '', file = '', page = 0 } = {}) {
  const picked = selectIssues(p, issues, level, file);
  const at = pageOf(picked.length, page, PAGE_SIZE);
  const shown = picked.slice(at.start, at.end);
  const shownKey = shown.join(',');
  // A move inside the page draws it again: its descriptions are kept.
  if (lastPage.p !== p || lastPage.issues !== issues || lastPage.key !== shownKey) {
    lastPage = { p, issues, key: shownKey, where: whereTexts(p, shown.map((index) => issues[index])) };
  }
  const entries = shown.map((index, i) => ({ index, issue: issues[index], where: lastPage.where[i] }));
  return { ...at, count: picked.length, entries };
}

/**
 * Where a key moves the list's cursor from position `at` of `count` entries
 * shown `size` to a page: the arrows one entry (on into the next or previous
 * page), Home and End to the ends of the page, Page Up and Page Down one page
 * (to the last entry when the last page is shorter). Null when the key does
 * not move it.
 */
export function moveCursor(key, at, count, size = PAGE_SIZE) {
  if (at < 0 || at >= count) return null;
  const pageStart = at - (at % size);
  switch (key) {
    case 'ArrowDown': return at + 1 < count ? at + 1 : null;
    case 'ArrowUp': return at > 0 ? at - 1 : null;
    case 'Home': return pageStart;
    case 'End': return Math.min(pageStart + size, count) - 1;
    case 'PageDown': return pageStart + size < count ? Math.min(at + size, count - 1) : null;
    case 'PageUp': return pageStart > 0 ? at - size : null;
    default: return null;
  }
}
