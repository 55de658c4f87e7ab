// The open project and its history. Every edit is one commit: a change on a
// working project that copies only the rows it writes (web/core/sharing.mjs),
// so the new project shares everything else with the one before, and the
// history keeps whole projects that cost about what changed. A whole new
// project (import, open, new, restore) replaces the open one. Undo and redo
// move projects between two stacks.
//
// This module holds the data and announces every change; it never draws,
// asks or saves: the shell listens and does that.
import {
  assertProject, finishChange, freezeDeep, freezeRows, workingProject,
} from '../../core.mjs';

const HISTORY_LIMIT = 25;
const AUDIT_LIMIT = 120;

const session = {
  p: null,
  baseCatalog: null, // catalog.json as shipped
  past: [],          // {p, label}, newest last
  future: [],        // {p, label}, newest last
};

/** The open project. */
export const project = () => session.p;
/** The built-in catalog (catalog.json). */
export const baseCatalog = () => session.baseCatalog;
export const canUndo = () => session.past.length > 0;
export const canRedo = () => session.future.length > 0;
/** Labels of the undo steps, oldest first. */
export const undoLabels = () => session.past.map((entry) => entry.label);

const listeners = [];

/**
 * `listener(kind, detail)` runs after every change of the open project.
 * kind: "start", "commit", "replace", "undo", "redo" or "restore"; detail:
 * {label} of the step, and {checks, catalog} of a commit whose checks ran
 * before it.
 */
export function onProjectChange(listener) {
  listeners.push(listener);
}

function announce(kind, detail = {}) {
  for (const listener of listeners) listener(kind, detail);
}

// Parts of a project that no change edits in place: the imported documents
// (every line of the five files as read) and the project's own catalog. They
// are frozen when a project comes in, like every row, so results derived
// from them can be kept and an edit in place fails instead of altering the
// history's projects.
const SHARED_PARTS = ['docs', 'catalogOverride'];

/** Freezes what a project that enters the session shares from then on: its rows, documents and catalog. */
export function sealProject(p) {
  for (const part of SHARED_PARTS) freezeDeep(p?.[part]);
  return freezeRows(p);
}

/** The first project of the session (from the workspace, or a new one). */
export function startProject(p, catalog) {
  session.baseCatalog = catalog;
  session.p = sealProject(assertProject(p));
  session.past = [];
  session.future = [];
  announce('start');
}

function stamp(next, label) {
  const at = new Date().toISOString();
  return {
    ...next,
    updatedAt: at,
    audit: [...(Array.isArray(next.audit) ? next.audit : []), { at, action: label }].slice(-AUDIT_LIMIT),
  };
}

// A commit keeps the history at its limit by dropping the oldest step; a
// replacement of the whole project is one more step on top, which the next
// commit keeps.
function push(next, label, kind, detail = {}) {
  session.past.push({ p: session.p, label });
  if (kind === 'commit' && session.past.length > HISTORY_LIMIT) session.past.shift();
  session.future = [];
  session.p = next;
  announce(kind, { ...detail, label });
}

/**
 * One edit: `change` works on a working project of the open one, the result
 * must still be a valid project, and only then does it become current as one
 * undo step. A throw anywhere leaves project and history as they were.
 * Returns what `change` returned.
 */
export function commit(label, change) {
  const work = workingProject(session.p);
  const result = change(work);
  const next = stamp(finishChange(work), label);
  assertProject(next);
  push(next, label, 'commit');
  return result;
}

/**
 * One edit already made and checked: `next` is the open project with some
 * rows replaced (sharing the rest). `checks` are the issues its checks gave
 * with `catalog`; they come with the announcement, so the new project keeps
 * them (the change list and the time, which the commit adds, are read by no
 * rule).
 */
export function commitProject(label, next, { checks, catalog } = {}) {
  const done = stamp(sealProject(next), label);
  assertProject(done);
  push(done, label, 'commit', checks ? { checks, catalog } : {});
}

/** Replaces the whole project (import, open, new) as one undo step. */
export function replaceProject(p, label) {
  assertProject(p);
  push(sealProject(p), label, 'replace');
}

/** One undo (redo = false) or redo step; the label of the step, or null when there is none. */
export function historyMove(redo) {
  const source = redo ? session.future : session.past;
  const target = redo ? session.past : session.future;
  if (!source.length) return null;
  const entry = source.pop();
  target.push({ p: session.p, label: entry.label });
  session.p = entry.p;
  announce(redo ? 'redo' : 'undo', { label: entry.label });
  return entry.label;
}

/** The project read back from the workspace backup: open, with an empty history. */
export function restoredProject(p) {
  session.p = sealProject(assertProject(p));
  session.past = [];
  session.future = [];
  announce('restore');
}
