// Unapplied input of the inspector form. Typing never redraws the view: it
// records the draft (every named control of the form) and updates the few
// places that follow the form (state line, Excellent mask, delivery notes,
// status bar). A render while the same offer and product stay selected
// builds the form from the draft, so paging, searching and ticking lose
// nothing and the page patch leaves the controls as the user left them.
import { maskOf } from '../../../../core.mjs';
import { state } from '../../../session/state.mjs';
import { selectedProduct } from '../../../session/selectors.mjs';
import { status } from '../../../session/saving.mjs';
import { $ } from '../../../kit/markup.mjs';
import { productAsEntered, renderDeliveryFeedback } from './delivery.mjs';

export const FORM_ID = 'inspector-form';
export const APPLIED = 'All changes applied.';
export const UNAPPLIED = 'Unapplied changes. Click \u201cApply changes\u201d.';

export const inspectorForm = () => document.getElementById(FORM_ID);

/** Every named control of a form as draft entries {name, value, checked, type}. */
export const formEntries = (form) => [...form.elements].filter((el) => el.name)
  .map((el) => ({ name: el.name, value: el.value, checked: Boolean(el.checked), type: el.type }));

/** Form values (text, or true/false for tick boxes) from draft entries. */
export function valuesOfEntries(entries) {
  const values = {};
  for (const entry of entries) values[entry.name] = entry.type === 'checkbox' ? entry.checked : entry.value;
  return values;
}

/** The values the form holds now. */
export const enteredValues = () => valuesOfEntries(formEntries(inspectorForm()));

/** The draft of this offer and product while it holds unapplied input, else null. */
export function draftFor(pkg, product) {
  const draft = state.draft;
  return state.dirty && draft && draft.pkg === pkg.id && draft.product === product.id ? draft : null;
}

// The message of the last stopped Apply: shown until the input is applied or discarded.
let stopMessage = '';
export const applyStop = () => (state.dirty ? stopMessage : '');
export function setApplyStop(message) {
  stopMessage = message;
}

// What the last Apply wrote differently from what was entered (a duration in
// another unit): shown on the state line of that offer and product while the
// project is the one that Apply committed and the form is not changed again.
let appliedNote = { project: null, pkg: '', product: '', text: '' };
export const noteFor = (pkg, product) => (!state.dirty && appliedNote.project === state.p
  && appliedNote.pkg === pkg.id && appliedNote.product === product.id ? appliedNote.text : '');
export function setAppliedNote(project, pkg, product, text) {
  appliedNote = {
    project, pkg: pkg?.id ?? '', product: product?.id ?? '', text,
  };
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

/** Records the form as changed: draft, state line, mask caption, delivery notes, status bar. */
export function markDirty() {
  const form = inspectorForm();
  if (!form) return;
  state.dirty = true;
  setAppliedNote(null, null, null, '');
  refreshDeliveryFeedback();
  const entries = formEntries(form);
  state.draft = { pkg: state.packageId, product: state.productId, values: entries };
  const line = $('#inspector-state');
  if (line) line.textContent = UNAPPLIED;
  const mask = $('#excellent-mask');
  if (mask) mask.textContent = `Mask ${maskOf(valuesOfEntries(entries))}`;
  status();
}
