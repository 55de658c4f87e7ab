// What the operator has chosen: the main tab and category on screen, the offer
// and the product of it shown in the inspector, the offers ticked for the
// bulk tools, and the bundle that the next catalog pick joins. This module is
// the only one that changes them; it announces every change, and keeps the
// choice fitting the project when the project changes.
import {
  CATEGORY_COL, PACKAGE_COL, PRODUCT_COL, getReferences, orderedCategories, orderedRubrics, readNumber,
} from '../../core.mjs';
import { onProjectChange, project } from './project.mjs';
import { packagesById, productsById } from './selectors.mjs';
import { offerIndex } from './offerindex.mjs';

const chosen = {
  tab: '',             // key of the main tab on screen
  category: '',        // category ID as text; empty for all categories of the tab
  offer: '',           // internal id of the offer in the inspector
  product: '',         // internal id of the product of that offer in the inspector
  ticks: new Set(),    // offers ticked for the bulk tools; replaced, never changed in place
  bundleTarget: null,  // offer that the next catalog pick joins as a component
};

export const currentTabKey = () => chosen.tab;
export const categoryFilter = () => chosen.category;
export const selectedOfferId = () => chosen.offer;
export const selectedProductId = () => chosen.product;
/** The ticked offers' ids; a new set after every change, so it can be compared by identity. */
export const ticks = () => chosen.ticks;
export const bundleTarget = () => chosen.bundleTarget;

const listeners = [];

/** `listener(what)` runs after every change; `what` names the parts: {place, offer, ticks, bundle}. */
export function onSelectionChange(listener) {
  listeners.push(listener);
}

function announce(what) {
  for (const listener of listeners) listener(what);
}

const categoryText = (id) => (id === undefined || id === null || id === '' ? '' : String(readNumber(id)));

/** The selected offer and its product as rows of the open project (undefined when none). */
export const selectedPackage = () => (chosen.offer ? packagesById(project()).get(chosen.offer) : undefined);
export const selectedProduct = () => (chosen.product ? productsById(project()).get(chosen.product) : undefined);

/** The tab profile on screen: the one whose key is current, else the first tab in display order. */
export function currentTab() {
  const p = project();
  if (!p) return undefined;
  return p.currencies.find((tab) => tab.key === chosen.tab) || orderedRubrics(p)[0];
}

/** The first component of an offer row, or undefined. */
const firstComponent = (pkg) => (pkg ? offerIndex(project()).components(pkg)[0] : undefined);

/**
 * Makes a tab (by key; the current one when not given) and a category (ID,
 * empty for all) current. What the old place held goes: the offer, its
 * product and the ticks.
 */
export function selectPlace(tabKey, categoryId) {
  if (tabKey !== undefined && tabKey !== null) chosen.tab = tabKey;
  chosen.category = categoryText(categoryId);
  chosen.offer = '';
  chosen.product = '';
  chosen.ticks = new Set();
  announce({ place: true, offer: true, ticks: true });
}

/**
 * Shows an offer (by internal id) in the inspector with one of its products
 * (by internal id; its first component when none is given). With `place`,
 * the offer's tab and category become current too.
 */
export function selectOffer(offerId, productId, { place = false } = {}) {
  const pkg = packagesById(project()).get(offerId);
  chosen.offer = pkg ? pkg.id : '';
  chosen.product = productId ?? firstComponent(pkg)?.id ?? '';
  const what = { offer: true };
  if (pkg && place) {
    const tab = offerIndex(project()).tabKeys[project().packages.indexOf(pkg)];
    if (tab !== undefined) chosen.tab = tab;
    chosen.category = categoryText(pkg.s[PACKAGE_COL.CATEGORY]);
    what.place = true;
  }
  announce(what);
}

/** Shows another product of the selected offer. */
export function selectProduct(productId) {
  chosen.product = productId ?? '';
  announce({ offer: true });
}

/** Ticks or unticks one offer. */
export function setTick(offerId, on) {
  const next = new Set(chosen.ticks);
  if (on) next.add(offerId); else next.delete(offerId);
  chosen.ticks = next;
  announce({ ticks: true });
}

/** Ticks or unticks several offers at once. */
export function setTickMany(offerIds, on) {
  const next = new Set(chosen.ticks);
  for (const id of offerIds) {
    if (on) next.add(id); else next.delete(id);
  }
  chosen.ticks = next;
  announce({ ticks: true });
}

/** Sets the ticked offers at once (an empty list unticks all). */
export function setTicks(offerIds) {
  chosen.ticks = new Set(offerIds);
  announce({ ticks: true });
}

/** The offer (by internal id) that the next catalog pick joins as a component, or null. */
export function setBundleTarget(offerId) {
  chosen.bundleTarget = offerId || null;
  announce({ bundle: true });
}

/**
 * Keeps the choice fitting a project: a tab that is gone gives way to the
 * first tab, a category that left the tab to all categories, an offer that
 * is gone to none, a product that is no part of the offer to its first
 * component, and ticks of offers that are gone go.
 */
function fit(p) {
  if (!p.currencies.some((tab) => tab.key === chosen.tab)) chosen.tab = orderedRubrics(p)[0]?.key ?? '';
  if (chosen.category) {
    const tab = p.currencies.find((t) => t.key === chosen.tab);
    const want = readNumber(chosen.category);
    if (!tab || !orderedCategories(p, tab.root).some((row) => readNumber(row.c[CATEGORY_COL.ID]) === want)) {
      chosen.category = '';
    }
  }
  const pkg = chosen.offer ? packagesById(p).get(chosen.offer) : undefined;
  if (!pkg) {
    chosen.offer = '';
    chosen.product = '';
  } else {
    const groups = new Set(getReferences(pkg).map((r) => r.group));
    const product = chosen.product ? productsById(p).get(chosen.product) : undefined;
    if (!product || !groups.has(readNumber(product.s[PRODUCT_COL.GROUP]))) chosen.product = firstComponent(pkg)?.id ?? '';
  }
  const live = packagesById(p);
  if ([...chosen.ticks].some((id) => !live.has(id))) chosen.ticks = new Set([...chosen.ticks].filter((id) => live.has(id)));
  // A bundle target that is gone stays: the next catalog pick is refused with
  // a message, rather than added elsewhere as the operator did not ask.
}

// A new project starts with its first tab and nothing chosen; an undo or
// redo step or a restore leaves no offer chosen or ticked (they may name rows
// of another time); any other change keeps what still fits.
onProjectChange((kind) => {
  const p = project();
  const before = { ...chosen };
  if (kind === 'start' || kind === 'replace') {
    chosen.tab = p.currencies[0]?.key ?? '';
    chosen.category = '';
  }
  if (kind !== 'commit' && (chosen.offer || chosen.product || chosen.ticks.size)) {
    chosen.offer = '';
    chosen.product = '';
    chosen.ticks = new Set();
  }
  fit(p);
  const what = {
    place: chosen.tab !== before.tab || chosen.category !== before.category,
    offer: chosen.offer !== before.offer || chosen.product !== before.product,
    ticks: chosen.ticks !== before.ticks,
  };
  if (what.place || what.offer || what.ticks) announce(what);
});
