// Talking to the local host: API calls, the autosave chain and the heartbeat
// that keeps the host from stopping while the window is open. This module
// holds the state of saving and announces every change of it; the shell
// shows it (status bar, save banner).
import { project } from './project.mjs';

export const NOT_RESPONDING = 'The local application is not responding. Reopen Moravent Kramo Studio.';
export const DAMAGED_WORKSPACE = 'The workspace is damaged. Restore a backup or download your project before continuing.';
export const CONNECTION_CLOSED = 'Local connection closed. Reopen the application.';
const AUTOSAVE_DELAY_MS = 450;
const HEARTBEAT_MS = 30000;

const save = {
  revision: 0,           // workspace revision the next autosave sends
  dataPath: '',          // workspace directory reported by the host
  broken: false,         // the host could not read workspace.json at start
  error: '',             // why the last save failed ('' after a success)
  generation: 0,         // changes scheduled for saving so far
  savedGeneration: -1,   // generation the host last confirmed as stored
  writing: false,        // a save request is on its way
  timer: null,
  chain: Promise.resolve(), // save requests, one after the other
};

const listeners = [];

/** `listener()` runs after every change of the state of saving. */
export function onSaveChange(listener) {
  listeners.push(listener);
}

function announce() {
  for (const listener of listeners) listener();
}

/**
 * The state of saving: {error, broken, writing, scheduled (a save waits for
 * its delay), pending (changes not yet confirmed as stored), dataPath,
 * revision}.
 */
export function saveState() {
  return {
    error: save.error,
    broken: save.broken,
    writing: save.writing,
    scheduled: save.timer !== null,
    pending: save.savedGeneration < save.generation,
    dataPath: save.dataPath,
    revision: save.revision,
  };
}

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

/**
 * What the host said at start: the stored revision, the workspace folder, a
 * workspace it could not read (`stateError`), and whether the project came
 * from the workspace (`stored`) or is new and still to be stored.
 */
export function startSaving({
  revision = 0, dataPath = '', stateError = '', stored = false,
}) {
  save.revision = revision;
  save.dataPath = dataPath;
  save.broken = Boolean(stateError);
  save.error = stateError || '';
  save.savedGeneration = stored ? save.generation : -1;
  announce();
}

/** One more change to store: a burst of changes within 450 ms is one save. */
export function scheduleSave() {
  save.generation += 1;
  clearTimeout(save.timer);
  save.timer = setTimeout(() => {
    save.timer = null;
    saveNow().catch(() => {}); // the status bar shows the failure
  }, AUTOSAVE_DELAY_MS);
  announce();
}

/** Stops a scheduled save from starting (a restore replaces what it would store). */
export function cancelScheduledSave() {
  clearTimeout(save.timer);
  save.timer = null;
}

/**
 * Stores the project as it is now, after every earlier save has finished.
 * Resolves when the host confirmed it (or a later save already covers it).
 */
export function saveNow() {
  cancelScheduledSave();
  if (save.broken) return Promise.reject(new Error(DAMAGED_WORKSPACE));
  const target = save.generation;
  // The project is replaced, never edited in place: the object open now is
  // the copy this step sends, whatever changes after it.
  const copy = project();
  const step = save.chain.catch(() => {}).then(async () => {
    if (save.savedGeneration >= target) return;
    save.writing = true;
    announce();
    try {
      // Read the revision only now: a step queued behind another one sends
      // the revision that the earlier step brought back.
      const reply = await api('autosave', { revision: save.revision, project: copy });
      save.revision = reply.revision;
      save.savedGeneration = Math.max(save.savedGeneration, target);
      save.error = '';
    } catch (error) {
      save.error = error.message;
      throw error;
    } finally {
      save.writing = false;
      announce();
    }
  });
  save.chain = step;
  return step;
}

/** Waits until the autosave chain is quiet, including steps queued while waiting. */
export async function settleSaves() {
  let chain;
  do {
    chain = save.chain;
    await Promise.resolve(chain).catch(() => {});
  } while (chain !== save.chain);
}

/** The workspace was restored from its backup: the host holds what is open now, at `revision`. */
export function adoptRestore(revision) {
  save.revision = revision;
  save.broken = false;
  save.error = '';
  save.generation += 1;
  save.savedGeneration = save.generation;
  announce();
}

let heartbeatTimer = null;

export function startHeartbeat() {
  clearInterval(heartbeatTimer);
  heartbeatTimer = setInterval(async () => {
    try {
      await api('heartbeat');
    } catch {
      save.error = CONNECTION_CLOSED;
      announce();
    }
  }, HEARTBEAT_MS);
}

export function stopHeartbeat() {
  clearInterval(heartbeatTimer);
  heartbeatTimer = null;
}
