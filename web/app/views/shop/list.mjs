// The offer list: filter bar, batch bar, caption, one card per offer of the
// page, footer, and the two empty states.
import {
  CATEGORY_COL, IBS_PACKAGE_COL, PACKAGE_COL, PRODUCT_COL,
  orderedCategories, readNumber,
} from '../../../core.mjs';
import { project } from '../../session/project.mjs';
import { itemsByCode } from '../../session/catalog.mjs';
import { categoryFilter, currentTab, ticks } from '../../session/selection.mjs';
import { offerIndex, variantCount } from '../../session/offerindex.mjs';
import { errorEntities } from '../../session/checks.mjs';
import { pageOf } from '../../kit/pager.mjs';
import { thumb } from '../../kit/thumb.mjs';
import {
  esc, fmt, icon, btn, longSelect,
} from '../../kit/markup.mjs';
import { PAGE_SIZE, listOffers, footerText } from './offers.mjs';
import { requestedPage, searchText } from './filters.mjs';

const pill = (cls, text) => `<span class="pill ${cls}">${esc(text)}</span>`;

/** A column text as a number with thousands separators; text that is no number stays as written. */
function amount(text) {
  const value = readNumber(text);
  return Number.isFinite(value) ? fmt(value) : String(text);
}

function filterBar(tab) {
  const rows = tab ? orderedCategories(project(), tab.root) : [];
  const options = [['', 'All categories'], ...rows.map((row) => [String(readNumber(row.c[CATEGORY_COL.ID])), row.c[CATEGORY_COL.NAME]])];
  return '<div class="filterbar">'
    + `<label class="searchbox">${icon('search', 16)}<input id="store-search" type="search" autocomplete="off"`
    + ` placeholder="Search by name, item code or ID…" aria-label="Search offers" value="${esc(searchText())}"></label>`
    + longSelect('store-category', options, categoryFilter(), { 'aria-label': 'Category' })
    + '</div>';
}

/**
 * The bar of the bulk tools: how many offers are ticked (always in view),
 * ticking the whole page, and the tools once something is ticked.
 */
export function renderBatchBar() {
  const ticked = ticks();
  const count = ticked.size;
  return `<div class="batchbar${count ? '' : ' idle'}" role="group" aria-label="Ticked offers">`
    + `<b role="status">${count ? `${fmt(count)} selected` : 'No offers ticked'}</b>`
    + btn('Tick all on this page', 'batch-page', 'quiet mini')
    + (count
      ? btn('Move', 'batch-category', 'quiet mini')
        + btn('Prices ± %', 'batch-prices', 'quiet mini')
        + btn('Create bundle', 'batch-bundle', 'quiet mini')
        + btn('Cancel', 'batch-clear', 'quiet mini')
      : '<span class="hint">Shift+click ticks a range</span>')
    + '</div>';
}

/** The ids of the offers on the page on screen. */
export function pageIds() {
  const page = shownPage();
  return shownOffers().slice(page.start, page.end).map((pkg) => pkg.id);
}

