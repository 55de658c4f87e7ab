// The shell of the browser client: start-up, change history, rendering of the
// current view, the document-level event wiring and the exit flow. Views and
// flows live in app/ and plug in through their `views`, `actions` and `forms`.
import * as core from './core.mjs';
import { state } from './app/state.mjs';
import { $, esc, icon } from './app/markup.mjs';
import { toast, modal, closeModal, confirm } from './app/dialogs.mjs';
import {
  api, status, scheduleSave, saveNow, startHeartbeat, stopHeartbeat,
} from './app/saving.mjs';
import * as settingsView from './app/settingsview.mjs';
import * as placeholders from './app/placeholders.mjs';
import * as flows from './app/flows.mjs';
import * as checksView from './app/checksview.mjs';
import * as filesView from './app/filesview.mjs';

export { state };
export * from './app/markup.mjs';
export { toast, modal, closeModal, confirm };
export { api, status, scheduleSave, saveNow };

const HISTORY_LIMIT = 25;
const AUDIT_LIMIT = 120;
const DISCARD_QUESTION = 'You have unapplied changes in the inspector. Discard them? Use “Apply changes” to keep them.';
const STOPPED_TEXT = 'Project saved. The application has stopped. You may close this window.';

// The views in navigation order with their titles and icons.
export const NAV = [
  ['store', 'Shop', 'store'],
  ['categories', 'Tabs / categories', 'catalog'],
  ['catalog', 'Item catalog', 'box'],
  ['check', 'Validation', 'check'],
  ['files', 'Export files', 'files'],
  ['settings', 'Project & guide', 'settings'],
];
const viewTitle = (key) => (NAV.find(([k]) => k === key) || NAV[0])[1];

// ------------------------------------------------------------ catalog

/** Item code -> item of a catalog. */
export function itemMap(catalog) {
  return new Map((catalog?.items || []).map((item) => [Number(item.code), item]));
}

/** The project's own catalog when it has one, else the built-in one. */
export function refreshCatalog() {
  state.catalog = state.p?.catalogOverride || state.baseCatalog;
  state.itemsByCode = itemMap(state.catalog);
}

// ------------------------------------------------------------ history

/** Asks before unapplied inspector input is lost; false keeps it. */
export function hasDirtyGuard() {
  if (!state.dirty) return true;
  if (!window.confirm(DISCARD_QUESTION)) return false;
  state.dirty = false;
  state.draft = null;
  return true;
}

/**
 * Applies pending inspector input before a flow that needs the project
 * complete (save, export, exit). The inspector registers its form handler in
 * `forms`; true when nothing is pending or the input was applied.
 */
export async function applyInspector() {
  if (!state.dirty) return true;
  const apply = forms['inspector-form'];
  if (!apply) return false;
  await apply();
  return !state.dirty;
}

/**
 * One edit: `change` works on a copy, the copy must still be a valid project,
 * and only then does it become current as one undo step. A throw anywhere
 * leaves project and history as they were.
 */
export function commit(label, change) {
  const kept = core.clone(state.p);
  const next = core.clone(state.p);
  const result = change(next);
  core.assertProject(next);
  const at = new Date().toISOString();
  next.updatedAt = at;
  next.audit = [...(Array.isArray(next.audit) ? next.audit : []), { at, action: label }].slice(-AUDIT_LIMIT);
  state.past.push({ p: kept, label });
  if (state.past.length > HISTORY_LIMIT) state.past.shift();
  state.future = [];
  state.p = next;
  state.dirty = false;
  refreshCatalog();
  scheduleSave();
  render();
  return result;
}

/** Replaces the whole project (import, open, new) as one undo step. */
export function changeProject(project, label) {
  if (!hasDirtyGuard()) return false;
  core.assertProject(project);
  state.past.push({ p: core.clone(state.p), label });
  state.future = [];
  state.p = project;
  state.dirty = false;
  state.packageId = '';
  state.productId = '';
  state.batch = new Set();
  state.curKey = project.currencies[0]?.key ?? '';
  state.catFilter = '';
  refreshCatalog();
  scheduleSave();
  render();
  return true;
}

