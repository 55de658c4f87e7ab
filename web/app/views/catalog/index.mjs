// The Item catalog view: the working catalog's items as a searchable,
// filterable, paged grid of cards, each adding its item to the shop as a new
// offer, or to the bundle that waits for a component.
import { CLASS_CODES, IBS_PACKAGE_COL } from '../../../core.mjs';
import { project } from '../../session/project.mjs';
import { activeCatalog, itemsByCode } from '../../session/catalog.mjs';
import { packagesById } from '../../session/selectors.mjs';
import { bundleTarget } from '../../session/selection.mjs';
import { pageOf } from '../../kit/pager.mjs';
import { thumb } from '../../kit/thumb.mjs';
import {
  esc, fmt, icon, btn, head, selectOptions,
} from '../../kit/markup.mjs';
import {
  currentViewKey, registerView, render, renderPreservingInput,
} from '../../registry.mjs';
import {
  PAGE_SIZE, catalogItems, footerText, listItems, sectionIndex,
} from './items.mjs';

// What the grid shows: this view's own filters and page.
const shown = {
  search: '', section: '', klass: '', page: 0,
};
const filters = () => ({ search: shown.search, section: shown.section, klass: shown.klass });

/** The page on screen: the one asked for, kept within the pages that exist. */
const currentPage = () => pageOf(listItems(activeCatalog(), filters()).length, shown.page, PAGE_SIZE);

/** The number of the page on screen, from 0. */
export const shownCatalogPage = () => currentPage().page;

function pendingBanner() {
  if (!bundleTarget()) return '';
  const pkg = packagesById(project()).get(bundleTarget());
  const name = pkg ? pkg.c[IBS_PACKAGE_COL.NAME] : '';
  return '<div class="banner pending-banner" role="status">'
    + `<span>Adding a component to bundle <b>${esc(name)}</b>. </span>`
    + btn('Cancel', 'cancel-member', 'quiet mini')
    + '</div>';
}

function toolbar(catalog) {
  const sections = Array.isArray(catalog?.sections) ? catalog.sections : [];
  const sectionRows = [['', 'All sections'], ...sections.map((s) => [String(s.id), `${s.id} · ${s.name}`])];
  const classRows = [['', 'All classes'], ...CLASS_CODES.map((code) => [code, code])];
  return '<div class="catalog-toolbar" role="search">'
    + `<label class="searchbox">${icon('search', 16)}<input id="catalog-search" type="search" autocomplete="off"`
    + ` placeholder="Name, item code or section:index…" aria-label="Search items" value="${esc(shown.search)}"></label>`
    + `<select id="catalog-section" aria-label="Item section">${selectOptions(sectionRows, shown.section)}</select>`
    + `<select id="catalog-class" aria-label="Class">${selectOptions(classRows, shown.klass)}</select>`
    + '</div>';
}

function card(item, adding) {
  const name = String(item.name ?? '');
  const label = adding ? 'Add to bundle' : 'Add to shop';
  // The id lets a new render move an item's card instead of rewriting a card
  // in place: a search that keeps an item keeps its card and loaded picture.
  return `<article class="catalog-card" id="catalog-item-${esc(item.code)}">`
    + `<span class="catalog-code mono" title="Item section ${esc(item.section)}, index ${esc(item.index)}">${esc(sectionIndex(item))}</span>`
    + thumb(itemsByCode(), item.code, 'catalog-image')
    + '<div class="catalog-card-body">'
    + `<h2 class="catalog-name" title="${esc(name)}">${esc(name)}</h2>`
    + `<p class="catalog-item mono">Item ${esc(item.code)}</p>`
    + `<button type="button" class="button secondary wide" data-action="add-item" data-code="${esc(item.code)}"`
    + ` aria-label="${esc(`${label}: ${name}`)}">${icon('plus', 15)} ${label}</button>`
    + '</div></article>';
}

