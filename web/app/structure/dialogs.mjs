// The dialogs that create, edit, delete and duplicate tabs and categories,
// and the one that moves the ticked offers to another category. Every rule
// behind them is the model's; here are the questions, the texts, and which
// tab and category are current after each change.
import {
  CATEGORY_COL, addCategory, addRubric, assignRubricPayment, categoryName, clone, deleteCategory,
  deleteRubric, duplicateCategory, hasPaymentProfile, moveCategoryToRubric, moveOffersToCategory,
  orderedCategories, orderedRubrics, readNumber, renameCategory, renameRubric, workingProject,
} from '../../core.mjs';
import { commit, project } from '../session/project.mjs';
import { categoriesById } from '../session/selectors.mjs';
import {
  categoryFilter, currentTab, selectPlace, ticks,
} from '../session/selection.mjs';
import { categoryCount } from '../session/offerindex.mjs';
import { esc } from '../kit/markup.mjs';
import { toast, confirm, formDialog } from '../kit/dialogs.mjs';
import { leaveGuard } from '../registry.mjs';
import { paymentByKey, paymentKeyFor, paymentOptions } from './payment.mjs';
import { categoryDefault } from './select.mjs';

const CHOOSE_CURRENCY = 'Choose currency profile';
const NAME_HELP = { maxlength: 15 };

const tabByKey = (key) => project().currencies.find((tab) => tab.key === key);
const idOf = (row) => readNumber(row.c[CATEGORY_COL.ID]);
const nameOf = (row) => row.c[CATEGORY_COL.NAME];

/** The category row (not a main-tab row) with that internal id. */
function categoryRow(rowId) {
  const row = categoriesById(project()).get(rowId);
  return row && readNumber(row.c[CATEGORY_COL.MAIN_TAB]) !== 1 ? row : undefined;
}

const tabOfRow = (row) => project().currencies.find((tab) => readNumber(tab.root) === readNumber(row.c[CATEGORY_COL.PARENT]));

/** A labelled text input, a labelled select, and the value of a named field of the open dialog. */
const textInput = (name, label, value, extra = '') => `<label class="field"><span>${esc(label)}</span>`
  + `<input name="${name}" type="text" value="${esc(value)}"${extra}></label>`;
const selectInput = (name, label, rows, value) => `<label class="field"><span>${esc(label)}</span><select name="${name}">`
  + rows.map(([v, text]) => `<option value="${esc(v)}"${String(v) === String(value) ? ' selected' : ''}>${esc(text)}</option>`).join('')
  + '</select></label>';
const valueOf = (dialog, name) => dialog.querySelector(`[name="${name}"]`)?.value ?? '';
const hint = (text) => `<p class="hint">${esc(text)}</p>`;

/**
 * Every category of every tab that has a payment profile (or of the tab with
 * key `onlyTab`), as [ID, "tab / category", row], tabs and categories in
 * display order.
 */
export function destinations(except, onlyTab) {
  const rows = [];
  for (const tab of orderedRubrics(project())) {
    if (!hasPaymentProfile(tab) || (onlyTab && tab.key !== onlyTab)) continue;
    for (const row of orderedCategories(project(), tab.root)) {
      if (row !== except) rows.push([String(idOf(row)), `${tab.name} / ${nameOf(row)}`, row]);
    }
  }
  return rows;
}

/** After a change that lands in a category: its tab and it become current. */
function showCategory(categoryId) {
  const row = project().categories.find((r) => readNumber(r.c[CATEGORY_COL.MAIN_TAB]) !== 1 && idOf(r) === readNumber(categoryId));
  const tab = row ? tabOfRow(row) : undefined;
  selectPlace(tab?.key, row ? idOf(row) : '');
}

/**
 * Asks where a new offer goes: one list of "tab / category" destinations,
 * the preferred one chosen. Resolves with the category ID (text), or null
 * when the user cancelled. `onlyTab` keeps the list to one tab.
 */
