// The status bar and the save banner: what the session says about saving,
// the work in progress and input not applied yet, shown at the bottom of the
// window, and the banner that stays while saving fails.
import { saveState } from '../session/saving.mjs';
import { activity } from '../session/activity.mjs';
import { hasPendingInput } from '../registry.mjs';
import { $, esc } from '../kit/markup.mjs';

export const SAVED = 'Saved locally • verified on disk';

// Exit was refused because a save failed: the save banner says so too.
let exitBlocked = false;
let shown = false;

/** The status bar and banner are drawn from now on (the shell is on screen), or no more. */
export function showStatusBar(on) {
  shown = on;
  if (on) showStatus();
}

/** Exit stopped because the last save failed (said in the banner until a save succeeds). */
export function blockExit() {
  exitBlocked = true;
  showStatus();
}

function derivedStatus(save) {
  const work = activity();
  if (work) return [work, 'busy'];
  if (hasPendingInput()) return ['Unapplied changes in the inspector', 'busy'];
  if (save.writing) return ['Saving and verifying…', 'busy'];
  if (save.error) return ['Save failed: ' + save.error, 'error'];
  if (save.pending) return ['Saving…', 'busy'];
  return [SAVED, 'normal'];
}

/**
 * The danger banner that stays while saving fails: the host's words and what
 * to do, until a save succeeds. It also says why Exit stopped. Rewritten only
 * when its text changes, so that it is announced once.
 */
function showSaveBanner(save) {
  const banner = $('#save-banner');
  if (!banner) return;
  const unsaved = save.broken || save.pending;
  const failing = save.error !== '' && unsaved;
  if (!failing) exitBlocked = false;
  const reason = failing ? save.error.replace(/\.?$/, '.') : '';
  const key = failing ? `${reason}|${exitBlocked}` : '';
  if (banner.dataset.key === key) return;
  banner.dataset.key = key;
  banner.hidden = !failing;
  banner.innerHTML = failing
    ? `<b>Save failed:</b> ${esc(reason)} Your changes exist only in this window. Save a .mvkramo copy.`
      + (exitBlocked ? ' Exit application stopped so that they are not lost.' : '')
      + ' <button type="button" class="button secondary" data-action="save-project">Save .mvkramo</button>'
    : '';
}

/** Shows the state of saving, the work in progress or pending input in the status bar. */
export function showStatus() {
  if (!shown) return;
  const save = saveState();
  const [text, mode] = derivedStatus(save);
  const label = $('#save-state');
  if (label.textContent !== text) {
    label.textContent = text;
    label.title = text;
  }
  const dot = `save-dot ${mode === 'error' || mode === 'busy' ? mode : ''}`.trim();
  if ($('#save-dot').className !== dot) $('#save-dot').className = dot;
  showSaveBanner(save);
}
