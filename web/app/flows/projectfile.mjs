// The editable project file (.mvkramo): download, open, and a new empty project.
import {
  projectJSON, fromJSON, newProject, assertStorable,
} from '../../core.mjs';
import { project } from '../session/project.mjs';
import { saveNow } from '../session/saving.mjs';
import { applyPendingInput, leaveGuard } from '../registry.mjs';
import { field, selectField } from '../kit/markup.mjs';
import { toast, modal, closeModal, confirm } from '../kit/dialogs.mjs';
import {
  LIMITS, MSG, download, safeName, replaceAndShowShop,
} from './common.mjs';

export async function saveProjectDownload() {
  if (!(await applyPendingInput())) return;
  try {
    await saveNow();
  } catch {
    toast('Autosave failed. The .mvkramo copy will be downloaded separately.', 'warning');
  }
  download(projectJSON(project()), safeName(project().name) + '.mvkramo', 'application/json;charset=utf-8');
  toast('The editable .mvkramo copy has been sent to your downloads.');
}


export async function importProjectFile(file) {
  if (!file) return;
  if (file.size > LIMITS.projectFile) throw new Error(MSG.projectFile);
  const opened = assertStorable(fromJSON(await file.text(), file.name));
  const question = `Open “${opened.name}” with ${opened.packages.length} offers? `
    + 'The current project remains available through Undo.';
  if (!(await confirm('Open project', question, 'Open'))) return;
  if (!(await replaceAndShowShop(opened, 'Open .mvkramo project'))) return;
  toast('Project opened.');
}

const newProjectBody = () => '<p>Start an empty shop using the MUDevs TXT profile. '
  + 'Save your current project as .mvkramo before starting over.</p>'
  + '<div class="fields two">'
  + field('new-project-name', 'Project name', 'Moravent Kramo', 'text', { maxlength: 90 })
  + selectField('new-project-season', 'Season', [['20', '20'], ['21', '21']], '21')
  + '</div>';

export async function newProjectDialog() {
  if (!(await leaveGuard())) return;
  const choice = await modal('New project', newProjectBody(), [
    { id: 'cancel', label: 'Cancel' },
    { id: 'new-project-create', label: 'Create project', class: 'primary' },
  ]);
  if (choice !== 'new-project-create') {
    closeModal();
    return;
  }
  const dialog = document.getElementById('dialog');
  const name = dialog.querySelector('[name="new-project-name"]').value.trim();
  const season = dialog.querySelector('[name="new-project-season"]').value;
  closeModal();
  if (!name) throw new Error(MSG.nameRequired);
  await replaceAndShowShop(assertStorable(newProject(name, season)), 'New project');
}
