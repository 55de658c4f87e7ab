// Restoring the workspace backup that the host keeps one save behind.
import { assertProject } from '../../core.mjs';
import { state } from '../session/state.mjs';
import { refreshCatalog } from '../session/catalog.mjs';
import { api } from '../session/saving.mjs';
import { sealProject } from '../session/history.mjs';
import { toast, confirm } from '../kit/dialogs.mjs';
import { render } from '../registry.mjs';


/** Waits until the autosave chain is quiet, including steps queued while waiting. */
async function settleSaves() {
  let chain;
  do {
    chain = state.saving;
    await Promise.resolve(chain).catch(() => {});
  } while (chain !== state.saving);
}

export async function restoreBackup() {
  const question = 'Replace the workspace with the previously saved version? '
    + 'Download the current project first to keep a copy.';
  if (!(await confirm('Restore backup', question, 'Restore'))) return;
  clearTimeout(state.saveTimer);
  state.saveTimer = null;
  await settleSaves();
  const reply = await api('restore', {});
  const project = assertProject(reply.project);
  state.p = sealProject(project);
  state.revision = reply.revision;
  state.stateBroken = false;
  state.dirty = false;
  state.draft = null;
  state.saveError = '';
  state.packageId = '';
  state.productId = '';
  state.past = [];
  state.future = [];
  state.generation += 1;
  state.savedGeneration = state.generation; // the restored state is already stored
  refreshCatalog();
  render();
  toast('Backup restored.');
}
