// Toasts and the one modal dialog of the page.
import { messageOf } from '../../core.mjs';
import { $, esc, icon } from './markup.mjs';
import { focusSelector, restoreFocus } from './focus.mjs';

/** A transient message; several can stand at once. */
export function toast(message, type = 'success') {
  const box = document.createElement('div');
  box.className = `toast ${type}`;
  box.textContent = message;
  $('#toast-host').append(box);
  setTimeout(() => box.remove(), 6500);
}

// A modal dialog lies in the browser's top layer, above any z-index, and its
// backdrop would cover the toasts. While the dialog is open the toast host
// therefore lives inside it (fixed position keeps it at the window corner),
// and returns to the page when the dialog has closed.
let toastsFollow = false;
function keepToastsOnTop(dialog) {
  dialog.append($('#toast-host'));
  if (toastsFollow) return;
  toastsFollow = true;
  dialog.addEventListener('close', () => {
    // A close event can arrive after the next dialog has already opened.
    if (!dialog.open) document.body.insertBefore($('#toast-host'), dialog);
  });
}

// Resolves the promise of the open dialog; null while none is waiting.
let settle = null;

// The control that opened the dialog (the first of a chain of dialogs): the
// focus goes back to it, or to its replacement when a render replaced it.
let opener = null;

/**
 * Opens the dialog and resolves with the `data-dialog` value that was clicked.
 * "close" (and Escape) close the dialog and resolve with null; any other value
 * leaves it open so that the caller can read its inputs and then `closeModal`.
 * Buttons: {id, label, class = "secondary", disabled}; the label is text.
 */
export function modal(title, body, buttons = [{ id: 'close', label: 'Close' }], wide = false) {
  const dialog = $('#dialog');
  if (dialog.open) closeModal();
  else opener = focusSelector(document.activeElement);
  const foot = buttons.map((b) => `<button type="button" class="button ${esc(b.class || 'secondary')}" data-dialog="${esc(b.id)}"${b.disabled ? ' disabled' : ''}>${esc(b.label)}</button>`).join('');
  $('#dialog-content').innerHTML = `<div class="dialog-head"><div><div class="eyebrow">MORAVENT KRAMO STUDIO</div><h2>${esc(title)}</h2></div>`
    + `<button type="button" class="icon-button" data-dialog="close" aria-label="Close">${icon('close')}</button></div>`
    + `<div class="dialog-body">${body}</div><div class="dialog-foot">${foot}</div>`;
  dialog.style.maxWidth = wide ? '1020px' : '690px';
  dialog.showModal();
  keepToastsOnTop(dialog);
  return new Promise((resolve) => {
    const onClick = (event) => {
      const el = event.target.closest('[data-dialog]');
      if (!el || !dialog.contains(el)) return;
      event.preventDefault();
      const value = el.dataset.dialog;
      if (value === 'close') closeModal(); else finish(value);
    };
    // Escape (or any other way the dialog closes) counts as cancel.
    const onClose = () => {
      if (dialog.open) return;
      finish(null);
      restoreFocus(opener);
    };
    function finish(value) {
      dialog.removeEventListener('click', onClick);
      dialog.removeEventListener('close', onClose);
      settle = null;
      resolve(value);
    }
    settle = finish;
    dialog.addEventListener('click', onClick);
    dialog.addEventListener('close', onClose);
  });
}

export function closeModal() {
  const dialog = $('#dialog');
  // Settle first: the close event arrives later, maybe after a new dialog opened.
  settle?.(null);
  if (dialog.open) dialog.close();
  restoreFocus(opener);
}

/** True only when the confirming button was chosen. */
export async function confirm(title, text, button = 'Confirm') {
  const choice = await modal(title, `<p>${esc(text)}</p>`, [
    { id: 'cancel', label: 'Cancel' },
    { id: 'confirm', label: button, class: 'primary' },
  ]);
  closeModal();
  return choice === 'confirm';
}

/** The refusal banner at the top of a dialog body. */
export const dangerBanner = (message) => (message
  ? `<div class="banner danger" role="alert">${esc(message)}</div>` : '');

/**
 * A dialog that stays open until its change succeeds. `body(values)` builds
 * the body from the entered values; `read(dialog, values)` takes them back
 * from the form. On the button `submit` names, `apply(values)` runs: when it
 * throws, the dialog is shown again with the entered values and the message
 * in a danger banner, so nothing typed is lost. Any other button but "cancel"
 * closes the dialog and resolves with {choice, values}; cancel, close and
 * Escape resolve with null. On success: {choice: submit, values, result}.
 */
export async function formDialog({ title, body, buttons, submit, read, apply, values, wide = false }) {
  let current = values;
  let failure = '';
  for (;;) {
    const choice = await modal(title, dangerBanner(failure) + body(current), buttons, wide);
    if (choice === null) return null;
    const dialog = $('#dialog');
    if (read) current = read(dialog, current);
    if (choice !== submit) {
      closeModal();
      return choice === 'cancel' ? null : { choice, values: current };
    }
    try {
      const result = await apply(current);
      closeModal();
      return { choice, values: current, result };
    } catch (error) {
      failure = messageOf(error);
    }
  }
}

/**
 * A dialog around a form with "Cancel" and one primary button. Resolves with
 * the values of the form's named fields (name -> text) when the primary
 * button was chosen, else with null; the dialog is closed either way, so the
 * caller checks the values afterwards.
 */
export async function askForm(title, body, primary) {
  // The hidden submit button lets Enter in any field choose the primary button.
  const chosen = modal(title, `<form class="dialog-form" novalidate>${body}<button type="submit" hidden></button></form>`, [
    { id: 'cancel', label: 'Cancel' },
    { id: 'apply', label: primary, class: 'primary' },
  ]);
  const form = $('#dialog-content .dialog-form');
  form.addEventListener('submit', () => $('#dialog-content [data-dialog="apply"]').click());
  const choice = await chosen;
  const values = choice === 'apply' && form ? Object.fromEntries(new FormData(form)) : null;
  closeModal();
  return values;
}
