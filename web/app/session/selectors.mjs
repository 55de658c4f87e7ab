// What the views read from a project, and a memo for anything derived from a
// whole project: a project is replaced, never edited in place, so a value
// computed from one project object stays true for as long as it lives.
import {
  CATEGORY_COL, orderedCategories, orderedRubrics, readNumber,
} from '../../core.mjs';

/**
 * `derive(p, ...more)` computed once per project object; `more` must be the
 * same for every call of one memo (an active catalog, say), or part of the key
 * through `keyOf`.
 */
export function perProject(derive) {
  const cache = new WeakMap();
  return (p, ...more) => {
    let entry = cache.get(p);
    if (!entry || entry.more.length !== more.length || entry.more.some((v, i) => v !== more[i])) {
      entry = { more, value: derive(p, ...more) };
      cache.set(p, entry);
    }
    return entry.value;
  };
}

const byId = (rows) => new Map(rows.map((row) => [row.id, row]));
/** Internal id -> row of a project's packages, products and categories. */
export const packagesById = perProject((p) => byId(p.packages));
export const productsById = perProject((p) => byId(p.products));
export const categoriesById = perProject((p) => byId(p.categories));

/** Every category of every main tab, tabs and categories each in display order. */
export const allSubcategories = perProject((p) => orderedRubrics(p)
  .flatMap((tab) => orderedCategories(p, tab.root)));

/** [category ID, "tab / category"] rows for category pickers. */
export const categoryRows = perProject((p) => allSubcategories(p).map((row) => {
  const tab = p.currencies.find((t) => readNumber(t.root) === readNumber(row.c[CATEGORY_COL.PARENT]));
  return [String(row.c[CATEGORY_COL.ID]), `${tab ? tab.name : '?'} / ${row.c[CATEGORY_COL.NAME]}`];
}));
