// Keeping the keyboard focus where the user acted. Views are rebuilt as HTML
// text, so the focused control is replaced by an equal one: it is found again
// by what it is (its id, or its action and the arguments it carries).
const ARGUMENTS = ['action', 'view', 'key', 'id', 'category', 'step', 'file', 'code', 'index', 'change', 'batch', 'dialog'];

/** A selector that finds the control again after a render, or null. */
export function focusSelector(el) {
  if (!(el instanceof HTMLElement) || el === document.body) return null;
  if (el.id) return `#${CSS.escape(el.id)}`;
  const parts = ARGUMENTS.filter((name) => el.dataset[name] !== undefined)
    .map((name) => `[data-${name}="${CSS.escape(el.dataset[name])}"]`);
  if (el.getAttribute('name')) parts.push(`[name="${CSS.escape(el.getAttribute('name'))}"]`);
  return parts.length ? el.tagName.toLowerCase() + parts.join('') : null;
}

/**
 * Focuses the control that `selector` names; a control that is disabled now
 * (the "›" of a last page) hands the focus to the nearest enabled control
 * beside it. Does nothing when the focus already lies on another usable control.
 */
export function restoreFocus(selector) {
  if (!selector) return;
  const active = document.activeElement;
  // A control that a render disabled still holds the focus until the browser
  // drops it at its next rendering step: it counts as lost already.
  if (active && active !== document.body && document.contains(active) && !active.disabled) return;
  const el = document.querySelector(selector);
  if (!el) {
    // The control went with what it acted on (a card that added an offer and
    // opened the Shop view, a deleted row): the work area takes the focus, so
    // the next Tab continues in the view rather than at the top of the page.
    document.getElementById('main')?.focus({ preventScroll: true });
    return;
  }
  if (!el.disabled) {
    el.focus({ preventScroll: true });
    return;
  }
  const around = el.parentElement?.querySelector('button:not(:disabled), input:not(:disabled), select:not(:disabled)');
  around?.focus({ preventScroll: true });
}

/**
 * After the user was taken to another view to see a row (a jump from an
 * issue): the focus goes to the control that stands for that row there — the
 * one marked current (the chosen offer), else its edit button, else any
 * enabled control naming it — or to the work area itself, so that the next
 * Tab continues there and not at the top of the page.
 */
export function focusRow(id) {
  const main = document.getElementById('main');
  const named = `[data-id="${CSS.escape(String(id))}"]`;
  const target = main.querySelector(`${named}[aria-current="true"]`)
    || main.querySelector(`${named}[data-action$="-edit"]:not(:disabled)`)
    || main.querySelector(`${named}:not(:disabled)`)
    || main;
  target.focus();
}
