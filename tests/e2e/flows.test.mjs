// File flows end to end: the real host, Debian Chromium, the fixture shop.
// Import (loose files in other letter case, a zip made by the zip tool),
// cancel, confirm, export to a folder and as a zip archive, the export gate,
// the project file round trip, and the restore of the workspace backup.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtemp, mkdir, copyFile, readFile, writeFile, rm, stat, truncate } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import JSZip from 'jszip';
import { MAKER_URL } from '../../web/core/layout.mjs';
import { startHost, launchBrowser, artifactsDir } from './harness.mjs';
import { SAVED, openStudio, useStudio, saved, toastWith, readWorkspace, saveSettings } from './shell-helpers.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const SHOP = join(root, 'tests', 'fixtures', 'shop');
const FILES = ['CashShopProduct.txt', 'CashShopPackage.txt', 'IBSProduct.txt', 'IBSPackage.txt', 'IBSCategory.txt'];
const exportPath = (name) => (name.startsWith('Cash') ? 'Server/' : 'Client/') + name;
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

let work;
let browser;
before(async () => {
  work = await mkdtemp(join(tmpdir(), 'kramo-flows-'));
  await mkdir(artifactsDir, { recursive: true });
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await rm(work, { recursive: true, force: true });
});


/** Copies the fixture shop into `dir`, each file renamed by `rename`. */
async function copyShop(dir, rename = (name) => name) {
  await mkdir(dir, { recursive: true });
  return Promise.all(FILES.map(async (name) => {
    const target = join(dir, rename(name));
    await copyFile(join(SHOP, name), target);
    return target;
  }));
}

const fixtureBytes = (name) => readFile(join(SHOP, name));
const dialog = (page) => page.locator('#dialog[open]');
const dialogChoice = (page, id) => page.locator(`#dialog[open] [data-dialog="${id}"]`);

/** Chooses files in the shop input and waits for the "Import checked" dialog. */
async function chooseShop(page, paths) {
  await page.locator('#shop-files').setInputFiles(paths);
  await dialog(page).filter({ hasText: 'Import checked' }).waitFor();
  return dialog(page).innerText();
}

async function importShop(page, paths, { waitSaved = true } = {}) {
  const text = await chooseShop(page, paths);
  await dialogChoice(page, 'import-open').click();
  await toastWith(page, 'All five files imported without dropping rows.').waitFor();
  if (waitSaved) await saved(page);
  return text;
}

/**
 * Opens the export dialog and picks `choice`. With `warnings` (their number) the
 * dialog must list them and wait for the acknowledgement, which is then ticked;
 * without, it must not ask for one.
 */
async function exportVia(page, choice, { warnings = 0 } = {}) {
  await page.locator('#export').click();
  await dialog(page).filter({ hasText: 'Export client + server' }).waitFor();
  const button = dialogChoice(page, choice);
  assert.equal(await page.locator('#export-ack').count(), warnings ? 1 : 0, `acknowledgement asked for ${warnings} warnings`);
  if (warnings) {
    assert.match(await dialog(page).innerText(), new RegExp(`${warnings} warnings to review`));
    assert.equal(await button.isDisabled(), true, 'export stays disabled until the warnings are acknowledged');
    await page.locator('#export-ack').check();
  }
  assert.equal(await button.isEnabled(), true);
  await button.click();
}