export async function askPlace({
  title, text, button, preferred, onlyTab, extra = () => '', read = () => ({}),
}) {
  const choices = destinations(undefined, onlyTab);
  if (!choices.length) throw new Error('Create a category with a configured currency.');
  const start = String(preferred ?? '');
  const outcome = await formDialog({
    title,
    values: { dest: choices.some(([id]) => id === start) ? start : choices[0][0] },
    body: (v) => `<p>${esc(text)}</p>` + selectInput('dest', 'Tab / category', choices, v.dest) + extra(v),
    buttons: [{ id: 'cancel', label: 'Cancel' }, { id: 'place', label: button, class: 'primary' }],
    submit: 'place',
    read: (dialog, v) => ({ ...v, ...read(dialog), dest: valueOf(dialog, 'dest') }),
    apply: (v) => v,
  });
  return outcome ? outcome.values : null;
}

/** "Tab / category" of a category ID, as the destinations name it. */
export const placeName = (categoryId) => destinations().find(([id]) => id === String(categoryId))?.[1] ?? `Category ${categoryId}`;

// ------------------------------------------------------------ tabs

/** Edits the tab with that key, or creates one when no key is given. */
export async function editRubricDialog(key) {
  if (!(await leaveGuard())) return;
  const existing = key !== undefined && key !== null && key !== '';
  const tab = existing ? tabByKey(key) : undefined;
  if (existing && !tab) throw new Error('The tab no longer exists.');
  const values = {
    name: tab ? tab.name : '',
    payment: paymentKeyFor(tab || currentTab()),
    first: 'Special',
  };
  const body = (v) => textInput('name', 'Tab name (max. 15 characters)', v.name, ' maxlength="15" placeholder="Ex: Special, VIP, Events"')
    + (tab
      ? textInput('root', 'Category ID', tab.root, ' disabled')
      : textInput('first', 'First category (optional)', v.first, ' maxlength="15"'))
    + selectInput('payment', 'Purchase currency', [['', CHOOSE_CURRENCY], ...paymentOptions()], v.payment)
    + hint('The tab name is a display label only. Several tabs may share the same payment profile. This does not create a new currency on the server.')
    + hint(tab
      ? 'Changing the profile updates the currency of all offers in this tab. Numeric prices remain unchanged.'
      : 'An unused ID is assigned automatically. Existing tabs are not renumbered.');
  const outcome = await formDialog({
    title: tab ? 'Edit main tab' : 'New main tab',
    values,
    body,
    buttons: [
      { id: 'cancel', label: 'Cancel' },
      ...(tab ? [{ id: 'delete', label: 'Delete tab', class: 'quiet danger' }] : []),
      { id: 'save', label: tab ? 'Save tab' : 'Create tab', class: 'primary' },
    ],
    submit: 'save',
    read: (dialog, v) => ({
      name: valueOf(dialog, 'name'),
      payment: valueOf(dialog, 'payment'),
      first: tab ? v.first : valueOf(dialog, 'first'),
    }),
    apply: (v) => {
      const name = categoryName(v.name);
      const profile = v.payment ? paymentByKey(v.payment) : undefined;
      if ((!tab || v.payment) && !profile) throw new Error('Select the tab\u2019s currency.');
      if (tab) {
        commit(`Edit tab: ${name}`, (p) => {
          renameRubric(p, tab.key, name);
          if (profile) assignRubricPayment(p, tab.key, clone(profile));
        });
        selectPlace(tab.key, categoryFilter());
        return tab.key;
      }
      const created = commit(`New tab: ${name}`, (p) => addRubric(p, name, clone(profile), { initialCategory: v.first.trim() }));
      const first = orderedCategories(project(), created.root)[0];
      selectPlace(created.key, first ? idOf(first) : '');
      return created.key;
    },
  });
  if (!outcome) return;
  if (outcome.choice === 'delete') {
    await deleteRubricDialog(tab.key);
    return;
  }
  toast(tab ? 'Tab updated.' : 'Main tab created.');
}

