// Large shops and failures that must never pass as success, end to end: the
// real host, Debian Chromium. Hostile archives are refused while the page's
// memory stays small; a save the host refuses shows the danger banner until a
// save succeeds; a shop at the row limits is imported, saved, reloaded and
// exported (a long test: a minute or more on a busy machine).
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, mkdir, readFile, writeFile, rm, readdir } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchBrowser } from './harness.mjs';
import { SAVED, useStudio, saved, toastWith, readWorkspace, saveSettings } from './shell-helpers.mjs';
import { dialog, dialogChoice } from './shop-helpers.mjs';
import { FILES } from '../../web/core/layout.mjs';
import { deflatedZeros, zip } from '../fixtures/archives.mjs';
import { bigShopTexts } from '../../bench/lib/bigshop.mjs';

const MiB = 1024 * 1024;

let work;
let browser;
before(async () => {
  work = await mkdtemp(join(tmpdir(), 'kramo-large-'));
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await rm(work, { recursive: true, force: true });
});


describe('hostile archives', () => {
  let page;
  useStudio(() => browser, (h, p) => { page = p; });

  test('are refused with the page\'s memory staying small', async () => {
    const bomb = await deflatedZeros(2048 * MiB);
    const shop = FILES.map((name) => ({ name, data: `${name}\r\n` }));
    const cases = [
      ['2 GiB of zeros, declared', zip([{ name: 'IBSProduct.txt', ...bomb }]),
        'The archive contains too much decompressed data.'],
      ['a directory claiming 20,000 bytes for 2 GiB', zip([{ name: 'IBSProduct.txt', ...bomb, declared: 20000 }]),
        'Unpacking IBSProduct.txt from hostile.zip went past the limit of 48 MB for the five files together.'],
      ['200,000 entries', zip(Array.from({ length: 200000 }, (_, i) => ({ name: `f${i}.txt`, data: 'x', method: 0 }))),
        'hostile.zip uses the ZIP64 format, which this editor does not read.'],
      // The archive inside is not opened: the five files are missing, which the
      // import's refusal dialog lists.
      ['a nested archive', zip([{ name: 'inner.zip', data: zip(shop) }]),
        'Missing CashShopProduct.txt. Import all five files together.'],
      ['a name leading out of its folder', zip([...shop, { name: '../IBSProduct.txt', data: 'x' }]),
        'hostile.zip holds an entry named "../IBSProduct.txt", which leads out of its folder.'],
    ];
    const cdp = await page.context().newCDPSession(page);
    const heap = async () => {
      const usage = await cdp.send('Runtime.getHeapUsage');
      return usage.usedSize + (usage.backingStorageSize ?? 0);
    };
    const schema = await page.locator('#schema-state').innerText();
    for (const [what, bytes, message] of cases) {
      const path = join(work, 'hostile.zip');
      await writeFile(path, bytes);
      await cdp.send('HeapProfiler.collectGarbage');
      const before = await heap();
      let most = before;
      await page.locator('#shop-files').setInputFiles(path);
      // Sampled while the archive is read: the page answers, and holds little.
      // A refusal speaks in a toast, or in the refusal dialog when the import
      // itself lists the faults; sampled for two minutes at most.
      const refusal = toastWith(page, message).or(dialog(page).filter({ hasText: message }));
      const deadline = Date.now() + 120000;
      while (!(await refusal.isVisible())) {
        assert.ok(Date.now() < deadline, `${what}: no refusal saying "${message}"`);
        most = Math.max(most, await heap());
      }
      assert.ok(most - before < 160 * MiB, `${what}: ${Math.round((most - before) / MiB)} MiB held`);
      if (await dialog(page).count()) {
        await page.keyboard.press('Escape');
        await dialog(page).waitFor({ state: 'detached' });
      }
      assert.equal(await page.locator('#schema-state').innerText(), schema, what);
    }
    assert.deepEqual(page.pageErrors, []);
  });
});

