// Real server files end to end: a refused import lists every fault of every
// file and writes its report, leaving the project alone; a shop in the
// 27-column package layout is imported, edited and exported in that layout,
// and converted to 28 columns and back.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, mkdir, copyFile, readFile, writeFile, rm } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startHost, launchBrowser, artifactsDir } from './harness.mjs';
import { openStudio, saved, toastWith, readWorkspace } from './shell-helpers.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const SET = join(root, 'tests', 'fixtures', 'server27');
const FILES = ['CashShopProduct.txt', 'CashShopPackage.txt', 'IBSProduct.txt', 'IBSPackage.txt', 'IBSCategory.txt'];
const exportPath = (name) => (name.startsWith('Cash') ? 'Server/' : 'Client/') + name;
const AXE = await readFile(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

let work;
let browser;
let host;
let page;
before(async () => {
  work = await mkdtemp(join(tmpdir(), 'kramo-serverfiles-'));
  await mkdir(artifactsDir, { recursive: true });
  browser = await launchBrowser();
  host = await startHost();
  page = await openStudio(browser, host);
});
after(async () => {
  await host?.stop();
  await browser?.close();
  await rm(work, { recursive: true, force: true });
});

const dialog = () => page.locator('#dialog[open]');
const choice = (id) => page.locator(`#dialog[open] .dialog-foot [data-dialog="${id}"]`);
const undoSteps = () => page.evaluate(() => import('./app/session/project.mjs').then((m) => m.undoLabels().length));

/** The five files of the 27-column fixture in a folder of their own; `change` may rewrite some. */
async function fixtureCopy(name, change = {}) {
  const dir = join(work, name);
  await mkdir(dir, { recursive: true });
  return Promise.all(FILES.map(async (file) => {
    const target = join(dir, file);
    if (change[file]) await writeFile(target, await change[file](await readFile(join(SET, file))));
    else await copyFile(join(SET, file), target);
    return target;
  }));
}

/** Serious and critical axe findings inside `selector`, in both themes. */
async function accessibilityFindings(selector) {
  const found = [];
  for (const theme of ['dark', 'light']) {
    await page.evaluate((light) => document.body.classList.toggle('light', light), theme === 'light');
    if (!(await page.evaluate(() => Boolean(window.axe)))) await page.evaluate(AXE);
    const result = await page.evaluate((include) => window.axe.run({ include: [include] }, { resultTypes: ['violations'] }), selector);
    for (const v of result.violations) {
      if (v.impact === 'serious' || v.impact === 'critical') found.push(`${theme}: ${v.id} ${v.nodes.map((n) => n.target).join(' ')}`);
    }
  }
  await page.evaluate(() => document.body.classList.remove('light'));
  return found;
}

describe('real server files', () => {
  test('a refused import lists every fault by file, writes the report and changes nothing', async () => {
    const paths = await fixtureCopy('faulty', {
      // The client product file as some public packages ship it: three keys repeated.
      'IBSProduct.txt': () => readFile(join(SET, 'IBSProduct.repeated.txt')),
      // One package row with "isGift" in a 27-column file.
      'CashShopPackage.txt': (bytes) => Buffer.from(bytes.toString('latin1').replace(/\r\n 32\t\t103 103\t1  508\t 300 \t0 /, '\r\n 32\t\t103 103\t1  508\t 300 \t0 \t0 '), 'latin1'),
    });
    const before = await readWorkspace(host);
    const steps = await undoSteps();
    const schema = await page.locator('#schema-state').innerText();

    await page.locator('#shop-files').setInputFiles(paths);
    await dialog().filter({ hasText: 'Import refused' }).waitFor();
    const text = await dialog().innerText();
    assert.match(text, /4 faults in 2 files\. Nothing was imported; the open project is unchanged\./);
    const groups = await page.locator('#dialog .fault-group h3').allInnerTexts();
    assert.deepEqual(groups.map((g) => g.replace(/\s+/g, ' ')), ['CashShopPackage.txt 1 fault', 'IBSProduct.txt 3 faults']);
    const lines = await page.locator('#dialog .fault-list li .fault-line').allInnerTexts();
    assert.deepEqual(lines, ['Line 12', 'Line 8', 'Line 9', 'Line 10']);
    assert.match(text, /28 columns, but the first row \(line 6\) has 27\./);
    assert.match(text, /duplicate identifier \(1002:1001\)[\s\S]*1002@Seal of Wealth old@Duration/);
    await page.screenshot({ path: join(artifactsDir, 'serverfiles-import-refused.png') });
    assert.deepEqual(await accessibilityFindings('#dialog'), []);

    // The report downloads without closing the dialog; the keyboard reaches it.
    const report = choice('import-report');
    await report.focus();
    const downloading = page.waitForEvent('download');
    await page.keyboard.press('Enter');
    const file = await downloading;
    assert.match(file.suggestedFilename(), /^Kramo_import_faults_\d{4}-\d\d-\d\d\.txt$/);
    const saved_ = await readFile(await file.path(), 'utf8');
    assert.match(saved_, /^Moravent Kramo Studio — shop import refused\r\n/);
    assert.match(saved_, /\r\nCashShopPackage\.txt — 1 fault\r\n {2}Line 12: 28 columns, but the first row \(line 6\) has 27\./);
    assert.match(saved_, /\r\nIBSProduct\.txt — 3 faults\r\n {2}Line 8: duplicate identifier \(1000:1000\)/);
    assert.equal(await dialog().count(), 1, 'the dialog stays open');
    assert.equal(await page.evaluate(() => document.activeElement?.dataset.dialog), 'import-report', 'focus stays on the button');

    await page.keyboard.press('Escape');
    assert.equal(await dialog().count(), 0);
    assert.equal(await page.locator('#schema-state').innerText(), schema);
    assert.equal(await undoSteps(), steps);
    await saved(page);
    assert.deepEqual(await readWorkspace(host), before);
    assert.deepEqual(page.pageErrors, []);
  });

  test('a 27-column shop is imported, edited and exported in its own layout; conversion is one undo step', async () => {
    const paths = await fixtureCopy('good');
    await page.locator('#shop-files').setInputFiles(paths);
    await dialog().filter({ hasText: 'Import checked' }).waitFor();
    await choice('import-open').click();
    await toastWith(page, 'All five files imported without dropping rows.').waitFor();
    await saved(page);
    assert.equal(await page.locator('#side-project-profile').innerText(), 'MUDevs • TXT 19/27');

    await page.locator('#nav [data-view="files"]').click();
    assert.match(await page.locator('#main .file-profile').innerText(), /MUDevs TXT 19\/27 \+ IBS 17\/27\/7: CashShopPackage\.txt in 27 columns, without “isGift”\./);

    // One offer's price, changed as the offer inspector changes it: one commit through the model.
    await page.evaluate(async () => {
      const [{ commit }, core] = await Promise.all([import('./app/session/project.mjs'), import('./core.mjs')]);
      commit('Configure: Seal of Wealth (30 days)', (p) => {
        core.updatePackage(p, p.packages.find((k) => k.c[3] === 'Seal of Wealth (30 days)'), { price: 950 });
      });
    });
    await saved(page);

    await page.locator('#export').click();
    await dialog().filter({ hasText: 'Export client + server' }).waitFor();
    await page.locator('#export-ack').check();
    await choice('export-folder').click();
    await dialog().filter({ hasText: 'Export created and verified' }).waitFor();
    const folder = (await page.locator('#export-path').innerText()).trim();
    await choice('export-done').click();

    const manifest = JSON.parse(await readFile(join(folder, 'manifest.json'), 'utf8'));
    assert.equal(manifest.profile, 'MUDevs TXT 19/27 + IBS 17/27/7');
    for (const name of FILES) {
      const original = await readFile(join(SET, name));
      const written = await readFile(join(folder, exportPath(name)));
      if (name === 'CashShopPackage.txt') {
        const [a, b] = [original.toString('latin1').split('\r\n'), written.toString('latin1').split('\r\n')];
        assert.equal(b.length, a.length);
        assert.deepEqual(b.flatMap((line, i) => (line === a[i] ? [] : [i + 1])), [13], 'only the edited row changed');
        // The price changes where it stands; the spacing and the comment stay.
        assert.equal(b[12], a[12].replace('508\t900  0', '508\t950  0'));
        assert.notEqual(b[12], a[12]);
      } else if (name === 'IBSPackage.txt') {
        const [a, b] = [original.toString('utf16le').split('\r\n'), written.toString('utf16le').split('\r\n')];
        assert.deepEqual(b.flatMap((line, i) => (line === a[i] ? [] : [i])), [4]);
      } else {
        assert.ok(written.equals(original), `${name} byte for byte`);
      }
    }

    // Project & guide shows the layout and converts it, one undo step each way.
    await page.locator('#nav [data-view="settings"]').click();
    assert.equal(await page.locator('#file-profile').innerText(), 'MUDevs TXT 19/27 + IBS 17/27/7');
    assert.deepEqual(await accessibilityFindings('#main'), []);
    const convert = page.locator('[data-action="package-layout"]');
    await convert.click();
    await dialog().filter({ hasText: 'Convert to 28 columns' }).waitFor();
    await choice('confirm').click();
    await toastWith(page, 'CashShopPackage.txt is now written in 28 columns.').waitFor();
    assert.equal(await page.locator('#side-project-profile').innerText(), 'MUDevs • TXT 19/28');
    assert.equal(await page.locator('#file-profile').innerText(), 'MUDevs TXT 19/28 + IBS 17/27/7');
    assert.equal(await page.evaluate(() => document.activeElement?.dataset.action), 'package-layout', 'focus stays on the button');
    await saved(page);
    const stored = (await readWorkspace(host)).project;
    assert.equal(stored.settings.packageColumns, 28);
    assert.deepEqual(stored.packages.map((k) => k.s.length), Array(6).fill(28));
    // Jewel of Soul and the 30-day seal had client gift code 184.
    assert.deepEqual(stored.packages.map((k) => k.s[7]), ['0', '1', '0', '0', '1', '0']);

    await page.locator('#undo').click();
    await toastWith(page, 'Undone: Package file in 28 columns').waitFor();
    assert.equal(await page.locator('#side-project-profile').innerText(), 'MUDevs • TXT 19/27');
    await page.screenshot({ path: join(artifactsDir, 'serverfiles-profile.png') });
    assert.deepEqual(page.pageErrors, []);
  });
});