// A search keystroke draws the cards of the first screen at once and the
// rest of the page as soon as the page is idle: laying out and painting sixty
// new cards takes longer than a frame, and the ones below the fold are not
// seen yet.
// `cardLimit` is how many cards of the page the next drawing shows;
// `pageCut` tells that the last drawing left some of the page's cards out.
let cardLimit = PAGE_SIZE;
let pageCut = false;

/** How many cards fill the work area from the top of the grid down, with one row to spare; a whole page when that cannot be told. */
function firstScreen() {
  const grid = document.querySelector('#main .catalog-grid');
  const first = grid?.firstElementChild;
  if (!first) return PAGE_SIZE;
  // Layout is clean here but for the search box, so these reads are cheap.
  const top = first.offsetTop;
  let columns = 1;
  while (columns < grid.children.length && grid.children[columns].offsetTop === top) columns += 1;
  const row = Math.max(1, first.offsetHeight);
  const visible = document.getElementById('main').getBoundingClientRect().bottom - grid.getBoundingClientRect().top;
  return Math.min(PAGE_SIZE, columns * (Math.ceil(Math.max(0, visible) / row) + 1));
}

let fillQueued = false;
function fillPageLater() {
  if (fillQueued) return;
  fillQueued = true;
  // When the page is idle after the first screen has been painted (or a
  // tenth of a second on, while the user keeps typing).
  requestIdleCallback(() => {
    fillQueued = false;
    if (currentViewKey() === 'catalog' && pageCut) render();
  }, { timeout: 100 });
}

export function renderCatalog() {
  const catalog = activeCatalog();
  const list = listItems(catalog, filters());
  const page = pageOf(list.length, shown.page, PAGE_SIZE);
  const adding = Boolean(bundleTarget());
  const last = Math.min(page.end, page.start + cardLimit);
  pageCut = last < page.end;
  const cards = list.slice(page.start, last).map((item) => card(item, adding)).join('');
  return head('ITEM LIBRARY', 'Your visual item catalog.',
    `${fmt(catalogItems(catalog).length)} items • ${project()?.catalogOverride
      ? 'Items and option rules read from your server\u2019s item files.'
      : 'The built-in catalog of seasons 20 and 21. Import your server\u2019s item files to check offers against your own items.'}`,
    btn(`${icon('download', 16)} Import configuration`, 'catalog-import')
    + btn(`${icon('folder', 16)} Select Item folder`, 'catalog-folder', 'primary'))
    + pendingBanner()
    + toolbar(catalog)
    + (cards
      ? `<div class="catalog-grid">${cards}</div>`
      : `<div class="panel"><div class="empty"><div class="empty-mark">${icon('search', 28)}</div>`
        + '<h3>No items found</h3><p class="muted">Change your search or filters.</p></div></div>')
    + '<nav class="catalog-pagination" aria-label="Catalog pages">'
    + `<span>${esc(footerText(page, list.length))}</span>`
    + btn('‹ Previous', 'catalog-prev', 'secondary mini', { disabled: !page.hasPrev })
    + btn('Next ›', 'catalog-next', 'secondary mini', { disabled: !page.hasNext })
    + '</nav>';
}

const setFilter = (name) => (event, select) => {
  shown[name] = select.value;
  shown.page = 0;
  render();
};

const turnPage = (step) => () => {
  shown.page = Math.max(0, currentPage().page + step);
  render();
};

registerView({
  key: 'catalog',
  title: 'Item catalog',
  icon: 'catalog',
  render: renderCatalog,
  actions: {
    'catalog-prev': turnPage(-1),
    'catalog-next': turnPage(1),
  },
  inputs: {
    'catalog-search': (event, input) => {
      shown.search = input.value;
      shown.page = 0;
      cardLimit = firstScreen();
      try {
        renderPreservingInput(input.id);
      } finally {
        cardLimit = PAGE_SIZE;
      }
      fillPageLater();
    },
  },
  changes: {
    'catalog-section': setFilter('section'),
    'catalog-class': setFilter('klass'),
  },
});
