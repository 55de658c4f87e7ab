// What the views read from a project, derived once and kept for as long as
// what it was derived from lives. A commit shares every list it did not
// touch with the project before (web/core/sharing.mjs), so a value derived
// from some of a project's lists is kept by those lists: renaming a category
// keeps the products' and packages' indexes, an edit of one offer keeps the
// categories'.
import {
  CATEGORY_COL, orderedCategories, orderedRubrics, readNumber,
} from '../../core.mjs';

// How many sets of lists a memo keeps: the open project and the neighbours
// that undo and redo step to.
const KEPT = 4;

/**
 * `derive(p)` computed once per set of the project lists it reads (`lists`,
 * names of `p`'s lists and fields: "products", "packages", "categories",
 * "currencies"); the last few sets are kept, so stepping back and forth in
 * the history finds them again.
 */
export function perLists(lists, derive) {
  const entries = [];
  return (p) => {
    const keys = lists.map((name) => p[name]);
    const found = entries.find((entry) => entry.keys.every((key, i) => key === keys[i]));
    if (found) return found.value;
    const value = derive(p);
    entries.unshift({ keys, value });
    if (entries.length > KEPT) entries.pop();
    return value;
  };
}

const byId = (rows) => new Map(rows.map((row) => [row.id, row]));
/** Internal id -> row of a project's packages, products and categories. */
export const packagesById = perLists(['packages'], (p) => byId(p.packages));
export const productsById = perLists(['products'], (p) => byId(p.products));
export const categoriesById = perLists(['categories'], (p) => byId(p.categories));

/** Every category of every main tab, tabs and categories each in display order. */
export const allSubcategories = perLists(['categories', 'currencies'], (p) => orderedRubrics(p)
  .flatMap((tab) => orderedCategories(p, tab.root)));

/** [category ID, "tab / category"] rows for category pickers. */
export const categoryRows = perLists(['categories', 'currencies'], (p) => allSubcategories(p).map((row) => {
  const tab = p.currencies.find((t) => readNumber(t.root) === readNumber(row.c[CATEGORY_COL.PARENT]));
  return [String(row.c[CATEGORY_COL.ID]), `${tab ? tab.name : '?'} / ${row.c[CATEGORY_COL.NAME]}`];
}));
