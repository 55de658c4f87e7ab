// Element actions of tab and category management, shared by the Shop view's
// tab bar and rail and by the Tabs & categories view.
import {
  CATEGORY_COL, moveCategory, moveRubric, orderedCategories, orderedRubrics, readNumber,
} from '../../core.mjs';
import { commit, project } from '../session/project.mjs';
import { categoriesById } from '../session/selectors.mjs';
import { selectPlace } from '../session/selection.mjs';
import { leaveGuard, registerTools } from '../registry.mjs';
import {
  batchMoveCategory, deleteRubricDialog, deleteSubcategoryDialog, duplicateSubcategoryDialog,
  editRubricDialog, editSubcategoryDialog,
} from './dialogs.mjs';
import { selectCategory } from './select.mjs';
import { currencyDialog } from './currencies.mjs';

export * from './dialogs.mjs';
export * from './payment.mjs';
export * from './select.mjs';
export { currencyDialog };

const stepOf = (el) => (Number(el.dataset.step) < 0 ? -1 : 1);

/** True when a step would move the entry at `index` of `count` entries past either end. */
const atEnd = (index, count, step) => index < 0 || index + step < 0 || index + step >= count;

async function reorderTab(key, step) {
  if (!(await leaveGuard())) return;
  const list = orderedRubrics(project());
  if (atEnd(list.findIndex((tab) => tab.key === key), list.length, step)) return;
  commit('Reorder tab', (p) => moveRubric(p, key, step));
}

async function reorderCategory(rowId, step) {
  if (!(await leaveGuard())) return;
  const row = categoriesById(project()).get(rowId);
  if (!row) return;
  const list = orderedCategories(project(), readNumber(row.c[CATEGORY_COL.PARENT]));
  if (atEnd(list.indexOf(row), list.length, step)) return;
  commit('Reorder category', (p) => moveCategory(p, rowId, step));
}

registerTools({
  actions: {
    currency: async (event, el) => {
      if (await leaveGuard()) selectPlace(el.dataset.key, '');
    },
    'rubric-add': () => editRubricDialog(),
    'rubric-edit': (event, el) => editRubricDialog(el.dataset.key),
    'rubric-delete': (event, el) => deleteRubricDialog(el.dataset.key),
    'rubric-order': (event, el) => reorderTab(el.dataset.key, stepOf(el)),
    'rubric-open': (event, el) => selectCategory('', el.dataset.key, true),
    'category-add': (event, el) => editSubcategoryDialog(undefined, el?.dataset.key || undefined),
    'category-edit': (event, el) => editSubcategoryDialog(el.dataset.id),
    'category-delete': (event, el) => deleteSubcategoryDialog(el.dataset.id),
    'category-copy': (event, el) => duplicateSubcategoryDialog(el.dataset.id),
    'category-order': (event, el) => reorderCategory(el.dataset.id, stepOf(el)),
    'category-select': (event, el) => selectCategory(el.dataset.category ?? ''),
    'category-open': (event, el) => selectCategory(el.dataset.category ?? '', el.dataset.key, true),
    'batch-category': () => batchMoveCategory(),
    currencies: () => currencyDialog(),
  },
});
