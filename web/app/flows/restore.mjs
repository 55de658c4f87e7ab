// Restoring the workspace backup that the host keeps one save behind.
import { restoredProject } from '../session/project.mjs';
import {
  adoptRestore, api, cancelScheduledSave, settleSaves,
} from '../session/saving.mjs';
import { toast, confirm } from '../kit/dialogs.mjs';
import { discardPendingInput } from '../registry.mjs';

export async function restoreBackup() {
  const question = 'Replace the workspace with the previously saved version? '
    + 'Download the current project first to keep a copy.';
  if (!(await confirm('Restore backup', question, 'Restore'))) return;
  cancelScheduledSave();
  await settleSaves();
  const reply = await api('restore', {});
  // The restored project is what the host holds now: input for the old one goes.
  discardPendingInput();
  restoredProject(reply.project);
  adoptRestore(reply.revision);
  toast('Backup restored.');
}
