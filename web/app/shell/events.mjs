// The document-level event wiring: one listener per kind of event hands it
// to the handler the views and tools registered, and reports any failure of
// a handler, immediate or later, as an error toast.
import { messageOf } from '../../core.mjs';
import {
  action, inputHandler, changeHandler, formHandler, keyHandler,
} from '../registry.mjs';
import { IMAGE_UNAVAILABLE, pictureFailed } from '../kit/thumb.mjs';
import { toast } from '../kit/dialogs.mjs';
import { $ } from '../kit/markup.mjs';
import { showStatus } from './status.mjs';

export function showFailure(error) {
  toast(messageOf(error), 'error');
  showStatus();
}

/** Runs a handler and reports any failure, immediate or later, as an error toast. */
export function run(handler) {
  try {
    const result = handler();
    if (result && typeof result.then === 'function') result.catch(showFailure);
  } catch (error) {
    showFailure(error);
  }
}

// Where the browser's own text undo applies; a select has none, so there
// Ctrl+Z is the project's undo.
const isTextEntry = (el) => el instanceof HTMLElement
  && (el.isContentEditable || el.matches('input, textarea'));

/**
 * Wires the document. `shortcuts` are the shell's own: {ready() (the shell
 * is on screen), save(event), history(redo)}; `leaving()` tells whether
 * closing the window now would lose something.
 */
export function wireDocument({ ready, save, history, leaving }) {
  document.addEventListener('click', (event) => {
    const el = event.target.closest?.('[data-action]');
    if (!el) return;
    event.preventDefault();
    run(() => action(el.dataset.action, event, el));
  });

  // Right click on an element that names a context action (a tab, a rail
  // entry) runs that action in place of the browser's menu.
  document.addEventListener('contextmenu', (event) => {
    const el = event.target.closest?.('[data-context-action]');
    if (!el) return;
    event.preventDefault();
    run(() => action(el.dataset.contextAction, event, el));
  });

  document.addEventListener('input', (event) => {
    const handler = inputHandler(event.target);
    if (handler) run(() => handler(event, event.target));
  });

  // A change event does not say which keys were held: the last pointer or
  // key press does (Shift+click and Shift+Space on a tick box tick a range).
  let shiftHeld = false;
  const noteShift = (event) => { shiftHeld = event.shiftKey; };
  document.addEventListener('pointerdown', noteShift, true);
  document.addEventListener('keydown', noteShift, true);
  document.addEventListener('change', (event) => {
    const handler = changeHandler(event.target);
    if (handler) run(() => handler(event, event.target, { shiftKey: shiftHeld }));
  });

  document.addEventListener('submit', (event) => {
    event.preventDefault();
    const handler = formHandler(event.target);
    if (handler) run(() => handler(event, event.target));
  });

  // A picture that cannot be loaded leaves its frame with a tooltip.
  document.addEventListener('error', (event) => {
    const img = event.target;
    if (!(img instanceof HTMLImageElement)) return;
    pictureFailed(img);
    img.hidden = true;
    if (img.parentElement) img.parentElement.title = IMAGE_UNAVAILABLE;
  }, true);

  document.addEventListener('keydown', (event) => {
    // A list moved through with the arrow keys handles its own keys.
    const holder = event.target.closest?.('[data-keys]');
    const keys = holder && keyHandler(holder);
    if (keys && !event.ctrlKey && !event.metaKey && !event.altKey) {
      run(() => keys(event, holder));
      return;
    }
    if (!ready()) return;
    // "/" outside a text field, and Ctrl+F, go to the search box of the view on screen.
    const plainSlash = event.key === '/' && !event.ctrlKey && !event.metaKey && !event.altKey && !isTextEntry(event.target);
    const find = (event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'f';
    if ((plainSlash || find) && !$('#dialog').open) {
      const search = document.querySelector('#main input[type="search"]');
      if (search) {
        event.preventDefault();
        search.focus();
        search.select();
      }
      return;
    }
    if (!(event.ctrlKey || event.metaKey)) return;
    const key = event.key.toLowerCase();
    if (key === 's') {
      event.preventDefault();
      run(() => save(event));
    } else if ((key === 'z' || key === 'y') && !isTextEntry(event.target)) {
      // In text fields the browser's own text undo applies.
      event.preventDefault();
      // A dialog speaks of the project as it stood when it opened (an import
      // about to replace it, an export of it): no step moves underneath it.
      if ($('#dialog').open) return;
      run(() => history(key === 'y' || event.shiftKey));
    }
  });

  window.addEventListener('beforeunload', (event) => {
    if (leaving()) {
      event.preventDefault();
      event.returnValue = '';
    }
  });
}
