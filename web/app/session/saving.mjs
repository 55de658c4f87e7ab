// Talking to the local host: API calls, the status bar, the autosave chain and
// the heartbeat that keeps the host from stopping while the window is open.
import { state } from './state.mjs';
import { $, esc } from '../kit/markup.mjs';
import { toast } from '../kit/dialogs.mjs';

export const NOT_RESPONDING = 'The local application is not responding. Reopen Moravent Kramo Studio.';
export const DAMAGED_WORKSPACE = 'The workspace is damaged. Restore a backup or download your project before continuing.';
export const CONNECTION_CLOSED = 'Local connection closed. Reopen the application.';
const AUTOSAVE_DELAY_MS = 450;
const HEARTBEAT_MS = 30000;

/**
 * One call of the host API, relative to the page so it carries the access-token
 * prefix. GET without a body, POST with a JSON body; never cached.
 */
export async function api(path, body) {
  const init = body === undefined
    ? { cache: 'no-store' }
    : { method: 'POST', cache: 'no-store', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) };
  const reply = await fetch('api/' + path, init);
  let data;
  try {
    data = await reply.json();
  } catch {
    // The gate answers refusals in plain text: the page is not talking to its host.
    throw new Error(NOT_RESPONDING);
  }
  if (!reply.ok) {
    throw new Error(data && typeof data.error === 'string' && data.error ? data.error : 'Error ' + reply.status);
  }
  return data;
}

function derivedStatus() {
  if (state.dirty) return ['Unapplied changes in the inspector', 'busy'];
  if (state.saveError) return ['Save failed: ' + state.saveError, 'error'];
  if (state.savedGeneration < state.generation) return ['Saving…', 'busy'];
  return ['Saved locally • verified on disk', 'normal'];
}

/**
 * The danger banner that stays while saving fails: the host's words and what
 * to do, until a save succeeds. It also says why Exit stopped. Rewritten only
 * when its text changes, so that it is announced once.
 */
function showSaveBanner() {
  const banner = $('#save-banner');
  if (!banner) return;
  const unsaved = state.stateBroken || state.savedGeneration < state.generation;
  const failing = state.ready && state.saveError !== '' && unsaved;
  if (!failing) state.exitBlocked = false;
  const reason = failing ? state.saveError.replace(/\.?$/, '.') : '';
  const key = failing ? `${reason}|${state.exitBlocked}` : '';
  if (banner.dataset.key === key) return;
  banner.dataset.key = key;
  banner.hidden = !failing;
  banner.innerHTML = failing
    ? `<b>Save failed:</b> ${esc(reason)} Your changes exist only in this window. Save a .mvkramo copy.`
      + (state.exitBlocked ? ' Exit application stopped so that they are not lost.' : '')
      + ' <button type="button" class="button secondary" data-action="save-project">Save .mvkramo</button>'
    : '';
}

/** Shows `text` with `mode`, or without a text the state of saving. */
export function status(text, mode) {
  if (!state.ready) return;
  if (text === undefined) [text, mode] = derivedStatus();
  $('#save-state').textContent = text;
  $('#save-state').title = text;
  $('#save-dot').className = `save-dot ${mode === 'error' || mode === 'busy' ? mode : ''}`.trim();
  showSaveBanner();
}

/**
 * The toast of a change the user made: while saving fails, the change exists
 * only in this window, and the toast says so instead of calling it saved.
 */
export function toastChange(done, notSaved) {
  if (state.saveError) toast(notSaved, 'warning');
  else toast(done);
}

/** One more change to store: a burst of changes within 450 ms is one save. */
export function scheduleSave() {
  state.generation += 1;
  status();
  clearTimeout(state.saveTimer);
  state.saveTimer = setTimeout(() => {
    state.saveTimer = null;
    saveNow().catch(() => {}); // the status bar shows the failure
  }, AUTOSAVE_DELAY_MS);
}

/**
 * Stores the project as it is now, after every earlier save has finished.
 * Resolves when the host confirmed it (or a later save already covers it).
 */
export function saveNow() {
  clearTimeout(state.saveTimer);
  state.saveTimer = null;
  if (state.stateBroken) return Promise.reject(new Error(DAMAGED_WORKSPACE));
  const target = state.generation;
  // The project is replaced, never edited in place: the object on screen now
  // is the copy this step sends, whatever changes after it.
  const copy = state.p;
  const step = state.saving.catch(() => {}).then(async () => {
    if (state.savedGeneration >= target) return;
    status('Saving and verifying…', 'busy');
    try {
      // Read the revision only now: a step queued behind another one sends
      // the revision that the earlier step brought back.
      const reply = await api('autosave', { revision: state.revision, project: copy });
      state.revision = reply.revision;
      state.savedGeneration = Math.max(state.savedGeneration, target);
      state.saveError = '';
      status();
    } catch (error) {
      state.saveError = error.message;
      status();
      throw error;
    }
  });
  state.saving = step;
  return step;
}

let heartbeatTimer = null;

export function startHeartbeat() {
  clearInterval(heartbeatTimer);
  heartbeatTimer = setInterval(async () => {
    if (!state.ready) return;
    try {
      await api('heartbeat');
    } catch {
      state.saveError = CONNECTION_CLOSED;
      status();
    }
  }, HEARTBEAT_MS);
}

export function stopHeartbeat() {
  clearInterval(heartbeatTimer);
  heartbeatTimer = null;
}