/** Deletes an empty tab after a dry run on a copy and a confirmation. */
export async function deleteRubricDialog(key) {
  if (!(await leaveGuard())) return;
  const tab = tabByKey(key);
  if (!tab) return;
  deleteRubric(workingProject(project()), key); // refuses the last tab, or one that holds offers, before any question
  const count = orderedCategories(project(), tab.root).length;
  const question = `Remove tab \u201c${tab.name}\u201d and its ${count} empty categories? No products will be deleted. You can undo this change.`;
  if (!(await confirm('Delete tab', question, 'Delete tab'))) return;
  commit(`Delete tab: ${tab.name}`, (p) => deleteRubric(p, key));
  toast('Empty tab removed.');
}

// ------------------------------------------------------------ categories

const tabLabel = (tab) => `${tab.name} \u2014 ${hasPaymentProfile(tab) ? tab.label : 'currency not configured'}`;

/** Edits a category (by internal row id), or creates one in the given tab; resolves with the changed row. */
export async function editSubcategoryDialog(rowId, tabKey) {
  if (!(await leaveGuard())) return undefined;
  const existing = rowId !== undefined && rowId !== null && rowId !== '';
  const row = existing ? categoryRow(rowId) : undefined;
  if (existing && !row) throw new Error('The category no longer exists.');
  const startTab = row ? tabOfRow(row) : (tabByKey(tabKey) || currentTab());
  const values = { name: row ? nameOf(row) : '', tab: startTab?.key ?? '' };
  const tabs = orderedRubrics(project());
  const body = (v) => textInput('name', 'Category name (max. 15 characters)', v.name, ' maxlength="15" placeholder="Ex: Pets, Wings, Jewels, Tickets"')
    + selectInput('tab', 'Parent tab', tabs.map((t) => [t.key, tabLabel(t)]), v.tab)
    + (row
      ? `<div class="code-strip mono">ID ${esc(row.c[CATEGORY_COL.ID])} \u00b7 ${categoryCount(project(), idOf(row))} offers</div>`
        + hint('Moving to another tab preserves IDs and products. Offer currency is updated to match the destination tab; numeric prices are not converted.')
      : hint('The new category is selected automatically. Items added from the catalog will go into that list.'));
  const outcome = await formDialog({
    title: row ? 'Edit category' : 'New category',
    values,
    body,
    buttons: [
      { id: 'cancel', label: 'Cancel' },
      ...(row ? [{ id: 'delete', label: 'Delete category', class: 'quiet danger' }] : []),
      { id: 'save', label: row ? 'Save category' : 'Create category', class: 'primary' },
    ],
    submit: 'save',
    read: (dialog) => ({ name: valueOf(dialog, 'name'), tab: valueOf(dialog, 'tab') }),
    apply: (v) => {
      const name = categoryName(v.name);
      const changed = commit(`${row ? 'Edit category: ' : 'New category: '}${name}`, (p) => {
        if (!row) return addCategory(p, name, v.tab);
        renameCategory(p, row.id, name);
        return moveCategoryToRubric(p, row.id, v.tab);
      });
      selectPlace(v.tab, idOf(changed));
      return changed;
    },
  });
  if (!outcome) return undefined;
  if (outcome.choice === 'delete') {
    await deleteSubcategoryDialog(row.id);
    return undefined;
  }
  toast(row ? 'Category updated.' : 'Category created and selected.');
  return outcome.result;
}