function offerCard(pkg, current, errors, ticked) {
  const p = project();
  const index = offerIndex(p);
  const components = index.components(pkg);
  const first = components[0];
  const name = pkg.c[IBS_PACKAGE_COL.NAME];
  const flagged = errors.has(pkg.id) || components.some((product) => errors.has(product.id));
  const category = index.rows.get(readNumber(pkg.s[PACKAGE_COL.CATEGORY]));
  // A search finds offers of other tabs too: their tab is named on the card.
  const tab = index.tabOfPackage.get(pkg) ?? current;
  const sub = [`<span class="mono">#${esc(pkg.s[PACKAGE_COL.MAIN])}</span>`,
    esc(category ? category.c[CATEGORY_COL.NAME] : 'Missing category')];
  if (tab !== current) sub.unshift(pill('gold', `Tab ${tab.name}`));
  if (components.length > 1) {
    sub.push(pill('blue', `Bundle ×${components.length}`));
  } else if (first) {
    sub.push(esc(`+${first.s[PRODUCT_COL.LEVEL]}`));
    if (readNumber(first.s[PRODUCT_COL.EXCELLENT]) !== 0) sub.push(pill('green', 'Excellent'));
    if (readNumber(first.s[PRODUCT_COL.DURATION]) !== 0) sub.push(pill('gold', 'Timed'));
    if (variantCount(p, first) > 1) sub.push(pill('blue', 'Variants'));
  }
  // The card of the chosen offer is marked after drawing (`markChosenOffer`),
  // so that choosing an offer does not draw the list again.
  return '<div class="offer">'
    + `<label class="offer-select"><input type="checkbox" data-change="batch-tick" data-batch="${esc(pkg.id)}"`
    + `${ticked.has(pkg.id) ? ' checked' : ''} aria-label="Select ${esc(name)}"></label>`
    + `<button type="button" class="offer-open" data-action="select-offer" data-id="${esc(pkg.id)}">`
    + thumb(itemsByCode(), first ? first.s[PRODUCT_COL.ITEM] : null)
    + '<span class="offer-info">'
    + `<span class="offer-title">${esc(name)}${flagged ? pill('red', 'Check') : ''}</span>`
    + `<span class="offer-sub">${sub.join(' · ')}</span></span>`
    + `<span class="offer-price">${esc(amount(pkg.s[PACKAGE_COL.PRICE]))}<small>${esc(tab?.label || tab?.name || '')}</small></span>`
    + '</button></div>';
}

function emptyList() {
  const any = project().packages.length > 0;
  const [title, text] = any
    ? ['No offers in this selection', 'Change the tab, category or search term.']
    : ['Build your own Kramo', 'Import all five shop files or add your first catalog item. Live game files are never changed directly.'];
  return `<div class="empty"><div class="empty-mark">${icon('store', 28)}</div><h3>${esc(title)}</h3>`
    + `<p class="muted">${esc(text)}</p><div class="row">${btn('Import Kramo', 'import')}${btn('Open catalog', 'catalog-add', 'primary')}</div></div>`;
}

/** The offers of the current tab, category and search, in project order. */
export const shownOffers = () => listOffers(project(), currentTab()?.key, categoryFilter(), searchText());

/** The page of the list on screen: the one asked for, kept within the pages that exist. */
export const shownPage = () => pageOf(shownOffers().length, requestedPage(), PAGE_SIZE);

/** The search box and the category filter of the current tab. */
export const renderFilterBar = () => filterBar(currentTab());

/** Caption, cards and footer of the offers on the page on screen. */
export function renderOfferPage() {
  const tab = currentTab();
  const list = shownOffers();
  const page = shownPage();
  const errors = errorEntities();
  const ticked = ticks();
  const cards = list.slice(page.start, page.end).map((pkg) => offerCard(pkg, tab, errors, ticked)).join('');
  const caption = searchText() && tab ? `MATCHES IN ${tab.name.toUpperCase()} FIRST, THEN IN OTHER TABS` : 'PRODUCT / CONFIGURATION';
  return `<div class="list-label"><span>${esc(caption)}</span><span>PRICE</span></div>`
    + (cards ? `<div class="offer-list">${cards}</div>` : emptyList())
    + `<div class="list-footer"><span>${esc(footerText(page, list.length))}</span><span class="row">`
    + btn('‹', 'store-prev', 'quiet mini', { disabled: !page.hasPrev, 'aria-label': 'Previous page' })
    + btn('›', 'store-next', 'quiet mini', { disabled: !page.hasNext, 'aria-label': 'Next page' })
    + '</span></div>';
}

/** Marks the card of the chosen offer (or none) in the page. */
export function markChosenOffer(offerId) {
  for (const card of document.querySelectorAll('#main .offer.selected')) {
    card.classList.remove('selected');
    card.querySelector('.offer-open')?.removeAttribute('aria-current');
  }
  if (!offerId) return;
  const button = document.querySelector(`#main .offer-open[data-id="${CSS.escape(offerId)}"]`);
  if (!button) return;
  button.setAttribute('aria-current', 'true');
  button.closest('.offer')?.classList.add('selected');
}