describe('a save the host refuses', () => {
  let host;
  let page;
  useStudio(() => browser, (h, p) => { host = h; page = p; });

  test('shows the danger banner until a save succeeds; success toasts and Exit say the truth', async () => {
    const banner = page.locator('#save-banner');
    assert.equal(await banner.isVisible(), false);
    assert.equal(await banner.getAttribute('role'), 'alert');
    // Another window saves in between: every save of this page is now refused.
    const path = join(host.dataDir, 'workspace.json');
    const ours = await readFile(path, 'utf8');
    const theirs = await readWorkspace(host);
    theirs.revision += 5;
    await writeFile(path, JSON.stringify(theirs));

    await page.locator('#nav [data-view="settings"]').click();
    await saveSettings(page, { projectName: 'Changed here' });
    const refusal = 'Save failed: Workspace changed in another window. Save a .mvkramo copy and reload before continuing.';
    await banner.filter({ hasText: refusal }).waitFor();
    assert.match(await banner.innerText(), /Your changes exist only in this window\. Save a \.mvkramo copy\./);
    // A further change while saves fail is not called saved.
    await saveSettings(page, { projectName: 'Changed again' });
    await toastWith(page, 'Settings changed in this window only: they are not saved while saving fails.').waitFor();
    // Exit refuses and says why in the same banner.
    await page.locator('#quit').click();
    await banner.filter({ hasText: 'Exit application stopped so that they are not lost.' }).waitFor();
    assert.equal(await page.locator('#shell').isVisible(), true);

    // The other window's file is gone again: the next save succeeds and the banner goes.
    await writeFile(path, ours);
    await saveSettings(page, { projectName: 'Saved at last' });
    await saved(page);
    await banner.waitFor({ state: 'hidden' });
    assert.equal((await readWorkspace(host)).project.name, 'Saved at last');
    assert.deepEqual(page.pageErrors, []);
  });
});

describe('a shop at the row limits', () => {
  let host;
  let page;
  useStudio(() => browser, (h, p) => { host = h; page = p; });

  test('is imported, saved, reloaded and exported to a folder and as a zip archive', async () => {
    const shopDir = join(work, 'big');
    await mkdir(shopDir, { recursive: true });
    const texts = bigShopTexts({ categories: 2000, nameLength: 60 });
    const paths = await Promise.all(FILES.map(async (name) => {
      await writeFile(join(shopDir, name), texts[name]);
      return join(shopDir, name);
    }));
    page.setDefaultTimeout(600000);
    await page.locator('#shop-files').setInputFiles(paths);
    await dialog(page).filter({ hasText: 'Import checked' }).waitFor();
    assert.match(await dialog(page).innerText(), /60,000 offers, 60,000 products and 2,003 categories\./);
    // The toast lives 6.5 seconds while the page is busy drawing and saving a
    // shop this size, so a slow machine can miss it between two looks: every
    // toast shown is recorded as it is added.
    await page.evaluate(() => {
      window.toastsShown = [];
      new MutationObserver((changes) => changes.forEach((change) => change.addedNodes.forEach((node) => {
        window.toastsShown.push(node.textContent);
      }))).observe(document.querySelector('#toast-host'), { childList: true });
    });
    await dialogChoice(page, 'import-open').click();
    await page.waitForFunction(() => window.toastsShown.some((text) => text.includes('All five files imported without dropping rows.')),
      null, { polling: 1000 });
    await saved(page);
    const stored = await readWorkspace(host);
    assert.equal(stored.project.packages.length, 60000);

    await page.reload();
    await page.locator('#shell').waitFor({ state: 'visible' });
    await saved(page);
    assert.match(await page.locator('#schema-state').innerText(), /^60000 offers • 60000 products/);

    for (const choice of ['export-folder', 'export-zip']) {
      await page.locator('#export').click();
      await dialog(page).filter({ hasText: 'Export client + server' }).waitFor();
      if (await page.locator('#export-ack').count()) await page.locator('#export-ack').check();
      if (choice === 'export-zip') {
        const download = page.waitForEvent('download');
        await dialogChoice(page, choice).click();
        const file = await (await download).path();
        assert.ok((await readFile(file)).length > 1000000);
      } else {
        await dialogChoice(page, choice).click();
        await dialog(page).filter({ hasText: 'Export created and verified' }).waitFor();
        await dialogChoice(page, 'export-done').click();
        const folders = await readdir(join(host.dataDir, 'Exports'));
        assert.equal(folders.length, 1);
        const exported = join(host.dataDir, 'Exports', folders[0]);
        for (const name of FILES) {
          const bytes = await readFile(join(exported, name.startsWith('Cash') ? 'Server' : 'Client', name));
          assert.equal(bytes.toString('utf8'), texts[name], name);
        }
      }
    }
    assert.equal(await page.locator('#save-state').innerText(), SAVED);
    assert.deepEqual(page.pageErrors, []);
  });
});
