// Long work in progress (reading files for an import, building an archive,
// writing an export): what the status bar says while it runs. The flows set
// it; the shell shows it.
let text = '';
const listeners = [];

/** The work in progress, or '' when none. */
export const activity = () => text;

/** `listener()` runs whenever the work in progress changes. */
export function onActivityChange(listener) {
  listeners.push(listener);
}

/** Says what is being done now (each step of a long work may say it again). */
export function showActivity(what) {
  text = what;
  for (const listener of listeners) listener();
}

/** The work has ended, done or failed. */
export const endActivity = () => showActivity('');
