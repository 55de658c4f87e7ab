// The right-hand panel of the Shop view: which product of the selected offer
// is edited, and the panel that shows it. The full editing form of the
// inspector takes this place.
import {
  IBS_PRODUCT_COL, PRODUCT_COL, getReferences, readNumber,
} from '../../../core.mjs';
import { state } from '../../session/state.mjs';
import { selectedPackage, selectedProduct } from '../../session/selectors.mjs';
import { offerIndex } from '../../session/offerindex.mjs';
import { thumb } from '../../kit/thumb.mjs';
import { esc, icon, btn } from '../../kit/markup.mjs';

/**
 * The product the inspector edits: the selected product when its group is
 * referenced by the offer (any variant of a component), else the first
 * component; `productId` follows it.
 */
export function inspectedProduct(pkg) {
  const groups = new Set(getReferences(pkg).map((r) => r.group));
  const chosen = selectedProduct();
  const product = chosen && groups.has(readNumber(chosen.s[PRODUCT_COL.GROUP]))
    ? chosen : offerIndex(state.p).components(pkg)[0];
  state.productId = product ? product.id : '';
  return product;
}

const panel = (body) => `<aside class="panel inspector" aria-label="Offer inspector">${body}</aside>`;

function emptyPanel() {
  return panel('<div class="inspector-empty">'
    + `<div class="eyebrow">PRODUCT INSPECTOR</div><div class="empty-mark">${icon('settings', 28)}</div>`
    + '<h3>Every option, under control.</h3>'
    + '<p class="muted">Select an offer to edit it. Skill, Excellent, Ancient, 380 and socket restrictions come from the loaded catalog.</p>'
    + '<div class="code-strip mono">Client + Server<br>19 / 28 · 17 / 27 / 7 columns</div></div>');
}

function missingPanel() {
  return panel('<div class="inspector-empty"><h3>Missing reference</h3>'
    + '<p class="muted">This package has no valid products.</p>'
    + `${btn('View errors', 'nav-check', 'primary')}</div>`);
}

/** The item's section and index: from the catalog item, else from the code. */
function sectionIndex(code) {
  const item = state.itemsByCode.get(code);
  return item ? `${item.section}:${item.index}` : `${Math.floor(code / 512)}:${code % 512}`;
}

export function renderInspector() {
  const pkg = selectedPackage();
  if (!pkg) return emptyPanel();
  const product = inspectedProduct(pkg);
  if (!product) return missingPanel();
  const code = readNumber(product.s[PRODUCT_COL.ITEM]);
  const item = state.itemsByCode.get(code);
  return panel('<div class="inspector-head"><div class="eyebrow">PRODUCT INSPECTOR</div><h3>Configure offer</h3></div>'
    + '<div class="inspector-preview">'
    + thumb(code, 'item-hero')
    + `<div><span class="pill gold">${esc(sectionIndex(code))}</span>`
    + `<h3>${esc(item ? item.name : product.c[IBS_PRODUCT_COL.NAME])}</h3>`
    + `<p class="mono muted">Item ${esc(product.s[PRODUCT_COL.ITEM])} · ${esc(product.s[PRODUCT_COL.GROUP])}:${esc(product.s[PRODUCT_COL.NUMBER])}</p></div>`
    + '</div>'
    + '<div class="inspector-empty"><p class="muted">Editing of this offer\u2019s fields arrives with the full inspector. '
    + 'Use the tab bar, the categories and the batch tools meanwhile.</p></div>');
}
