// The change history: every edit is one commit on a copy of the project, a
// whole new project (import, open, new) is one replacement, and undo and redo
// move whole projects between two stacks. The history tells its listeners
// that the project changed (the shell saves and renders); it never draws.
//
// A project is replaced, never edited in place, so the project that a change
// leaves behind can go onto the stack as it is: one copy per commit, and that
// copy shares the parts that no change edits.
import { assertProject, clone } from '../../core.mjs';
import { state } from './state.mjs';
import { refreshCatalog } from './catalog.mjs';
import { toast } from '../kit/dialogs.mjs';

const HISTORY_LIMIT = 25;
const AUDIT_LIMIT = 120;
const DISCARD_QUESTION = 'You have unapplied changes in the inspector. Discard them? Use “Apply changes” to keep them.';

// Parts of a project that no change ever edits in place: the imported
// documents (every line of the five files as read) and the project's own
// catalog. Commits share them with the project they copy instead of copying
// them; they are frozen when a project comes in, so a change that tried to
// edit them in place would fail instead of altering the history's projects.
const SHARED_PARTS = new Set(['docs', 'catalogOverride']);

function freezeDeep(value) {
  if (value && typeof value === 'object' && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const inner of Object.values(value)) freezeDeep(inner);
  }
  return value;
}

/** Freezes the shared parts of a project that enters the session (start, import, open, restore). */
export function sealProject(project) {
  for (const part of SHARED_PARTS) freezeDeep(project?.[part]);
  return project;
}

/** A working copy of a project: every part copied but the shared ones, in the same key order. */
function workingCopy(project) {
  const copy = {};
  for (const [key, value] of Object.entries(project)) {
    copy[key] = SHARED_PARTS.has(key) ? freezeDeep(value) : clone(value);
  }
  return copy;
}

const listeners = [];

/** `listener(kind)` runs after every change of the open project: "commit", "replace", "undo" or "redo". */
export function onProjectChange(listener) {
  listeners.push(listener);
}

function changed(kind) {
  refreshCatalog();
  for (const listener of listeners) listener(kind);
}

/** Asks before unapplied inspector input is lost; false keeps it. */
export function hasDirtyGuard() {
  if (!state.dirty) return true;
  if (!window.confirm(DISCARD_QUESTION)) return false;
  state.dirty = false;
  state.draft = null;
  return true;
}

// The inspector hands in the routine that applies its form.
let applyPending = null;
export function setInspectorApply(apply) {
  applyPending = apply;
}

/**
 * Applies pending inspector input before a flow that needs the project
 * complete (save, export, exit); true when nothing is pending or the input
 * was applied.
 */
export async function applyInspector() {
  if (!state.dirty) return true;
  if (!applyPending) return false;
  await applyPending();
  return !state.dirty;
}

/**
 * One edit: `change` works on a copy, the copy must still be a valid project,
 * and only then does it become current as one undo step. A throw anywhere
 * leaves project and history as they were.
 */
export function commit(label, change) {
  const kept = state.p;
  const next = workingCopy(kept);
  const result = change(next);
  assertProject(next);
  const at = new Date().toISOString();
  next.updatedAt = at;
  next.audit = [...(Array.isArray(next.audit) ? next.audit : []), { at, action: label }].slice(-AUDIT_LIMIT);
  state.past.push({ p: kept, label });
  if (state.past.length > HISTORY_LIMIT) state.past.shift();
  state.future = [];
  state.p = next;
  state.dirty = false;
  state.draft = null;
  changed('commit');
  return result;
}

/** Replaces the whole project (import, open, new) as one undo step. */
export function changeProject(project, label) {
  if (!hasDirtyGuard()) return false;
  assertProject(project);
  sealProject(project);
  state.past.push({ p: state.p, label });
  state.future = [];
  state.p = project;
  state.dirty = false;
  state.packageId = '';
  state.productId = '';
  state.batch = new Set();
  state.curKey = project.currencies[0]?.key ?? '';
  state.catFilter = '';
  changed('replace');
  return true;
}

/** One undo (redo = false) or redo step. */
export function historyMove(redo) {
  if (!hasDirtyGuard()) return;
  const source = redo ? state.future : state.past;
  const target = redo ? state.past : state.future;
  if (!source.length) return;
  const entry = source.pop();
  target.push({ p: state.p, label: entry.label });
  state.p = entry.p;
  state.packageId = '';
  state.productId = '';
  state.batch = new Set();
  changed(redo ? 'redo' : 'undo');
  toast((redo ? 'Redone: ' : 'Undone: ') + entry.label);
}
