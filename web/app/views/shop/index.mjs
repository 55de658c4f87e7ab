// The Shop view: the offers of one main tab as a paged, filterable list
// beside the inspector, with the tab bar above and the category rail at the
// left. The default view.
import { readNumber, PACKAGE_COL } from '../../../core.mjs';
import { state } from '../../session/state.mjs';
import { hasDirtyGuard } from '../../session/history.mjs';
import { packagesById } from '../../session/selectors.mjs';
import { offerIndex } from '../../session/offerindex.mjs';
import { currentErrorCount } from '../../session/checks.mjs';
import {
  esc, fmt, icon, btn, head,
} from '../../kit/markup.mjs';
import {
  registerView, render, renderPreservingInput, navigate,
} from '../../registry.mjs';
import { selectCategory } from '../../structure/index.mjs';
import { renderRubricBar } from './tabbar.mjs';
import { renderSubcategoryRail } from './rail.mjs';
import { renderOffers } from './list.mjs';
import { renderInspector, afterInspectorRender, inspectorHandlers } from './inspector/index.mjs';
import { addItem } from './additem.mjs';
import './bulk.mjs';

function stats() {
  const p = state.p;
  const errors = currentErrorCount();
  const check = errors
    ? `${fmt(errors)} ${errors === 1 ? 'error' : 'errors'}`
    : '<span class="accent">Ready</span>';
  const tiles = [
    ['store', 'SHOP OFFERS', fmt(p.packages.length)],
    ['coin', 'PRODUCTS & VARIANTS', fmt(p.products.length)],
    ['box', 'CATALOG ITEMS', fmt(state.catalog?.items?.length ?? 0)],
    ['check', 'STRUCTURE CHECK', check],
  ];
  return `<div class="stats">${tiles.map(([name, label, value]) => `<div class="stat"><div class="stat-symbol">${icon(name, 20)}</div>`
    + `<div><div class="stat-label">${esc(label)}</div><div class="stat-value">${value}</div></div></div>`).join('')}</div>`;
}

export function renderStore() {
  return head('SHOP EDITOR', state.p.name, 'Select a tab and category, then configure offers for the client and server.',
    btn(`${icon('plus', 16)} Category`, 'category-add') + btn(`${icon('plus', 16)} Add product`, 'catalog-add', 'primary'))
    + stats()
    + renderRubricBar()
    + '<div class="shop-layout">'
    + `<section class="panel list-panel" aria-labelledby="offers-title"><h2 id="offers-title" class="visually-hidden">Offers</h2>${renderSubcategoryRail()}${renderOffers()}</section>`
    + renderInspector()
    + '</div>';
}

/**
 * Selects an offer: its first component, its tab, its category (so the list
 * narrows to it) and the first page, in the Shop view. Guarded.
 */
export function chooseOffer(packageId) {
  if (!hasDirtyGuard()) return;
  const pkg = packagesById(state.p).get(packageId);
  if (!pkg) return;
  const index = offerIndex(state.p);
  state.packageId = pkg.id;
  state.productId = index.components(pkg)[0]?.id ?? '';
  const tabKey = index.tabKeys[state.p.packages.indexOf(pkg)];
  if (tabKey !== undefined) state.curKey = tabKey;
  state.catFilter = String(readNumber(pkg.s[PACKAGE_COL.CATEGORY]));
  state.storePage = 0;
  state.view = 'store';
  render();
}

function toggleTick(event, box) {
  const id = box.dataset.batch;
  if (box.checked) state.batch.add(id); else state.batch.delete(id);
  render();
}

registerView({
  key: 'store',
  title: 'Shop',
  icon: 'store',
  render: renderStore,
  afterRender: afterInspectorRender,
  state: { search: '' },
  actions: {
    ...inspectorHandlers.actions,
    'select-offer': (event, el) => chooseOffer(el.dataset.id),
    'store-prev': () => { state.storePage = Math.max(0, state.storePage - 1); render(); },
    'store-next': () => { state.storePage += 1; render(); },
    'batch-clear': () => { state.batch = new Set(); render(); },
    'catalog-add': () => { state.pendingMember = null; navigate('catalog'); },
    'cancel-member': () => { state.pendingMember = null; navigate('store'); },
    'add-item': (event, el) => addItem(el.dataset.code),
  },
  inputs: {
    ...inspectorHandlers.inputs,
    'store-search': (event, input) => {
      state.search = input.value;
      state.storePage = 0;
      renderPreservingInput(input.id);
    },
  },
  changes: {
    ...inspectorHandlers.changes,
    'store-category': (event, select) => selectCategory(select.value),
    'batch-tick': toggleTick,
  },
  forms: inspectorHandlers.forms,
  openers: { offer: chooseOffer },
});
