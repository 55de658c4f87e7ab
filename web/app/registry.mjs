// Where views and shared tools plug in. A view registers its key, title,
// icon, render function, element actions, input and change handlers, form
// handlers and the state fields only it uses; a view that can show something
// on request registers an opener ("offer", "category"). Views ask for each
// other through `open` and `navigate`, never by importing one another, and
// the shell, which wires the document events, knows no view's element ids.
import { state } from './session/state.mjs';
import { hasDirtyGuard } from './session/history.mjs';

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
 * Registers a view: {key, title, icon, render, afterRender, actions, inputs,
 * changes, forms, openers, keys, state}. `state` holds the view's own fields with
 * their first values.
 */
export function registerView(view) {
  if (views.has(view.key)) throw new Error(`The view “${view.key}” is registered twice.`);
  views.set(view.key, view);
  registerTools(view);
  for (const [name, value] of Object.entries(view.state || {})) {
    if (!(name in state)) state[name] = value;
  }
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

/** The current view; an unknown key shows the first registered view (the Shop). */
export const currentView = () => views.get(state.view) || views.values().next().value;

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

// The shell draws; everyone else asks it to through `render`.
let renderer = () => {};
export function setRenderer(draw) {
  renderer = draw;
}

/** Rebuilds navigation, bars and the current view from the project. */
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

/** Shows another view, after the unapplied-changes guard; false when the user kept the changes. */
export function navigate(view) {
  if (!hasDirtyGuard()) return false;
  if (state.view !== view) document.getElementById('main').scrollTop = 0;
  state.view = view;
  render();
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

/** True when an element action of that name is registered. */
export const hasAction = (name) => actions.has(name);
