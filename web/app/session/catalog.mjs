// The active item catalog: the project's own when it has one, else the
// built-in one, with its code -> item index. Both follow the open project:
// nothing is stored here but the index per catalog object.
import { itemIndex } from '../../core.mjs';
import { baseCatalog, project } from './project.mjs';

// The index is kept per catalog object: a catalog is replaced, never edited.
const indexes = new WeakMap();

/** Item code -> item of a catalog; the first item of a code wins. */
export function itemMap(catalog) {
  if (!catalog || typeof catalog !== 'object') return new Map();
  let index = indexes.get(catalog);
  if (!index) indexes.set(catalog, (index = itemIndex(catalog)));
  return index;
}

/** The catalog in use: the open project's own, else the built-in one. */
export const activeCatalog = () => project()?.catalogOverride || baseCatalog();

/** Item code -> item of the catalog in use. */
export const itemsByCode = () => itemMap(activeCatalog());
