// The shell of the browser client: it starts the client, listens to what the
// session announces and turns it into drawing, saving, the status bar and
// toasts, and runs the shell's own commands (undo, redo, theme, exit). It
// knows the views only through the registry.
import {
  MAKER_URL, assertProject, newProject,
} from '../../core.mjs';
import { historyMove, onProjectChange, startProject } from '../session/project.mjs';
import { onSelectionChange } from '../session/selection.mjs';
import { onActivityChange } from '../session/activity.mjs';
import {
  api, onSaveChange, saveNow, saveState, scheduleSave, startHeartbeat, startSaving, stopHeartbeat,
} from '../session/saving.mjs';
import { $, esc, icon } from '../kit/markup.mjs';
import { toast, modal, confirm } from '../kit/dialogs.mjs';
import {
  action, applyPendingInput, hasPendingInput, leaveGuard, navigate, onPendingChange, registerTools, setRenderer,
  showView,
} from '../registry.mjs';
import { draw } from './frame.mjs';
import { blockExit, showStatus, showStatusBar } from './status.mjs';
import { showFailure, wireDocument } from './events.mjs';

const STOPPED_TEXT = 'Project saved. The application has stopped. You may close this window.';

let ready = false; // the shell is on screen: status bar and shortcuts active

// ------------------------------------------------------------ drawing

// Changes draw once the code that made them has finished, so that a change
// followed by a new selection costs one drawing, not two.
let drawQueued = false;
function queueDraw() {
  if (drawQueued) return;
  drawQueued = true;
  queueMicrotask(() => {
    if (drawQueued) drawNow();
  });
}

function drawNow() {
  drawQueued = false;
  if (!ready) return;
  draw();
  showStatus();
}

// ------------------------------------------------------------ commands

/** One undo or redo step, after the unapplied-input guard. */
async function historyStep(redo) {
  if (!(await leaveGuard())) return;
  const label = historyMove(redo);
  if (label !== null) toast((redo ? 'Redone: ' : 'Undone: ') + label);
}

function toggleTheme() {
  const light = document.body.classList.toggle('light');
  try { localStorage.setItem('mv-theme', light ? 'light' : 'dark'); } catch { /* storage off: theme lasts for this page */ }
}

async function exitApplication() {
  if (!(await applyPendingInput())) return;
  try {
    await saveNow();
  } catch (error) {
    // The save banner says why the window stays open; without a failure to
    // show there (none yet recorded), the error is shown as usual, and a
    // damaged workspace also says how to recover (restore or download).
    const save = saveState();
    if (!save.error || save.broken) showFailure(error);
    blockExit();
    return;
  }
  if (!(await confirm('Exit application', 'Applied changes are saved locally. Close Moravent Kramo Studio?', 'Close'))) return;
  await api('quit', {});
  ready = false;
  showStatusBar(false);
  stopHeartbeat();
  $('#shell').hidden = true;
  $('#boot').hidden = false;
  $('#boot-message').textContent = STOPPED_TEXT;
}

registerTools({
  actions: {
    nav: (event, el) => navigate(el.dataset.view),
    'nav-check': () => navigate('check'),
    undo: () => historyStep(false),
    redo: () => historyStep(true),
    'theme-toggle': toggleTheme,
    'skip-to-content': () => $('#main').focus(),
    quit: exitApplication,
  },
});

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
    startProject(init.project ? assertProject(init.project) : newProject('Moravent Kramo'), catalog);
    startSaving({
      revision: init.revision ?? 0, dataPath: init.dataPath ?? '', stateError: init.stateError, stored: Boolean(init.project),
    });
    $('#boot').hidden = true;
    $('#shell').hidden = false;
    ready = true;
    showStatusBar(true);
    drawNow();
  } catch (error) {
    console.error(error);
    ready = false;
    $('#shell').hidden = true;
    $('#boot').hidden = false;
    $('#boot-message').textContent = error.message;
    return;
  }
  if (init.stateError) {
    showView('settings');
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
  setRenderer(drawNow);
  // Every change of the open project is stored and drawn; a choice, the
  // state of saving, work in progress and pending input show as they change.
  onProjectChange((kind) => {
    if (kind !== 'start' && kind !== 'restore') scheduleSave();
    queueDraw();
  });
  onSelectionChange(queueDraw);
  onSaveChange(showStatus);
  onActivityChange(showStatus);
  onPendingChange(showStatus);
  wireDocument({
    ready: () => ready,
    save: (event) => action('save-project', event, null),
    history: historyStep,
    leaving: () => hasPendingInput() || (ready && saveState().pending),
  });
  boot();
}