describe('shop import and export', () => {
  let host;
  let page;
  useStudio(() => browser, (h, p) => { host = h; page = p; });

  test('a new project cannot be exported: the gate shows the Validation view', async () => {
    await page.locator('#export').click();
    await toastWith(page, 'Export blocked: resolve 1 errors.').waitFor();
    assert.equal(await dialog(page).count(), 0);
    const main = await page.locator('#main').innerText();
    assert.match(main, /1 errors block export/);
    assert.match(main, /1 warnings\. File validation does not replace/);
    await page.screenshot({ path: join(artifactsDir, 'flows-validation-new-project.png') });
  });

  test('Export files view of a new project: encoding, size, lines and origin per file', async () => {
    await page.locator('#nav [data-view="files"]').click();
    const meta = () => page.locator('#main .file-meta').innerText();
    assert.match(await meta(), /^utf-8 · [1-9][\d,]* bytes · 3 lines$/);
    assert.match(await page.locator('#main').innerText(), /File generated from the default profile/);
    await page.locator('[data-action="file-tab"][data-file="IBSProduct.txt"]').click();
    assert.equal(await meta(), 'utf-8 · 0 bytes · 0 lines');
  });

  test('loose files in other letter case: cancel changes nothing, confirm imports', async () => {
    const paths = await copyShop(join(work, 'lower'), (name) => name.toLowerCase());
    await writeFile(join(work, 'lower', 'notes.txt'), 'not a shop file');
    const before = await readWorkspace(host);
    const schema = await page.locator('#schema-state').innerText();

    const text = await chooseShop(page, [...paths, join(work, 'lower', 'notes.txt')]);
    for (const name of FILES) {
      const size = (await fixtureBytes(name)).length;
      assert.match(text, new RegExp(`${name.replace('.', '\\.')}\\s*${size.toLocaleString('en-US')} bytes`));
    }
    assert.match(text, /This will replace the current workspace project\./);
    await page.screenshot({ path: join(artifactsDir, 'flows-import-checked.png') });
    await dialogChoice(page, 'cancel').click();
    assert.equal(await dialog(page).count(), 0);
    assert.equal(await page.locator('#schema-state').innerText(), schema);
    assert.equal(await page.locator('#undo').isDisabled(), true);
    assert.equal(await page.locator('#save-state').innerText(), SAVED);
    assert.deepEqual(await readWorkspace(host), before);

    const confirmed = await importShop(page, paths);
    assert.equal(await page.locator('#undo').isEnabled(), true);
    const stored = (await readWorkspace(host)).project;
    assert.equal(stored.imported, true);
    assert.equal(stored.name, 'Moravent Kramo');
    const counts = `${stored.packages.length} offers, ${stored.products.length} products and ${stored.categories.length} categories.`;
    assert.ok(confirmed.includes(counts), `dialog names ${counts}`);
  });

  test('export to a local folder writes the imported bytes and a matching manifest', async () => {
    await exportVia(page, 'export-folder');
    await dialog(page).filter({ hasText: 'Export created and verified' }).waitFor();
    await page.screenshot({ path: join(artifactsDir, 'flows-export-done.png') });
    const folder = (await page.locator('#export-path').innerText()).trim();
    await dialogChoice(page, 'export-done').click();
    await toastWith(page, 'Export complete. Previous exports were not overwritten.').waitFor();

    assert.ok(folder.startsWith(join(host.dataDir, 'Exports')), folder);
    const manifest = JSON.parse(await readFile(join(folder, 'manifest.json'), 'utf8'));
    for (const name of FILES) {
      const written = await readFile(join(folder, exportPath(name)));
      assert.ok(written.equals(await fixtureBytes(name)), `${name} exported byte for byte`);
      assert.equal(manifest.files[exportPath(name)], sha256(written));
    }
    const project = await readFile(join(folder, 'Project.mvkramo'));
    assert.equal(manifest.files['Project.mvkramo'], sha256(project));
    assert.equal(JSON.parse(project).imported, true);
  });

  test('Export files view of the imported shop: byte-order marks, single-file download, unencodable text', async () => {
    await page.locator('#nav [data-view="files"]').click();
    const meta = () => page.locator('#main .file-meta').innerText();
    const tab = (name) => page.locator(`[data-action="file-tab"][data-file="${name}"]`).click();
    const lineCount = (text) => text.split(/\r\n|\n|\r/).filter((l, i, all) => l || i < all.length - 1).length;
    for (const [name, encoding] of [['CashShopPackage.txt', 'utf-8 · BOM'], ['IBSPackage.txt', 'utf-16le · BOM'], ['IBSCategory.txt', 'utf-8']]) {
      await tab(name);
      const bytes = await fixtureBytes(name);
      const lines = lineCount(bytes.toString(name === 'IBSPackage.txt' ? 'utf16le' : 'latin1'));
      assert.equal(await meta(), `${encoding} · ${bytes.length.toLocaleString('en-US')} bytes · ${lines} lines`, name);
      assert.match(await page.locator('#main').innerText(), /Imported file, structure preserved/);
    }
    const downloading = page.waitForEvent('download');
    await page.locator('#main [data-action="download-txt"]').click();
    const single = await downloading;
    assert.equal(single.suggestedFilename(), 'IBSCategory.txt');
    assert.ok((await readFile(await single.path())).equals(await fixtureBytes('IBSCategory.txt')));

    // "é" in a product name has no place in windows-1251: every tab shows the failure and size 0.
    const failure = 'Character “é” cannot be saved in windows-1251. Change the text or choose a compatible encoding under Project & guide.';
    await page.locator('#nav [data-view="settings"]').click();
    await saveSettings(page, { encoding: 'windows-1251' });
    await page.locator('#nav [data-view="files"]').click();
    for (const name of ['CashShopProduct.txt', 'IBSProduct.txt']) {
      await tab(name);
      assert.equal(await page.locator('#main [role="alert"]').innerText(), failure);
      assert.match(await meta(), /^windows-1251 · 0 bytes · \d+ lines$/);
    }
    assert.match(await page.locator('#main pre').innerText(), /Pet Panda – édition/, 'the text is still shown');
    await page.locator('#main [data-action="download-txt"]').click();
    await toastWith(page, failure).waitFor();
    await page.locator('#nav [data-view="check"]').click();
    assert.match(await page.locator('#main').innerText(), new RegExp(`ERROR\\s+IBSProduct\\.txt: Character “é”`));
    await page.screenshot({ path: join(artifactsDir, 'flows-validation-encoding.png') });
    await page.locator('#undo').click();
    await toastWith(page, 'Undone: Project settings').waitFor();
    await saved(page);
  });

  test('a zip made by the zip tool (subfolder, unrelated files) imports; ZIP export has the fixed layout', async () => {
    const set = join(work, 'zipped');
    await copyShop(join(set, 'Shop', 'Data'));
    await writeFile(join(set, 'Shop', 'readme.md'), 'unrelated');
    execFileSync('zip', ['-qr', join(work, 'shop.zip'), 'Shop'], { cwd: set });
    await importShop(page, [join(work, 'shop.zip')]);

    const downloading = page.waitForEvent('download');
    await exportVia(page, 'export-zip');
    const download = await downloading;
    await toastWith(page, 'The complete ZIP archive has been generated.').waitFor();
    const today = new Date().toISOString().slice(0, 10);
    assert.equal(download.suggestedFilename(), `Moravent Kramo_Kramo_${today}.zip`);
    const file = join(work, 'export.zip');
    await download.saveAs(file);

    const listing = execFileSync('unzip', ['-Z1', file], { encoding: 'utf8' }).trim().split('\n');
    assert.deepEqual(listing, [...FILES.map(exportPath), 'Project.mvkramo', 'manifest.json', 'READ_ME.txt']);
    assert.match(execFileSync('unzip', ['-v', file], { encoding: 'utf8' }), /Defl:N/);

    const zip = await JSZip.loadAsync(await readFile(file));
    const manifestText = await zip.file('manifest.json').async('string');
    const manifest = JSON.parse(manifestText);
    assert.deepEqual(Object.keys(manifest), ['app', 'createdAt', 'profile', 'files']);
    assert.equal(manifest.app, 'Moravent Kramo Studio 1.2 English');
    assert.equal(manifest.profile, 'MUDevs TXT 19/28 + IBS 17/27/7');
    assert.match(manifest.createdAt, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    assert.equal(manifestText, JSON.stringify(manifest, null, 2), 'two-blank indentation, no final line break');
    assert.deepEqual(Object.keys(manifest.files), FILES.map(exportPath));
    for (const name of FILES) {
      const bytes = Buffer.from(await zip.file(exportPath(name)).async('uint8array'));
      assert.ok(bytes.equals(await fixtureBytes(name)), `${name} in the archive byte for byte`);
      assert.equal(manifest.files[exportPath(name)], sha256(bytes));
    }
    const readme = await zip.file('READ_ME.txt').async('string');
    assert.deepEqual(readme.split('\r\n'), [
      `Moravent Kramo Studio \u2014 ${MAKER_URL}`,
      'Back up your live game files. Test this complete export before publishing.',
      'Server: CashShopProduct.txt and CashShopPackage.txt',
      'Client: IBSProduct.txt, IBSPackage.txt and IBSCategory.txt',
      'Use matching files from the same export. Your build may require its own client packaging/encryption step.',
      '',
    ]);
    const project = await zip.file('Project.mvkramo').async('string');
    assert.equal(JSON.parse(project).imported, true);
    assert.match(project, /^\{\n {2}"format": "moravent-kramo",/);
  });

  test('refused selections name the problem and leave the project and history alone', async () => {
    const twoSets = join(work, 'two-sets');
    await copyShop(join(twoSets, 'A'));
    await copyShop(join(twoSets, 'B'));
    execFileSync('zip', ['-qr', join(work, 'two-sets.zip'), 'A', 'B'], { cwd: twoSets });
    const fourOnly = (await copyShop(join(work, 'four'))).filter((path) => !path.endsWith('IBSCategory.txt'));
    // Files of zeros just above each limit; sparse, so they cost no disk space.
    const zeros = async (path, size) => { await mkdir(dirname(path), { recursive: true }); await writeFile(path, ''); await truncate(path, size); return path; };
    const MiB = 1024 * 1024;
    await zeros(join(work, 'inflated', 'CashShopProduct.txt'), 48 * MiB + 1);
    execFileSync('zip', ['-qr', join(work, 'inflated.zip'), 'inflated'], { cwd: work });
    await zeros(join(work, 'at-limit', 'CashShopProduct.txt'), 48 * MiB);
    execFileSync('zip', ['-qr', join(work, 'at-limit.zip'), 'at-limit'], { cwd: work });
    const cases = [
      ['two loose copies of one file', 'shop-files', [...await copyShop(join(work, 'dupA')), join(work, 'two-sets', 'B', 'IBSPackage.txt')],
        'Duplicate file IBSPackage.txt. Select only one language / version.'],
      ['an archive with two sets', 'shop-files', [join(work, 'two-sets.zip')],
        'The archive contains multiple sets of the five files. Select the required set directly.'],
      ['a chosen file above 256 MiB', 'shop-files', [await zeros(join(work, 'huge', 'shop.zip'), 256 * MiB + 1)],
        'The archive exceeds 256 MB. Select the five TXT files directly.'],
      ['loose game files above 48 MiB', 'shop-files', [await zeros(join(work, 'large', 'IBSCategory.txt'), 48 * MiB + 1)],
        'The TXT files exceed the 48 MB limit.'],
      ['an archive declaring above 48 MiB', 'shop-files', [join(work, 'inflated.zip')],
        'The archive contains too much decompressed data.'],
      ['a project file above 500 MiB', 'project-file', [await zeros(join(work, 'huge', 'big.mvkramo'), 500 * MiB + 1)],
        'The project exceeds 500 MB.'],
    ];
    const schema = await page.locator('#schema-state').innerText();
    const undoSteps = await page.evaluate(() => import('./app/session/project.mjs').then((m) => m.undoLabels().length));
    for (const [label, input, paths, message] of cases) {
      await page.locator(`#${input}`).setInputFiles(paths);
      await toastWith(page, message).waitFor();
      assert.equal(await dialog(page).count(), 0, label);
      assert.equal(await page.locator('#schema-state').innerText(), schema, label);
      assert.equal(await page.locator('#save-state').innerText(), SAVED, `${label}: status restored`);
    }
    // A refusal of the import itself lists its faults in a dialog; here the one missing file.
    await page.locator('#shop-files').setInputFiles(fourOnly);
    await dialog(page).filter({ hasText: 'Import refused' }).waitFor();
    assert.match(await dialog(page).innerText(), /IBSCategory\.txt\s+1 fault[\s\S]*Missing IBSCategory\.txt\. Import all five files together\./);
    await dialogChoice(page, 'close').last().click();
    assert.equal(await dialog(page).count(), 0);
    assert.equal(await page.locator('#schema-state').innerText(), schema);
    // Exactly at the 48 MiB limit the size passes, and the import itself refuses.
    const atLimit = [
      ['loose game files of exactly 48 MiB', [await zeros(join(work, 'limit', 'IBSCategory.txt'), 48 * MiB)], 'CashShopProduct.txt'],
      ['an archive of exactly 48 MiB', [join(work, 'at-limit.zip')], 'CashShopPackage.txt'],
    ];
    for (const [label, paths, missing] of atLimit) {
      await page.locator('#shop-files').setInputFiles(paths);
      await dialog(page).filter({ hasText: 'Import refused' }).waitFor();
      assert.ok((await dialog(page).innerText()).includes(`Missing ${missing}. Import all five files together.`), label);
      await dialogChoice(page, 'close').last().click();
      assert.equal(await dialog(page).count(), 0, label);
      assert.equal(await page.locator('#schema-state').innerText(), schema, label);
    }
    assert.equal(await page.evaluate(() => import('./app/session/project.mjs').then((m) => m.undoLabels().length)), undoSteps);
    assert.deepEqual(page.pageErrors, []);
  });
});

describe('project file, new project and backup restore', () => {
  let host;
  let page;
  useStudio(() => browser, (h, p) => { host = h; page = p; });

  test('line counting of the preview: terminators, final line, the 500-line cut', async () => {
    const cases = [
      ['', 0, 0], ['a', 1, 1], ['a\r\n', 1, 1], ['a\r\n\nb\rc', 4, 4], ['x\n'.repeat(500), 500, 500], ['x\n'.repeat(500) + 'y', 501, 500],
    ];
    const got = await page.evaluate((texts) => import('./app/views/files/index.mjs').then((m) => texts.map((text) => {
      const { count, head } = m.scanLines(text);
      return [count, head.length];
    })), cases.map(([text]) => text));
    assert.deepEqual(got, cases.map(([, count, shown]) => [count, shown]));
  });

  test('file names of downloads keep letters of any script', async () => {
    const cases = [
      ['Zürich Шоп 商店', 'Zürich Шоп 商店'],
      ['***', '___'],
      ['', 'Moravent-Kramo'],
      ['a/b:c', 'a_b_c'],
      ['x'.repeat(79) + '😀', 'x'.repeat(79) + '_'],
      ['x'.repeat(79) + '𝐀', 'x'.repeat(79)], // no half of a surrogate pair at the cut
      ['y'.repeat(100), 'y'.repeat(80)],
    ];
    const got = await page.evaluate((names) => import('./app/flows/common.mjs')
      .then((m) => names.map((name) => m.safeName(name))), cases.map(([name]) => name));
    assert.deepEqual(got, cases.map(([, want]) => want));
  });

  test('a blank name is refused; a new project replaces the current one as an undo step', async () => {
    const create = async (name) => {
      await page.locator('#new-project').click();
      await dialog(page).filter({ hasText: 'New project' }).waitFor();
      await page.locator('#dialog [name="new-project-name"]').fill(name);
      await page.locator('#dialog [name="new-project-season"]').selectOption('20');
      await dialogChoice(page, 'new-project-create').click();
    };
    // The same 90-character limit as the settings form.
    await create('N'.repeat(120));
    await page.locator('#side-project-name', { hasText: 'N'.repeat(90) }).waitFor();
    assert.equal((await page.locator('#side-project-name').textContent()).length, 90);
    await page.locator('#undo').click();

    await create('   ');
    await toastWith(page, 'A project name is required.').waitFor();
    assert.equal(await page.locator('#undo').isDisabled(), true);

    await create('Season Twenty');
    await page.locator('#side-project-name', { hasText: 'Season Twenty' }).waitFor();
    await saved(page);
    const stored = (await readWorkspace(host)).project;
    assert.equal(stored.name, 'Season Twenty');
    assert.equal(stored.season, '20');
    assert.equal(await page.locator('#undo').isEnabled(), true);
  });

  test('a saved .mvkramo file opens again after confirmation', async () => {
    const downloading = page.waitForEvent('download');
    await page.locator('#save-project').click();
    const download = await downloading;
    assert.equal(download.suggestedFilename(), 'Season Twenty.mvkramo');
    await toastWith(page, 'The editable .mvkramo copy has been sent to your downloads.').waitFor();
    const file = join(work, 'saved.mvkramo');
    await download.saveAs(file);
    assert.equal(JSON.parse(await readFile(file, 'utf8')).name, 'Season Twenty');

    await page.locator('#project-file').setInputFiles(file);
    await dialog(page).filter({ hasText: 'Open “Season Twenty” with 0 offers?' }).waitFor();
    await dialogChoice(page, 'confirm').click();
    await toastWith(page, 'Project opened.').waitFor();
  });

  test('with warnings only, export lists the first 60 and waits for the acknowledgement; an issue jump reports an unused product', async () => {
    // The fixture shop plus 31 products that no offer references, each priced 0:
    // two warnings apiece, 62 in all, more than the export dialog lists.
    const dir = join(work, 'spare');
    const paths = await copyShop(dir);
    const groups = Array.from({ length: 31 }, (_, i) => 1010 + i);
    const server = join(dir, 'CashShopProduct.txt');
    const spareLines = groups.map((g) => [g, 1000, 0, 7181, ...Array(8).fill(0), ...Array(5).fill(255), 1, 0].join('\t') + '\r\n');
    await writeFile(server, (await readFile(server, 'latin1')).replace('end\r\n', `${spareLines.join('')}end\r\n`), 'latin1');
    const client = join(dir, 'IBSProduct.txt');
    await writeFile(client, (await readFile(client, 'latin1'))
      + groups.map((g) => `\r\n${g}@Spare ${g}@Quantity@1@EA@0@1000@142@145@1@144@673@518@7181@10@138@680`).join(''), 'latin1');
    assert.match(await importShop(page, paths), /0 configuration errors, 62 warnings\./);

    await page.locator('#export').click();
    await dialog(page).filter({ hasText: '62 warnings to review' }).waitFor();
    assert.equal(await page.locator('#dialog[open] details li').count(), 60);
    assert.match(await dialog(page).innerText(), /See the full list under Validation\./);
    const ack = page.locator('#export-ack');
    const buttons = [dialogChoice(page, 'export-zip'), dialogChoice(page, 'export-folder')];
    const states = async () => Promise.all(buttons.map((b) => b.isDisabled()));
    assert.deepEqual(await states(), [true, true]);
    await ack.check();
    assert.deepEqual(await states(), [false, false]);
    await ack.uncheck();
    assert.deepEqual(await states(), [true, true]);
    await page.screenshot({ path: join(artifactsDir, 'flows-export-warnings.png') });
    await dialogChoice(page, 'cancel').click();
    assert.equal(await dialog(page).count(), 0);

    await page.locator('#nav [data-view="check"]').click();
    await page.locator('#main [data-action="issue"]', { hasText: 'Product unused by any package' }).first().click();
    await toastWith(page, 'Unused product: preserved in the files. View the preview or correct the source before importing.').waitFor();
    await assert.rejects(stat(join(host.dataDir, 'Exports')), 'cancel exported nothing');

    // Acknowledged, the same warnings let the export through.
    const downloading = page.waitForEvent('download');
    await exportVia(page, 'export-zip', { warnings: 62 });
    await downloading;
    await toastWith(page, 'The complete ZIP archive has been generated.').waitFor();
  });

  test('restore brings back the previous save, empties the history and saving goes on', async () => {
    const earlier = await readWorkspace(host);
    await importShop(page, await copyShop(join(work, 'restore')));
    const before = await readWorkspace(host);

    await page.locator('#nav [data-view="settings"]').click();
    await page.locator('#main [data-action="restore"]').click();
    await dialog(page).filter({ hasText: 'Restore backup' }).waitFor();
    await dialogChoice(page, 'confirm').click();
    await toastWith(page, 'Backup restored.').waitFor();

    const after = await readWorkspace(host);
    assert.equal(after.revision, before.revision + 1);
    assert.deepEqual(after.project, earlier.project);
    assert.equal(await page.locator('#undo').isDisabled(), true);
    assert.equal(await page.locator('#redo').isDisabled(), true);
    assert.equal(await page.locator('#save-state').innerText(), SAVED);

    // The next change is saved on top of the restored revision, without a conflict.
    await importShop(page, await copyShop(join(work, 'again')));
    assert.equal((await readWorkspace(host)).revision, after.revision + 1);
  });
});

describe('export from a damaged workspace', () => {
  test('both kinds of export stop at the autosave; the project file still downloads, with a warning', async () => {
    const dataDir = await mkdtemp(join(tmpdir(), 'kramo-flows-damaged-'));
    await writeFile(join(dataDir, 'workspace.json'), '{"revision": 3, "project": ');
    const host = await startHost(dataDir);
    try {
      const page = await openStudio(browser, host, { waitSaved: false });
      await dialog(page).filter({ hasText: 'Damaged workspace' }).waitFor();
      await page.locator('#dialog[open] .dialog-foot [data-dialog="close"]').click();
      await importShop(page, await copyShop(join(work, 'damaged')), { waitSaved: false });

      const damaged = 'The workspace is damaged. Restore a backup or download your project before continuing.';
      let downloads = 0;
      page.on('download', () => { downloads += 1; });
      for (const choice of ['export-zip', 'export-folder']) {
        await page.evaluate(() => document.querySelectorAll('#toast-host .toast').forEach((t) => t.remove()));
        await exportVia(page, choice);
        await toastWith(page, damaged).waitFor();
      }
      assert.equal(downloads, 0);
      await assert.rejects(stat(join(dataDir, 'Exports')));

      const downloading = page.waitForEvent('download');
      await page.locator('#save-project').click();
      assert.equal((await downloading).suggestedFilename(), 'Moravent Kramo.mvkramo');
      await toastWith(page, 'Autosave failed. The .mvkramo copy will be downloaded separately.').waitFor();
      assert.equal(await readFile(join(dataDir, 'workspace.json'), 'utf8'), '{"revision": 3, "project": ');
    } finally {
      await host.stop();
      await rm(dataDir, { recursive: true, force: true });
    }
  });
});
