// The quantity helper: one value for the client display quantity and the
// server Qtd of the edited variant, prepared in the form (nothing is
// committed until Apply).
import { IBS_PRODUCT_COL as CP, PRODUCT_COL as P, clone, setDisplayAndQtd } from '../../../../core.mjs';
import { selectedProduct } from '../../../session/selection.mjs';
import { esc } from '../../../kit/markup.mjs';
import { toast, modal, closeModal } from '../../../kit/dialogs.mjs';
import { enteredValues, inspectorForm } from './draft.mjs';
import { formChanged } from './delivery.mjs';

const TITLE = 'Set display quantity and server Qtd';
const PREPARED = 'Display quantity and server Qtd prepared. Click Apply changes. In-game stack delivery still needs a test.';

/** True for the digits of a whole number from 1 to 255. */
export const isHelperQuantity = (text) => /^[0-9]+$/.test(text) && Number(text) >= 1 && Number(text) <= 255;

/**
 * Fills display quantity and Qtd of the form with one value, checked by the
 * model's rule on a copy of the product with the form's type and duration.
 */
export function prepareQuantity(value) {
  const form = inspectorForm();
  const product = selectedProduct();
  if (!form || !product) throw new Error('Select a product first.');
  const values = enteredValues();
  const copy = clone(product);
  copy.c[CP.MODE] = values.mode === 'time' ? 'Duration' : 'Quantity';
  copy.s[P.DURATION] = values.duration;
  setDisplayAndQtd(copy, value);
  form.elements.quantity.value = copy.c[CP.AMOUNT];
  form.elements.durability.value = copy.s[P.QTD];
  formChanged();
  toast(PREPARED, 'warning');
}

/** The helper dialog; "Set both fields" follows the field on every input. */
export async function quantityHelper() {
  const form = inspectorForm();
  if (!form) return;
  const start = form.elements.quantity.value;
  const waiting = modal(TITLE,
    '<p>This changes two fields of the selected variant only. It does not create multiple product records or guarantee a delivered stack.</p>'
    + '<label class="field"><span>Quantity (1\u2013255)</span>'
    + `<input name="helper-quantity" type="number" min="1" max="255" step="1" inputmode="numeric" value="${esc(start)}"></label>`
    + '<p class="hint">Item and price stay unchanged. Click Apply changes afterward, then export client + server.</p>',
    [{ id: 'cancel', label: 'Cancel' }, { id: 'set', label: 'Set both fields', class: 'primary', disabled: !isHelperQuantity(start) }]);
  const dialog = document.getElementById('dialog');
  const input = dialog.querySelector('[name="helper-quantity"]');
  const button = dialog.querySelector('[data-dialog="set"]');
  input.addEventListener('input', () => { button.disabled = !isHelperQuantity(input.value); });
  input.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    if (!button.disabled) button.click();
  });
  input.focus();
  const choice = await waiting;
  const text = input.value;
  closeModal();
  if (choice === 'set') prepareQuantity(text);
}
