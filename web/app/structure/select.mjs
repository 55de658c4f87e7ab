// Which tab and category are current, and the target category of new offers.
import { CATEGORY_COL, orderedCategories, readNumber } from '../../core.mjs';
import { project } from '../session/project.mjs';
import { categoryFilter, currentTab, selectPlace } from '../session/selection.mjs';
import { leaveGuard, showView } from '../registry.mjs';

/**
 * Makes a category current (empty ID: all offers of the tab), optionally in
 * another tab and with the Shop view shown. Guarded.
 */
export async function selectCategory(categoryId, tabKey, openShop = false) {
  if (!(await leaveGuard())) return;
  selectPlace(tabKey, categoryId);
  if (openShop) showView('store');
}

/**
 * The category new offers go to: the selected category when it belongs to
 * the current tab, else the tab's first category in display order.
 */
export function categoryDefault() {
  const tab = currentTab();
  if (!tab) return undefined;
  const rows = orderedCategories(project(), tab.root);
  if (categoryFilter()) {
    const want = readNumber(categoryFilter());
    const chosen = rows.find((row) => readNumber(row.c[CATEGORY_COL.ID]) === want);
    if (chosen) return readNumber(chosen.c[CATEGORY_COL.ID]);
  }
  return rows.length ? readNumber(rows[0].c[CATEGORY_COL.ID]) : undefined;
}
