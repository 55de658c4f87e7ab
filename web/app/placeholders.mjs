// The Shop, Tabs / categories and Item catalog views arrive in a later version.
// Until then their navigation entries lead to a page that says so and shows
// what the project holds, and their element actions answer with a notice.
import { state, head, btn, icon, esc, fmt, toast } from '../app.mjs';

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

export const views = {
  store: { render: placeholder('SHOP', 'Offers of the open project', 'Offers, variants and bundles of every main tab.', 'store') },
  categories: { render: placeholder('TABS & CATEGORIES', 'Main tabs and categories', 'The tab bar of the in-game shop and the categories inside each tab.', 'catalog') },
  catalog: { render: placeholder('ITEM CATALOG', 'Items of the game', 'Browse the active catalog and add items as offers.', 'box') },
};

export const actions = {};

/** Element actions that belong to the views above and their tools. */
export const LATER_ACTIONS = [
  'currency', 'rubric-add', 'rubric-edit', 'rubric-delete', 'rubric-order', 'rubric-open',
  'category-add', 'category-edit', 'category-delete', 'category-copy', 'category-order',
  'category-select', 'category-open', 'batch-category', 'currencies', 'batch-prices', 'batch-bundle',
  'select-offer', 'add-item', 'duplicate', 'delete', 'add-variant', 'remove-variant', 'add-member',
  'remove-member', 'reset-options', 'quantity-helper', 'quantity-50', 'all-excellent', 'no-excellent',
  'duration', 'catalog-import', 'catalog-folder', 'catalog-files',
];

export function notAvailableYet() {
  toast(LATER, 'warning');
}
