// The active item catalog: the project's own when it has one, else the
// built-in one, with its code -> item index.
import { itemIndex } from '../../core.mjs';
import { state } from './state.mjs';

// The index is kept per catalog object: a catalog is replaced, never edited.
const indexes = new WeakMap();

/** Item code -> item of a catalog; the first item of a code wins. */
export function itemMap(catalog) {
  if (!catalog || typeof catalog !== 'object') return new Map();
  let index = indexes.get(catalog);
  if (!index) indexes.set(catalog, (index = itemIndex(catalog)));
  return index;
}

/** Sets the active catalog from the open project. */
export function refreshCatalog() {
  state.catalog = state.p?.catalogOverride || state.baseCatalog;
  state.itemsByCode = itemMap(state.catalog);
}
