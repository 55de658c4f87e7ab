// Which tab and category are current, and the target category of new offers.
import { CATEGORY_COL, orderedCategories, readNumber } from '../../core.mjs';
import { state } from '../session/state.mjs';
import { hasDirtyGuard } from '../session/history.mjs';
import { currentCurrency } from '../session/selectors.mjs';
import { render } from '../registry.mjs';

/** Clears what a change of tab or category leaves behind: selection, ticks, page. */
export function clearListState() {
  state.packageId = '';
  state.productId = '';
  state.batch = new Set();
  state.storePage = 0;
}

/** Makes a tab (by key) and a category (ID as text, empty for all) current; the caller renders. */
export function setCurrent(tabKey, categoryId) {
  if (tabKey !== undefined && tabKey !== null) state.curKey = tabKey;
  state.catFilter = categoryId === undefined || categoryId === null || categoryId === ''
    ? '' : String(readNumber(categoryId));
  clearListState();
}

/**
 * Makes a category current (empty ID: all offers of the tab), optionally in
 * another tab and with the Shop view shown. Guarded.
 */
export function selectCategory(categoryId, tabKey, openShop = false) {
  if (!hasDirtyGuard()) return;
  setCurrent(tabKey, categoryId);
  if (openShop) state.view = 'store';
  render();
}

/**
 * The category new offers go to: the selected category when it belongs to
 * the current tab, else the tab's first category in display order.
 */
export function categoryDefault() {
  const tab = currentCurrency();
  if (!tab) return undefined;
  const rows = orderedCategories(state.p, tab.root);
  if (state.catFilter) {
    const want = readNumber(state.catFilter);
    const chosen = rows.find((row) => readNumber(row.c[CATEGORY_COL.ID]) === want);
    if (chosen) return readNumber(chosen.c[CATEGORY_COL.ID]);
  }
  return rows.length ? readNumber(rows[0].c[CATEGORY_COL.ID]) : undefined;
}
