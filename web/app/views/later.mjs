// Views and tools that arrive in a later version. Until then their navigation
// entries lead to a page that says so and shows what the project holds, and
// their element actions answer with a notice.
import { state } from '../session/state.mjs';
import { head, btn, icon, esc, fmt } from '../kit/markup.mjs';
import { toast } from '../kit/dialogs.mjs';
import { registerView, registerTools, hasAction } from '../registry.mjs';

const LATER = 'This view arrives in the next version of Kramo Studio.';

function stats(p) {
  const tabs = p.categories.filter((row) => row.c[6] === '1').length;
  const tiles = [
    ['store', fmt(p.packages.length), 'Offers'],
    ['coin', fmt(p.currencies.length), 'Main tabs'],
    ['catalog', fmt(p.categories.length - tabs), 'Categories'],
    ['box', fmt(p.products.length), 'Products'],
  ];
  return `<div class="stats">${tiles.map(([name, value, label]) => `<div class="stat"><div class="stat-symbol">${icon(name, 20)}</div>`
    + `<div><div class="stat-value">${esc(value)}</div><div class="stat-label">${esc(label)}</div></div></div>`).join('')}</div>`;
}

function placeholder(eyebrow, title, text, mark) {
  return () => head(eyebrow, title, esc(text))
    + stats(state.p)
    + `<div class="panel"><div class="empty"><div class="empty-mark">${icon(mark, 28)}</div>`
    + `<h3>${esc(LATER)}</h3><p class="muted">Imported rows are kept exactly as read. Review them under Validation and Export files.</p>`
    + `<div class="row">${btn('Validation', 'nav-check')}${btn('Export files', 'nav', 'secondary', { 'data-view': 'files' })}</div></div></div>`;
}

/** Registers a view that arrives in a later version. */
export function laterView(key, title, iconName, eyebrow, heading, text) {
  registerView({ key, title, icon: iconName, render: placeholder(eyebrow, heading, text, iconName) });
}

/** Element actions that belong to views and tools of a later version. */
const LATER_ACTIONS = [
  'currency', 'rubric-add', 'rubric-edit', 'rubric-delete', 'rubric-order', 'rubric-open',
  'category-add', 'category-edit', 'category-delete', 'category-copy', 'category-order',
  'category-select', 'category-open', 'batch-category', 'currencies', 'batch-prices', 'batch-bundle',
  'select-offer', 'add-item', 'catalog-import', 'catalog-folder', 'catalog-files', 'catalog-add', 'cancel-member',
  'store-prev', 'store-next', 'catalog-prev', 'catalog-next', 'batch-clear',
];

function notAvailableYet() {
  toast(LATER, 'warning');
}

/** After every view has registered: the actions nobody answers yet say so. */
export function answerLaterActions() {
  const missing = LATER_ACTIONS.filter((name) => !hasAction(name));
  registerTools({ actions: Object.fromEntries(missing.map((name) => [name, notAvailableYet])) });
}
