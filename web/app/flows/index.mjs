// The file flows' element actions and file inputs.
import { registerTools } from '../registry.mjs';
import { openInput, takeFiles } from './common.mjs';
import { importShopFiles } from './shopimport.mjs';
import { importProjectFile, newProjectDialog, saveProjectDownload } from './projectfile.mjs';
import { requestExport } from './export.mjs';
import { restoreBackup } from './restore.mjs';

export { requestExport, saveProjectDownload, restoreBackup };

registerTools({
  actions: {
    'open-project': openInput('project-file'),
    'import-shop': openInput('shop-files'),
    import: openInput('shop-files'),
    'save-project': () => saveProjectDownload(),
    export: () => requestExport(),
    'new-project': () => newProjectDialog(),
    restore: () => restoreBackup(),
  },
  changes: {
    'shop-files': (event, input) => importShopFiles(takeFiles(input)),
    'project-file': (event, input) => importProjectFile(takeFiles(input)[0]),
  },
});
