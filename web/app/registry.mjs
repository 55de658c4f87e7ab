// Where views and shared tools plug in. A view registers its key, title,
// icon, render function, element actions, input and change handlers, form
// handlers and, where it can show something on request, an opener ("offer",
// "category"). Views ask for each other through `open` and `navigate`, never
// by importing one another, and the shell, which wires the document events,
// knows no view's element ids.
//
// The registry also owns which view is on screen, and knows who holds input
// not yet applied (the inspector's form): flows and the shell ask it before
// they would lose that input, or have it applied first.
const views = new Map();    // view key -> definition, in navigation order
const actions = new Map();  // data-action name -> handler(event, element)
const inputs = new Map();   // input or data-input name -> handler(event, element)
const changes = new Map();  // element id or data-change name -> handler(event, element)
const forms = new Map();    // form id -> submit handler(event, form)
const openers = new Map();  // kind -> handler(...args)
const keys = new Map();     // data-keys name -> keydown handler(event, element)

function addAll(table, entries, what) {
  for (const [name, handler] of Object.entries(entries || {})) {
    if (table.has(name)) throw new Error(`${what} “${name}” is registered twice.`);
    table.set(name, handler);
  }
}

/**
 * Registers a view: {key, title, icon, render, regions, afterRender, actions,
 * inputs, changes, forms, openers, keys}. `render()` gives the view's frame;
 * `regions` (optional) names parts of it that are drawn on their own: {name:
 * {render(), deps(), after()}}; the frame places each with `region(name)`,
 * and a part is drawn again only when one of the values `deps()` lists has
 * changed (then `after`, if given, runs).
 */
export function registerView(view) {
  if (views.has(view.key)) throw new Error(`The view “${view.key}” is registered twice.`);
  views.set(view.key, view);
  registerTools(view);
}

/** Registers handlers that belong to no single view (flows, shared dialogs). */
export function registerTools({
  actions: a, inputs: i, changes: c, forms: f, openers: o, keys: k,
} = {}) {
  addAll(actions, a, 'The action');
  addAll(inputs, i, 'The input handler');
  addAll(changes, c, 'The change handler');
  addAll(forms, f, 'The form');
  addAll(openers, o, 'The opener');
  addAll(keys, k, 'The key handler');
}

/** The registered views in navigation order. */
export const viewList = () => [...views.values()];

// ------------------------------------------------------------ the view on screen

let shown = 'store';

/** The current view; an unknown key shows the first registered view (the Shop). */
export const currentView = () => views.get(shown) || views.values().next().value;

/** The key of the current view. */
export const currentViewKey = () => currentView()?.key ?? shown;

// ------------------------------------------------------------ handlers

/** Calls the handler of an element action. */
export function action(name, event, element, ...more) {
  const handler = actions.get(name);
  if (!handler) throw new Error(`The action “${name}” is not available.`);
  return handler(event, element, ...more);
}

/** The handler for an input or change event of an element, if any. */
// A control without a handler of its own falls back to the handler of its form.
export const inputHandler = (el) => inputs.get(el.dataset?.input || el.id) ?? (el.form?.id ? inputs.get(el.form.id) : undefined);
export const changeHandler = (el) => changes.get(el.dataset?.change || el.id);
export const formHandler = (form) => forms.get(form.id);
/** The key handler of a composite control (a list moved through by arrow keys), named by its data-keys. */
export const keyHandler = (el) => keys.get(el.dataset?.keys);

// ------------------------------------------------------------ input not applied yet

// Holders of input not applied yet: {pending(), discard(), apply(), drop()},
// where `discard` asks whether to drop the input (true when dropped), `apply`
// applies it (true when applied) and `drop` drops it without asking.
const holders = [];
const pendingListeners = [];

/** Registers a holder of unapplied input (the inspector). */
export function registerInputHolder(holder) {
  holders.push(holder);
}

/** True while some view holds input that is not applied. */
export const hasPendingInput = () => holders.some((holder) => holder.pending());

/** `listener()` runs when input becomes pending or stops being pending. */
export function onPendingChange(listener) {
  pendingListeners.push(listener);
}

/** A holder says that its pending state changed. */
export function pendingChanged() {
  for (const listener of pendingListeners) listener();
}

/**
 * Asks before unapplied input is lost (by leaving an offer, replacing the
 * project, an undo step); true when nothing is pending or the user chose to
 * discard it, false when the input is kept.
 */
export async function leaveGuard() {
  for (const holder of holders) {
    if (holder.pending() && !(await holder.discard())) return false;
  }
  return true;
}

/** Drops pending input without asking (the project it was for is gone, and the user agreed to that). */
export function discardPendingInput() {
  for (const holder of holders) if (holder.pending()) holder.drop();
}

/**
 * Applies pending input before a flow that needs the project complete (save,
 * export, exit); true when nothing is pending or the input was applied.
 */
export async function applyPendingInput() {
  for (const holder of holders) {
    if (holder.pending() && !(await holder.apply())) return false;
  }
  return true;
}

// ------------------------------------------------------------ drawing

// The shell draws; everyone else asks it to through `render`.
let renderer = () => {};
export function setRenderer(draw) {
  renderer = draw;
}

/** Draws what changed of navigation, bars and the current view. */
export function render() {
  renderer();
}

/** Render while keeping the focus and caret of one text input. */
export function renderPreservingInput(id) {
  const input = document.getElementById(id);
  const caret = input?.selectionStart ?? null;
  render();
  const again = document.getElementById(id);
  // The patched page usually keeps the input itself, focus and caret with it;
  // reading its caret again would force a layout of the whole new view.
  if (!again || (again === input && document.activeElement === again)) return;
  if (document.activeElement !== again) again.focus();
  if (caret !== null && again.selectionStart !== caret) again.setSelectionRange(caret, caret);
}

/** Shows a view without asking about unapplied input (for callers that asked already). */
export function showView(view) {
  shown = view;
  render();
}

/** Shows another view, after the unapplied-input guard; false when the user kept the input. */
export async function navigate(view) {
  if (!(await leaveGuard())) return false;
  showView(view);
  return true;
}

/** Asks the view that shows `kind` to show it: open('offer', id), open('category', id), open('categories'). */
export function open(kind, ...args) {
  const opener = openers.get(kind);
  if (!opener) throw new Error(`Nothing can show “${kind}” in this version.`);
  return opener(...args);
}

/** True when some view can show `kind`. */
export const canOpen = (kind) => openers.has(kind);

/** The markup of a region of the current view's frame: its container, which the shell fills. */
export const region = (name) => `<div class="region" id="region-${name}" data-region="${name}"></div>`;