/** One undo (redo = false) or redo step. */
export function historyMove(redo) {
  if (!hasDirtyGuard()) return;
  const source = redo ? state.future : state.past;
  const target = redo ? state.past : state.future;
  if (!source.length) return;
  const entry = source.pop();
  target.push({ p: core.clone(state.p), label: entry.label });
  state.p = entry.p;
  refreshCatalog();
  state.packageId = '';
  state.productId = '';
  state.batch = new Set();
  scheduleSave();
  render();
  toast((redo ? 'Redone: ' : 'Undone: ') + entry.label);
}

// ------------------------------------------------------------ rendering

// One view table, one dispatcher table and one table of form handlers,
// filled from the view modules at the end of this file.
const views = {};
const actionTable = {};
const forms = {};

/** Drops selections that no longer fit the project. */
function fitSelection(p) {
  if (!p.currencies.some((c) => c.key === state.curKey)) {
    state.curKey = core.orderedRubrics(p)[0]?.key ?? '';
  }
  if (state.catFilter) {
    const tab = p.currencies.find((c) => c.key === state.curKey);
    const inTab = tab && core.orderedCategories(p, tab.root).some((row) => Number(row.c[0]) === Number(state.catFilter));
    if (!inTab) state.catFilter = '';
  }
  if (state.packageId && !p.packages.some((row) => row.id === state.packageId)) {
    state.packageId = '';
    state.productId = '';
  }
}

function renderNav(errors) {
  $('#nav').innerHTML = NAV.map(([key, title, iconName]) => {
    const badge = key === 'check'
      ? `<span class="count${errors ? ' bad' : ''}">${errors ? errors : '✓'}</span>` : '';
    return `<button type="button" class="nav-item${state.view === key ? ' active' : ''}" data-action="nav" data-view="${key}"`
      + `${state.view === key ? ' aria-current="page"' : ''}>${icon(iconName)}<span class="nav-title">${esc(title)}</span>${badge}</button>`;
  }).join('');
}

/** Rebuilds navigation, bars and the current view from the project. */
export function render() {
  const p = state.p;
  if (!p) return;
  fitSelection(p);
  state.checkedIssues = core.validate(p, state.catalog);
  renderNav(state.checkedIssues.filter((issue) => issue.level === 'error').length);
  $('#side-project-name').textContent = p.name;
  $('#side-project-name').title = p.name;
  $('#view-crumb').textContent = viewTitle(state.view);
  $('#crumb-profile').textContent = 'MUDevs • S' + p.season;
  $('#undo').disabled = !state.past.length;
  $('#redo').disabled = !state.future.length;
  $('#schema-state').textContent = `${p.packages.length} offers • ${p.products.length} products • `
    + (p.imported ? 'Imported profile' : 'Default profile');
  const view = views[state.view] || views.store;
  $('#main').innerHTML = view.render();
  view.afterRender?.();
  status();
}

/** Render while keeping the focus and caret of one text input. */
export function renderPreservingInput(id) {
  const input = document.getElementById(id);
  const caret = input?.selectionStart ?? null;
  render();
  const again = document.getElementById(id);
  if (!again) return;
  again.focus();
  if (caret !== null) again.setSelectionRange(caret, caret);
}

export function navigate(view) {
  if (!hasDirtyGuard()) return;
  if (state.view !== view) $('#main').scrollTop = 0;
  state.view = view;
  render();
}

// ------------------------------------------------------------ actions

function showFailure(error) {
  toast(error?.message || String(error), 'error');
  status();
}

// Runs a handler and reports any failure, immediate or later, as an error toast.
function run(handler) {
  try {
    const result = handler();
    if (result && typeof result.then === 'function') result.catch(showFailure);
  } catch (error) {
    showFailure(error);
  }
}

/** Calls the handler of an element action. */
export function action(name, event, element, ...more) {
  const handler = actionTable[name];
  if (!handler) throw new Error(`The action “${name}” is not available.`);
  return handler(event, element, ...more);
}