/** Deletes a category; one that holds offers moves them to another category first. */
export async function deleteSubcategoryDialog(rowId) {
  if (!(await leaveGuard())) return;
  const row = categoryRow(rowId);
  if (!row) return;
  const name = nameOf(row);
  const count = categoryCount(project(), idOf(row));
  if (count === 0) {
    const question = `Remove empty category \u201c${name}\u201d? You can undo this change.`;
    if (!(await confirm('Delete category', question, 'Delete'))) return;
    commit(`Delete category: ${name}`, (p) => deleteCategory(p, row.id));
    toast('Empty category removed.');
    return;
  }
  const choices = destinations(row);
  if (!choices.length) throw new Error('The category contains offers. Create another category to move them to first.');
  const outcome = await formDialog({
    title: 'Move offers before deleting',
    values: { dest: choices[0][0] },
    body: (v) => `<p>\u201e${esc(name)}\u201d contains <b>${count} offers</b>. Items and variants will not be deleted. Choose a destination:</p>`
      + selectInput('dest', 'Destination category', choices, v.dest)
      + hint('The destination currency will be used. Numeric prices remain unchanged. ID conflicts block the move without overwriting anything.'),
    buttons: [
      { id: 'cancel', label: 'Cancel' },
      { id: 'move', label: 'Move offers and delete category', class: 'primary' },
    ],
    submit: 'move',
    read: (dialog) => ({ dest: valueOf(dialog, 'dest') }),
    apply: (v) => {
      commit(`Delete category and move offers: ${name}`, (p) => deleteCategory(p, row.id, { moveTo: v.dest }));
      showCategory(v.dest);
    },
  });
  if (outcome) toast('Offers moved. Category removed.');
}

/** Copies a category into the same tab, optionally with copies of its offers. */
export async function duplicateSubcategoryDialog(rowId) {
  if (!(await leaveGuard())) return;
  const row = categoryRow(rowId);
  if (!row) return;
  const name = nameOf(row);
  const count = categoryCount(project(), idOf(row));
  const outcome = await formDialog({
    title: 'Duplicate category',
    values: { copyOffers: count > 0 },
    body: (v) => `<p>Create a copy of \u201c${esc(name)}\u201d in the same tab.</p>`
      + `<label class="check-row"><input type="checkbox" name="copyOffers"${v.copyOffers ? ' checked' : ''}${count ? '' : ' disabled'}> `
      + `Also copy the ${count} offers, including their options and variants.</label>`
      + hint('The copy uses new IDs. Later edits do not affect the original products.'),
    buttons: [
      { id: 'cancel', label: 'Cancel' },
      { id: 'duplicate', label: 'Duplicate category', class: 'primary' },
    ],
    submit: 'duplicate',
    read: (dialog) => ({ copyOffers: Boolean(dialog.querySelector('[name="copyOffers"]')?.checked) }),
    apply: (v) => v,
  });
  if (!outcome) return;
  const copy = commit(`Duplicate category: ${name}`, (p) => duplicateCategory(p, row.id, { copyOffers: outcome.values.copyOffers }));
  showCategory(idOf(copy));
  toast('Category duplicated.');
}

/** Moves the ticked offers to a category of a tab with a payment profile. */
export async function batchMoveCategory() {
  if (!(await leaveGuard())) return;
  if (!ticks().size) return;
  const choices = destinations();
  if (!choices.length) throw new Error('Create a category with a configured currency.');
  const preferred = String(categoryDefault() ?? '');
  const ids = [...ticks()];
  const outcome = await formDialog({
    title: 'Move selected offers',
    values: { dest: choices.some(([id]) => id === preferred) ? preferred : choices[0][0] },
    body: (v) => `<p>Move ${ids.length} offers, including their options and variants.</p>`
      + selectInput('dest', 'Destination category', choices, v.dest)
      + hint('Currency is updated to match the destination tab; numeric prices remain unchanged.'),
    buttons: [
      { id: 'cancel', label: 'Cancel' },
      { id: 'move', label: 'Move offers', class: 'primary' },
    ],
    submit: 'move',
    read: (dialog) => ({ dest: valueOf(dialog, 'dest') }),
    apply: (v) => {
      commit('Move offers to category', (p) => moveOffersToCategory(p, ids, v.dest));
      showCategory(v.dest);
    },
  });
  if (outcome) toast('Selected offers moved.');
}
