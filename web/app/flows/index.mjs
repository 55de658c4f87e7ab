// The file flows' element actions and file inputs.
import { registerTools } from '../registry.mjs';
import { openInput, takeFiles } from './common.mjs';
import { importShopFiles } from './shopimport.mjs';
import { importProjectFile, newProjectDialog, saveProjectDownload } from './projectfile.mjs';
import { requestExport } from './export.mjs';
import { restoreBackup } from './restore.mjs';
import { importCatalogFiles } from './catalogimport.mjs';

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
    'catalog-import': openInput('catalog-files'),
    'catalog-folder': openInput('catalog-folder'),
  },
  changes: {
    'shop-files': (event, input) => importShopFiles(takeFiles(input)),
    'project-file': (event, input) => importProjectFile(takeFiles(input)[0]),
    'catalog-files': (event, input) => importCatalogFiles(takeFiles(input)),
    'catalog-folder': (event, input) => importCatalogFiles(takeFiles(input)),
  },
});
