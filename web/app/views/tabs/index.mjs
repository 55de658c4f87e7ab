// The Tabs & categories view: one card per main tab with its categories, the
// display order arrows, and the dialogs of tab and category management.
import {
  CATEGORY_COL, hasPaymentProfile, orderedCategories, orderedRubrics, readNumber,
} from '../../../core.mjs';
import { project } from '../../session/project.mjs';
import { tabCount, categoryCount } from '../../session/offerindex.mjs';
import {
  esc, fmt, icon, btn, head,
} from '../../kit/markup.mjs';
import { registerView, navigate } from '../../registry.mjs';

const plural = (n, one, many) => `${fmt(n)} ${n === 1 ? one : many}`;

/** The move, edit and delete buttons of a tab card. */
export function rubricTools(tab, index, count) {
  const key = { 'data-key': tab.key };
  return '<div class="category-tools">'
    + btn('←', 'rubric-order', 'quiet mini', { ...key, 'data-step': -1, title: 'Move tab left', 'aria-label': `Move tab ${tab.name} left`, disabled: index === 0 })
    + btn('→', 'rubric-order', 'quiet mini', { ...key, 'data-step': 1, title: 'Move tab right', 'aria-label': `Move tab ${tab.name} right`, disabled: index === count - 1 })
    + btn('Edit', 'rubric-edit', 'quiet mini', { ...key, 'aria-label': `Edit tab ${tab.name}` })
    + btn(icon('trash', 15), 'rubric-delete', 'quiet mini danger', { ...key, title: 'Delete tab', 'aria-label': `Delete tab ${tab.name}` })
    + '</div>';
}

function categoryLine(tab, row, index, count) {
  const id = readNumber(row.c[CATEGORY_COL.ID]);
  const name = row.c[CATEGORY_COL.NAME];
  const ref = { 'data-id': row.id };
  return '<div class="manager-category">'
    + `<button type="button" class="category-link row" data-action="category-open" data-category="${id}" data-key="${esc(tab.key)}">`
    + `<span class="category-position">${index + 1}</span>`
    + `<span><b>${esc(name)}</b><br><small class="muted">ID ${esc(row.c[CATEGORY_COL.ID])} · ${fmt(categoryCount(project(), id))} offers</small></span></button>`
    + '<div class="category-tools">'
    + btn('↑', 'category-order', 'quiet mini', { ...ref, 'data-step': -1, 'aria-label': `Move ${name} up`, disabled: index === 0 })
    + btn('↓', 'category-order', 'quiet mini', { ...ref, 'data-step': 1, 'aria-label': `Move ${name} down`, disabled: index === count - 1 })
    + btn('Edit', 'category-edit', 'quiet mini', { ...ref, 'aria-label': `Edit category ${name}` })
    + btn(icon('copy', 15), 'category-copy', 'quiet mini', { ...ref, title: 'Duplicate category', 'aria-label': `Duplicate category ${name}` })
    + btn(icon('trash', 15), 'category-delete', 'quiet mini danger', { ...ref, title: 'Delete category', 'aria-label': `Delete category ${name}` })
    + '</div></div>';
}

function tabCard(tab, index, count) {
  const p = project();
  const rows = orderedCategories(p, tab.root);
  const offers = tabCount(p, tab.key);
  const lines = rows.length
    ? rows.map((row, i) => categoryLine(tab, row, i, rows.length)).join('')
    : '<p class="hint manager-empty">This tab has no categories yet.</p>';
  return '<section class="panel rubric-card">'
    + '<div class="panel-head"><div>'
    + `<div class="eyebrow">TAB ${index + 1} · ID ${esc(tab.root)}</div><h2>${esc(tab.name)}</h2>`
    + `<p class="hint">${plural(rows.length, 'category', 'categories')} · ${plural(offers, 'offer', 'offers')} · `
    + `${esc(hasPaymentProfile(tab) ? tab.label : 'Currency not configured')}</p></div>`
    + rubricTools(tab, index, count)
    + '</div>'
    + `<div class="category-list">${lines}</div>`
    + '<div class="panel-body row spread">'
    + btn(`${icon('plus', 15)} New category`, 'category-add', 'secondary mini', { 'data-key': tab.key })
    + btn(`Open in shop ${icon('arrow', 15)}`, 'rubric-open', 'quiet mini', { 'data-key': tab.key })
    + '</div></section>';
}

export function renderCategories() {
  const tabs = orderedRubrics(project());
  return head('SHOP STRUCTURE', 'Tabs & categories',
    'Main tabs, separate categories and their shop display order. Applied changes are saved automatically.',
    btn(`${icon('plus', 16)} Main tab`, 'rubric-add', 'primary'))
    + '<div class="banner"><b>The tab and its currency are separate settings.</b> A tab named \u201cSpecial\u201d may use WCoin C or Goblin Points. '
    + 'Select the correct profile; renaming does not change the currency. Use the arrows to change the order without renumbering IDs.</div>'
    + `<div class="rubric-manager">${tabs.map((tab, i) => tabCard(tab, i, tabs.length)).join('')}</div>`
    + '<p class="hint closing-hint">New tabs are preserved in .mvkramo and IBSCategory.txt. The in-game tab limit and visible title length depend on your client. '
    + 'Test their display before publishing.</p>';
}

/** Shows the Tabs & categories view. */
export const categoriesDialog = () => navigate('categories');

registerView({
  key: 'categories',
  title: 'Tabs / categories',
  icon: 'catalog',
  render: renderCategories,
  actions: { categories: categoriesDialog },
  openers: { categories: categoriesDialog },
});