function toggleTheme() {
  const light = document.body.classList.toggle('light');
  try { localStorage.setItem('mv-theme', light ? 'light' : 'dark'); } catch { /* storage off: theme lasts for this page */ }
}

async function exitApplication() {
  if (!(await applyInspector())) return;
  try {
    await saveNow();
  } catch (error) {
    showFailure(error);
    return;
  }
  if (!(await confirm('Exit application', 'Applied changes are saved locally. Close Moravent Kramo Studio?', 'Close'))) return;
  await api('quit', {});
  state.ready = false;
  stopHeartbeat();
  $('#shell').hidden = true;
  $('#boot').hidden = false;
  $('#boot-message').textContent = STOPPED_TEXT;
}

const shellActions = {
  nav: (event, el) => navigate(el.dataset.view),
  'nav-check': () => navigate('check'),
  categories: () => navigate('categories'),
  'catalog-add': () => { state.pendingMember = null; navigate('catalog'); },
  'store-prev': () => { state.storePage = Math.max(0, state.storePage - 1); render(); },
  'store-next': () => { state.storePage += 1; render(); },
  'catalog-prev': () => { state.catalogPage = Math.max(0, state.catalogPage - 1); render(); },
  'catalog-next': () => { state.catalogPage += 1; render(); },
  'batch-clear': () => { state.batch = new Set(); render(); },
  'cancel-member': () => { state.pendingMember = null; navigate('store'); },
  undo: () => historyMove(false),
  redo: () => historyMove(true),
  'theme-toggle': toggleTheme,
  quit: exitApplication,
};

// ------------------------------------------------------------ document wiring

// The four hidden file pickers and the flows they start.
const FILE_PICKERS = {
  'shop-files': (files) => flows.importShopFiles(files),
  'project-file': (files) => flows.importProjectFile(files[0]),
  'catalog-files': (files, event, el) => action('catalog-files', event, el, files),
  'catalog-folder': (files, event, el) => action('catalog-files', event, el, files),
};

// Where the browser's own text undo applies; a select has none, so there
// Ctrl+Z is the project's undo.
const isTextEntry = (el) => el instanceof HTMLElement
  && (el.isContentEditable || el.matches('input, textarea'));

function wireDocument() {
  document.addEventListener('click', (event) => {
    const el = event.target.closest?.('[data-action]');
    if (!el) return;
    event.preventDefault();
    run(() => action(el.dataset.action, event, el));
  });

  document.addEventListener('contextmenu', (event) => {
    const el = event.target.closest?.('[data-rubric-key], [data-subcat-id]');
    if (!el) return;
    event.preventDefault();
    run(() => action(el.dataset.rubricKey !== undefined ? 'rubric-edit' : 'category-edit', event, el));
  });

  document.addEventListener('input', (event) => {
    const el = event.target;
    if (el.id === 'store-search') {
      state.search = el.value; state.storePage = 0; renderPreservingInput(el.id);
    } else if (el.id === 'catalog-search') {
      state.catalogSearch = el.value; state.catalogPage = 0; renderPreservingInput(el.id);
    }
  });

  document.addEventListener('change', (event) => {
    const el = event.target;
    const picker = FILE_PICKERS[el.id];
    if (picker) {
      const files = [...el.files];
      el.value = ''; // the same file can be chosen again
      run(() => picker(files, event, el)); // a failure: error toast, then the status bar
      return;
    }
    run(() => {
      if (el.dataset?.batch !== undefined && el.type === 'checkbox') {
        const id = el.dataset.batch || el.value;
        if (el.checked) state.batch.add(id); else state.batch.delete(id);
        render();
      } else if (el.id === 'catalog-section' || el.id === 'catalog-class') {
        state[el.id === 'catalog-section' ? 'catalogSection' : 'catalogClass'] = el.value;
        state.catalogPage = 0;
        render();
      } else if (el.id === 'member-select' || el.id === 'variant-select') {
        if (hasDirtyGuard()) state.productId = el.value;
        render();
      } else if (el.id === 'store-category') {
        return action('category-select', event, el);
      }
      return undefined;
    });
  });

  document.addEventListener('submit', (event) => {
    event.preventDefault();
    const handler = forms[event.target.id];
    if (handler) run(() => handler(event, event.target));
  });

  // A picture that cannot be loaded leaves its frame with a tooltip.
  document.addEventListener('error', (event) => {
    const img = event.target;
    if (!(img instanceof HTMLImageElement)) return;
    img.hidden = true;
    if (img.parentElement) img.parentElement.title = 'Image unavailable';
  }, true);

  document.addEventListener('keydown', (event) => {
    if (!state.ready || !(event.ctrlKey || event.metaKey)) return;
    const key = event.key.toLowerCase();
    if (key === 's') {
      event.preventDefault();
      run(() => action('save-project', event, null));
    } else if ((key === 'z' || key === 'y') && !isTextEntry(event.target)) {
      // In text fields the browser's own text undo applies.
      event.preventDefault();
      // A dialog speaks of the project as it stood when it opened (an import
      // about to replace it, an export of it): no step moves underneath it.
      if ($('#dialog').open) return;
      run(() => historyMove(key === 'y' || event.shiftKey));
    }
  });

  window.addEventListener('beforeunload', (event) => {
    if (state.dirty || (state.ready && state.savedGeneration < state.generation)) {
      event.preventDefault();
      event.returnValue = '';
    }
  });
}

