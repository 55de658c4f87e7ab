// Changes that copy only what they change. A change works on a working
// project: its row lists are copied the first time the change reads or sets
// them, and its rows stay the very rows of the project it came from until
// the change asks to write one (`own`), which then, alone, is copied. The
// finished project shares every list and row the change did not touch with
// the project before, so an undo history of many projects costs about the
// rows that changed, and results derived from a shared row stay valid.
//
// Rows of a project that enters the client are frozen (`freezeRows`), so a
// change that writes a row without owning it first fails loudly instead of
// altering the project before it. Rows made during a change are not frozen
// until the change ends: they are the change's own already.
import { ROW_LISTS, freezeRows } from './project.mjs';

// Working project -> {base, lists (list name -> the change's copy), index
// (list name -> row -> position), shared (the lists read through the book)}.
const books = new WeakMap();

/** A working project for one change of `p`; finish it with `finishChange`. */
export function workingProject(p) {
  const book = {
    base: p, lists: new Map(), index: new Map(), shared: new Set(),
  };
  const work = {};
  for (const key of Object.keys(p)) {
    if (!ROW_LISTS.includes(key) || !Array.isArray(p[key])) {
      work[key] = p[key];
      continue;
    }
    book.shared.add(key);
    Object.defineProperty(work, key, {
      enumerable: true,
      configurable: true,
      get() {
        if (!book.lists.has(key)) book.lists.set(key, p[key].slice());
        return book.lists.get(key);
      },
      set(value) {
        book.lists.set(key, value);
        book.index.delete(key);
      },
    });
  }
  books.set(work, book);
  return work;
}

const copyRow = (row) => {
  const copy = { ...row };
  if (Array.isArray(row.s)) copy.s = row.s.slice();
  if (Array.isArray(row.c)) copy.c = row.c.slice();
  return copy;
};

/** Position of a row in a working list, through an index kept per list and rebuilt when the list moved under it. */
function positionOf(book, list, rows, row) {
  let index = book.index.get(list);
  let at = index?.get(row);
  if (at === undefined || rows[at] !== row) {
    index = new Map();
    rows.forEach((r, i) => index.set(r, i));
    book.index.set(list, index);
    at = index.get(row);
  }
  return at;
}

/**
 * The row to write in place of `row` of the list `list` of `p`: in a working
 * project, a frozen row is replaced in its list by a copy, which is
 * returned (later calls return the copy itself); a row that is not frozen
 * (made by this change, or of a project that is edited in place) is returned
 * as it is. The caller writes only to the row returned.
 */
export function own(p, list, row) {
  if (!row || !Object.isFrozen(row)) return row;
  const book = books.get(p);
  if (!book) return row; // not a working project: the write fails on the frozen row, as it must
  const rows = p[list];
  const at = positionOf(book, list, rows, row);
  if (at === undefined) throw new Error(`A row of ${list} to change is not in the project.`);
  const copy = copyRow(row);
  rows[at] = copy;
  book.index.get(list).delete(row);
  book.index.get(list).set(copy, at);
  return copy;
}

/**
 * The project a working project became: a plain project whose untouched
 * lists are those of the project the change started from, with every row
 * the change made or copied frozen.
 */
export function finishChange(work) {
  const book = books.get(work);
  if (!book) return freezeRows(work);
  const out = {};
  for (const key of Object.keys(work)) {
    if (!book.shared.has(key)) out[key] = work[key];
    else out[key] = book.lists.has(key) ? book.lists.get(key) : book.base[key];
  }
  // Only the lists the change touched can hold rows that are not frozen yet.
  freezeRows(Object.fromEntries([...book.lists].filter(([key]) => key in out)));
  return out;
}
