// The shell of the browser client: the frame around the views (navigation,
// bars, status), the document-level event wiring, start-up and the exit flow.
// It knows the views only through the registry.
import {
  MAKER_URL, CATEGORY_COL, assertProject, newProject, orderedCategories, orderedRubrics, packageColumns, readNumber,
} from '../core.mjs';
import { state } from './session/state.mjs';
import { refreshCatalog } from './session/catalog.mjs';
import { currentIssues, currentErrorCount } from './session/checks.mjs';
import { packagesById } from './session/selectors.mjs';
import {
  onProjectChange, historyMove, applyInspector, sealProject,
} from './session/history.mjs';
import {
  api, status, scheduleSave, saveNow, startHeartbeat, stopHeartbeat,
} from './session/saving.mjs';
import morphdom from '../vendor/morphdom-esm.js';
import { $, esc, icon } from './kit/markup.mjs';
import { focusSelector, restoreFocus } from './kit/focus.mjs';
import { IMAGE_UNAVAILABLE, pictureFailed } from './kit/thumb.mjs';
import { toast, modal, confirm } from './kit/dialogs.mjs';
import {
  viewList, currentView, action, inputHandler, changeHandler, formHandler, keyHandler,
  setRenderer, registerTools, navigate,
} from './registry.mjs';

const STOPPED_TEXT = 'Project saved. The application has stopped. You may close this window.';

// ------------------------------------------------------------ rendering

/** Drops selections that no longer fit the project. */
function fitSelection(p) {
  if (!p.currencies.some((c) => c.key === state.curKey)) {
    state.curKey = orderedRubrics(p)[0]?.key ?? '';
  }
  if (state.catFilter) {
    const tab = p.currencies.find((c) => c.key === state.curKey);
    const want = readNumber(state.catFilter);
    const inTab = tab && orderedCategories(p, tab.root).some((row) => readNumber(row.c[CATEGORY_COL.ID]) === want);
    if (!inTab) state.catFilter = '';
  }
  if (state.packageId && !packagesById(p).has(state.packageId)) {
    state.packageId = '';
    state.productId = '';
  }
}

/**
 * Puts markup into a part of the frame. The markup is rebuilt in full, but
 * only the elements that differ are changed in the page: the rest keeps its
 * place, its layout, its loaded pictures, and the focus and caret of the
 * control the user is in. (morphdom does the comparison.)
 */
function patch(container, html) {
  morphdom(container, `<div>${html}</div>`, {
    childrenOnly: true,
    onBeforeElUpdated: (from, to) => !from.isEqualNode(to),
    // A long list box drawn without its options keeps the ones in the page
    // (see longSelect) and takes the chosen value, as its default too (what a
    // form reset puts back) — as if its options had been drawn with it marked;
    // none chosen shows the first.
    onElUpdated: (el) => {
      if (!el.hasAttribute('data-keep-options')) return;
      const value = el.dataset.value;
      for (const option of el.options) {
        const chosen = option.value === value;
        if (option.defaultSelected !== chosen) option.defaultSelected = chosen;
      }
      if (el.value !== value) el.value = value;
      if (el.selectedIndex < 0 && el.options.length) el.selectedIndex = 0;
    },
    onBeforeElChildrenUpdated: (from, to) => !to.hasAttribute('data-keep-options'),
  });
}

/** Sets a text (and optionally a property) of a frame element only when it differs. */
function setText(selector, text) {
  const el = $(selector);
  if (el.textContent !== text) el.textContent = text;
  return el;
}

function renderNav(errors) {
  patch($('#nav'), viewList().map(({ key, title, icon: iconName }) => {
    const badge = key === 'check'
      ? `<span class="count${errors ? ' bad' : ''}">${errors ? errors : '✓'}</span>` : '';
    return `<button type="button" class="nav-item${state.view === key ? ' active' : ''}" data-action="nav" data-view="${esc(key)}"`
      + `${state.view === key ? ' aria-current="page"' : ''}>${icon(iconName)}<span class="nav-title">${esc(title)}</span>${badge}</button>`;
  }).join(''));
}