// ------------------------------------------------------------ start-up

// The frame's icons come from the one icon set; the maker's address from the model's profile.
function decorateFrame() {
  $('#undo').innerHTML = icon('undo');
  $('#redo').innerHTML = icon('redo');
  const maker = $('#maker-link');
  maker.href = core.MAKER_URL;
  maker.firstChild.textContent = new URL(core.MAKER_URL).host;
}

async function loadCatalog() {
  let reply;
  try {
    reply = await fetch('catalog.json');
    if (reply.ok) return await reply.json();
  } catch { /* reported below */ }
  throw new Error('The catalog could not be loaded.');
}

/** Start-up: catalog and workspace in parallel, then the shell. */
export async function boot() {
  try {
    if (localStorage.getItem('mv-theme') === 'light') document.body.classList.add('light');
  } catch { /* no storage: dark theme */ }
  let init;
  try {
    decorateFrame();
    const [catalog, reply] = await Promise.all([loadCatalog(), api('init')]);
    init = reply;
    state.baseCatalog = catalog;
    state.p = init.project ? core.assertProject(init.project) : core.newProject('Moravent Kramo');
    state.revision = init.revision ?? 0;
    state.dataPath = init.dataPath ?? '';
    state.stateBroken = Boolean(init.stateError);
    state.saveError = init.stateError || '';
    state.curKey = state.p.currencies[0]?.key ?? '';
    refreshCatalog();
    $('#boot').hidden = true;
    $('#shell').hidden = false;
    state.ready = true;
    state.savedGeneration = init.project ? state.generation : -1;
    render();
  } catch (error) {
    console.error(error);
    state.ready = false;
    $('#shell').hidden = true;
    $('#boot').hidden = false;
    $('#boot-message').textContent = error.message;
    return;
  }
  if (state.stateBroken) {
    state.view = 'settings';
    render();
    await modal('Damaged workspace',
      '<p>The local file could not be read. It has not been automatically overwritten.</p>'
      + `<div class="code-strip mono">${esc(init.stateError)}</div>`
      + '<p>Use “Restore backup” under Project &amp; guide. Keep a copy of the local folder before attempting recovery.</p>');
  } else if (!init.project) {
    scheduleSave(); // a new workspace: store the project at once (revision 1)
  }
  startHeartbeat();
}

// ------------------------------------------------------------ assembly

for (const module of [placeholders, settingsView, flows, checksView, filesView]) {
  Object.assign(views, module.views);
  Object.assign(actionTable, module.actions);
  Object.assign(forms, module.forms);
}
Object.assign(actionTable, shellActions);
// Element actions of views that arrive in a later version still answer.
for (const name of placeholders.LATER_ACTIONS) {
  if (!actionTable[name]) actionTable[name] = placeholders.notAvailableYet;
}

wireDocument();
boot();
