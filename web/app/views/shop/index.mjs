// The Shop view: the offers of one main tab as a paged, filterable list
// beside the inspector, with the tab bar above and the category rail at the
// left. The default view. Its parts are regions drawn on their own, each
// when what it shows has changed: a page step draws the list, choosing an
// offer the inspector.
import { project } from '../../session/project.mjs';
import { activeCatalog } from '../../session/catalog.mjs';
import { currentErrorCount, errorEntities, onlyEmptyShop } from '../../session/checks.mjs';
import {
  categoryFilter, currentTabKey, selectedOfferId, selectOffer, setBundleTarget, setTick, setTickMany, setTicks, ticks,
} from '../../session/selection.mjs';
import {
  esc, fmt, icon, btn, head,
} from '../../kit/markup.mjs';
import {
  leaveGuard, navigate, region, registerView, render, renderPreservingInput, showView,
} from '../../registry.mjs';
import { selectCategory } from '../../structure/index.mjs';
import { renderRubricBar } from './tabbar.mjs';
import { markChosenCategory, renderSubcategoryRail } from './rail.mjs';
import {
  markChosenOffer, pageIds, renderBatchBar, renderFilterBar, renderOfferPage, shownOffers, shownPage,
} from './list.mjs';
import { tickRange } from './ticking.mjs';
import { requestedPage, searchText, setPage, setSearch } from './filters.mjs';
import { inspectorHandlers, inspectorRegion } from './inspector/index.mjs';
import { addItem } from './additem.mjs';
import './bulk.mjs';

function stats() {
  const p = project();
  const errors = currentErrorCount();
  let check = errors ? `${fmt(errors)} ${errors === 1 ? 'error' : 'errors'}` : '<span class="accent">Ready</span>';
  if (onlyEmptyShop()) check = 'Empty shop';
  const tiles = [
    ['store', 'SHOP OFFERS', fmt(p.packages.length)],
    ['coin', 'PRODUCTS & VARIANTS', fmt(p.products.length)],
    ['box', 'CATALOG ITEMS', fmt(activeCatalog()?.items?.length ?? 0)],
    ['check', 'STRUCTURE CHECK', check],
  ];
  return `<div class="stats">${tiles.map(([name, label, value]) => `<div class="stat"><div class="stat-symbol">${icon(name, 20)}</div>`
    + `<div><div class="stat-label">${esc(label)}</div><div class="stat-value">${value}</div></div></div>`).join('')}</div>`;
}

/** The view's frame: head and figures, with a container for each region. */
export function renderStore() {
  return head('SHOP EDITOR', project().name, 'Select a tab and category, then configure offers for the client and server.',
    btn(`${icon('plus', 16)} Category`, 'category-add') + btn(`${icon('plus', 16)} Add product`, 'catalog-add', 'primary'))
    + stats()
    + region('shop-tabs')
    + '<div class="shop-layout">'
    + '<section class="panel list-panel" aria-labelledby="offers-title"><h2 id="offers-title" class="visually-hidden">Offers</h2>'
    + region('shop-rail')
    + `<div class="offers-area">${region('shop-filters')}${region('shop-batch')}${region('shop-list')}</div>`
    + '</section>'
    + region('shop-inspector')
    + '</div>';
}

/**
 * Shows an offer: its first component (or the product given), its tab, its
 * category (so the list narrows to it) and the first page, in the Shop view.
 * Guarded.
 */
export async function chooseOffer(packageId, productId) {
  if (!(await leaveGuard())) return;
  selectOffer(packageId, productId, { place: true });
  showView('store');
}

// The offer last ticked or unticked: where a Shift range starts.
let tickAnchor = null;

/** A tick box of a card: ticks or unticks its offer; with Shift, every offer from the last one ticked. */
function toggleTick(event, box, { shiftKey } = {}) {
  const id = box.dataset.batch;
  if (shiftKey && tickAnchor) {
    setTickMany(tickRange(shownOffers().map((pkg) => pkg.id), tickAnchor, id), box.checked);
  } else {
    setTick(id, box.checked);
  }
  tickAnchor = id;
}

/** The previous (-1) or next (1) page of the list. */
function turnPage(step) {
  return () => {
    setPage(shownPage().page + step);
    render();
  };
}

registerView({
  key: 'store',
  title: 'Shop',
  icon: 'store',
  render: renderStore,
  regions: {
    'shop-tabs': { render: renderRubricBar, deps: () => [project(), currentTabKey()] },
    'shop-rail': { render: renderSubcategoryRail, deps: () => [project(), currentTabKey()] },
    'shop-filters': { render: renderFilterBar, deps: () => [project(), currentTabKey(), categoryFilter(), searchText()] },
    'shop-batch': { render: renderBatchBar, deps: () => [ticks()] },
    'shop-list': {
      render: renderOfferPage,
      deps: () => [project(), activeCatalog(), errorEntities(), currentTabKey(), categoryFilter(), searchText(),
        requestedPage(), ticks()],
    },
    'shop-inspector': inspectorRegion,
  },
  afterRender: () => {
    markChosenCategory(categoryFilter());
    markChosenOffer(selectedOfferId());
  },
  actions: {
    ...inspectorHandlers.actions,
    'select-offer': (event, el) => chooseOffer(el.dataset.id),
    'store-prev': turnPage(-1),
    'store-next': turnPage(1),
    'batch-clear': () => setTicks([]),
    'batch-page': () => setTickMany(pageIds(), true),
    'catalog-add': () => {
      setBundleTarget(null);
      navigate('catalog');
    },
    'cancel-member': () => {
      setBundleTarget(null);
      navigate('store');
    },
    'add-item': (event, el) => addItem(el.dataset.code),
  },
  inputs: {
    ...inspectorHandlers.inputs,
    'store-search': (event, input) => {
      setSearch(input.value);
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