// A change of the project draws once the code that made it has finished, so
// that the state it sets afterwards (a new selection, a category) and its own
// call of render cost one drawing, not two.
let drawQueued = false;
function queueDraw() {
  if (drawQueued) return;
  drawQueued = true;
  queueMicrotask(() => { if (drawQueued) draw(); });
}

/** Rebuilds navigation, bars and the current view from the project. */
function draw() {
  drawQueued = false;
  const p = state.p;
  if (!p) return;
  fitSelection(p);
  currentIssues();
  renderNav(currentErrorCount());
  const view = currentView();
  setText('#side-project-name', p.name).title = p.name;
  // The package file's layout: 28 columns, or 27 without "isGift".
  setText('#side-project-profile', `MUDevs • TXT 19/${packageColumns(p)}`);
  setText('#view-crumb', view.title);
  // The work area is the page's main landmark, named after the view it shows.
  if ($('#main').getAttribute('aria-label') !== view.title) $('#main').setAttribute('aria-label', view.title);
  setText('#crumb-profile', 'MUDevs • S' + p.season);
  $('#undo').disabled = !state.past.length;
  $('#redo').disabled = !state.future.length;
  setText('#schema-state', `${p.packages.length} offers • ${p.products.length} products • `
    + (p.imported ? 'Imported profile' : 'Default profile'));
  const focused = focusSelector(document.activeElement);
  patch($('#main'), view.render());
  view.afterRender?.();
  restoreFocus(focused);
  status();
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

function toggleTheme() {
  const light = document.body.classList.toggle('light');
  try { localStorage.setItem('mv-theme', light ? 'light' : 'dark'); } catch { /* storage off: theme lasts for this page */ }
}

async function exitApplication() {
  if (!(await applyInspector())) return;
  try {
    await saveNow();
  } catch (error) {
    // The save banner says why the window stays open; without a failure to
    // show there (none yet recorded), the error is shown as usual, and a
    // damaged workspace also says how to recover (restore or download).
    if (!state.saveError || state.stateBroken) showFailure(error);
    state.exitBlocked = true;
    status();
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

registerTools({
  actions: {
    nav: (event, el) => navigate(el.dataset.view),
    'nav-check': () => navigate('check'),
    undo: () => historyMove(false),
    redo: () => historyMove(true),
    'theme-toggle': toggleTheme,
    'skip-to-content': () => $('#main').focus(),
    quit: exitApplication,
  },
});

// ------------------------------------------------------------ document wiring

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

  document.addEventListener('change', (event) => {
    const handler = changeHandler(event.target);
    if (handler) run(() => handler(event, event.target));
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
  maker.href = MAKER_URL;
  maker.firstChild.textContent = new URL(MAKER_URL).host;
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
async function boot() {
  try {
    if (localStorage.getItem('mv-theme') === 'light') document.body.classList.add('light');
  } catch { /* no storage: dark theme */ }
  let init;
  try {
    decorateFrame();
    const [catalog, reply] = await Promise.all([loadCatalog(), api('init')]);
    init = reply;
    state.baseCatalog = catalog;
    state.p = sealProject(init.project ? assertProject(init.project) : newProject('Moravent Kramo'));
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
    draw();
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
    draw();
    await modal('Damaged workspace',
      '<p>The local file could not be read. It has not been automatically overwritten.</p>'
      + `<div class="code-strip mono">${esc(init.stateError)}</div>`
      + '<p>Use “Restore backup” under Project &amp; guide. Keep a copy of the local folder before attempting recovery.</p>');
  } else if (!init.project) {
    scheduleSave(); // a new workspace: store the project at once (revision 1)
  }
  startHeartbeat();
}

/** Starts the client once every view has registered. */
export function start() {
  setRenderer(draw);
  // Every change of the open project is stored and drawn.
  onProjectChange(() => {
    scheduleSave();
    queueDraw();
  });
  wireDocument();
  boot();
}
