// The delivery notes under the quantity fields: what the client shows, what
// the server delivers, and the catalog's stacking facts for the item; they
// follow the form as it is typed in.
import {
  IBS_PRODUCT_COL as CP, PRODUCT_COL as P, deliveryInfo,
} from '../../../../core.mjs';
import { activeCatalog, itemsByCode } from '../../../session/catalog.mjs';
import { selectedProduct } from '../../../session/selection.mjs';
import { $, esc } from '../../../kit/markup.mjs';
import { enteredValues, inspectorForm, markDirty } from './draft.mjs';

export const TIMED_NOTE = 'Timed product: use the duration fields. Quantity helper is unavailable.';

/** A copy of a product whose type, display quantity, Qtd and duration are the form's. */
export function productAsEntered(product, values) {
  const copy = { ...product, s: [...product.s], c: [...product.c] };
  copy.c[CP.MODE] = values.mode === 'time' ? 'Duration' : 'Quantity';
  copy.c[CP.AMOUNT] = String(values.quantity ?? '');
  copy.s[P.QTD] = String(values.durability ?? '');
  copy.s[P.DURATION] = String(values.duration ?? '');
  return copy;
}

const shown = (number) => (Number.isFinite(number) ? String(number) : '?');

/** The delivery notes of a product (markup), with the catalog in use. */
export function renderDeliveryFeedback(product) {
  const info = deliveryInfo(product, activeCatalog(), itemsByCode());
  if (info.timed) return `<p>${esc(TIMED_NOTE)}</p>`;
  return `<div class="delivery-values"><span>Client display <b>${shown(info.display)}</b></span>`
    + `<span>Server Qtd <b>${shown(info.qtd)}</b></span></div>`
    + `<p>ItemOverlap (catalog): ${info.overlap === null ? 'unknown' : info.overlap}. `
    + 'Catalog data is a reference, not a check of the live VPS.</p>'
    + info.warnings.map((w) => `<p class="delivery-warning">${esc(w.message)}</p>`).join('');
}

/** The delivery notes and the quantity buttons as the form stands. */
export function refreshDeliveryFeedback() {
  const form = inspectorForm();
  const product = selectedProduct();
  const box = $('#delivery-feedback');
  if (!form || !product || !box) return;
  const values = enteredValues();
  const html = renderDeliveryFeedback(productAsEntered(product, values));
  if (box.innerHTML !== html) box.innerHTML = html;
  const timed = values.mode === 'time';
  for (const button of form.querySelectorAll('[data-action="quantity-helper"], [data-action="quantity-50"]')) {
    button.disabled = timed;
  }
}

/** The form changed: its draft is recorded and the places that follow it are updated. */
export function formChanged() {
  markDirty();
  refreshDeliveryFeedback();
}
