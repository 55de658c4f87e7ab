// The shell against the workspace store of the real host: two windows on one
// workspace, a damaged workspace file and its recovery, the exit flow and the
// heartbeat noticing that the host is gone.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, mkdir, readFile, readdir, writeFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchBrowser, artifactsDir } from './harness.mjs';
import { newProject } from '../../web/core/project.mjs';
import {
  withHost, openStudio, openWithHeldTimers, saved, toastWith, dialogButton, saveSettings, readWorkspace,
} from './shell-helpers.mjs';

const CONFLICT = 'Save failed: Workspace changed in another window. Save a .mvkramo copy and reload before continuing';
const DAMAGED = 'The workspace is damaged. Restore a backup or download your project before continuing.';

let browser;
before(async () => {
  await mkdir(artifactsDir, { recursive: true });
  browser = await launchBrowser();
});
after(async () => { await browser?.close(); });

const sidebarName = (page) => page.locator('#side-project-name').textContent();
const saveState = (page) => page.locator('#save-state').textContent();

describe('two windows on one workspace', () => {
  test('the window that saves second shows the conflict and keeps failing until reloaded', async () => {
    await withHost(async (host) => {
      const first = await openStudio(browser, host);
      const second = await openStudio(browser, host);
      await first.locator('[data-view="settings"]').click();
      await second.locator('[data-view="settings"]').click();

      await saveSettings(first, { projectName: 'From the first window' });
      await saved(first);
      await saveSettings(second, { projectName: 'From the second window' });
      await second.locator('#save-state', { hasText: CONFLICT }).waitFor();
      assert.match(await second.locator('#save-dot').getAttribute('class'), /error/);

      // The next change is sent again, with the same stale revision, and refused again.
      const retried = second.waitForResponse((reply) => reply.url().endsWith('/api/autosave')
        && reply.request().postDataJSON()?.project?.name === 'Second try');
      await saveSettings(second, { projectName: 'Second try' });
      const retry = await retried;
      assert.equal(retry.status(), 409);
      assert.deepEqual(await retry.json(), { error: CONFLICT.slice('Save failed: '.length) });
      await second.locator('#save-state', { hasText: CONFLICT }).waitFor();
      assert.equal(await saveState(second), CONFLICT);
      assert.equal((await readWorkspace(host)).project.name, 'From the first window');

      await second.reload();
      await second.locator('#shell').waitFor({ state: 'visible' });
      assert.equal(await sidebarName(second), 'From the first window');
    });
  });
});

describe('autosave', () => {
  test('a burst of changes is one save; a change during a save follows with the revision it returned', async () => {
    await withHost(async (host) => {
      const page = await openWithHeldTimers(browser, host); // revision 1 is stored
      const sent = [];
      page.on('request', (request) => {
        if (request.url().endsWith('/api/autosave')) sent.push(request.postDataJSON());
      });
      await page.locator('[data-view="settings"]').click();
      for (let i = 1; i <= 10; i += 1) await saveSettings(page, { projectName: `Burst ${i}` });

      // Hold the first request at the host's door while another change comes in.
      let release;
      const held = new Promise((resolve) => { release = resolve; });
      await page.route('**/api/autosave', async (route) => { await held; await route.continue(); }, { times: 1 });
      const first = page.waitForRequest('**/api/autosave');
      await page.clock.runFor(500);
      await first;
      await saveSettings(page, { projectName: 'During the save' });
      await page.clock.runFor(500);
      release();
      await saved(page);

      assert.deepEqual(sent.map((body) => [body.revision, body.project.name]), [[1, 'Burst 10'], [2, 'During the save']]);
      const stored = await readWorkspace(host);
      assert.equal(stored.revision, 3);
      assert.equal(stored.project.audit.length, 11);
    });
  });
});

describe('host calls', () => {
  test('refusals in plain text and JSON errors reach the user as messages', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      const outcomes = await page.evaluate(async () => {
        const app = await import('./app/session/saving.mjs');
        const attempt = (path, body) => app.api(path, body).then((reply) => ({ reply }), (error) => ({ error: error.message }));
        return {
          unknownRoute: await attempt('no-such-route', {}),
          getOfPostRoute: await attempt('autosave'),
          missingBackup: await attempt('restore', {}),
          heartbeat: await attempt('heartbeat'),
        };
      });
      const notResponding = 'The local application is not responding. Reopen Moravent Kramo Studio.';
      assert.deepEqual(outcomes.unknownRoute, { error: notResponding });
      assert.deepEqual(outcomes.getOfPostRoute, { error: notResponding });
      // The host's own text: the file system's, naming the backup file.
      assert.deepEqual(outcomes.missingBackup, { error: `open ${join(host.dataDir, 'workspace.json.bak')}: No such file or directory` });
      assert.deepEqual(outcomes.heartbeat, { reply: { ok: true } });
    });
  });
});

describe('damaged workspace', () => {
  test('shows the dialog, refuses every save, and a restore heals it', async () => {
    const dataDir = await mkdtemp(join(tmpdir(), 'kramo-shell-damaged-'));
    const damaged = '{"revision": 7, "project": {"format": "moravent-kr';
    await writeFile(join(dataDir, 'workspace.json'), damaged);
    const backup = { revision: 6, project: newProject('Backed up shop', '20') };
    await writeFile(join(dataDir, 'workspace.json.bak'), JSON.stringify(backup, null, 2));
    try {
      await withHost(async (host) => {
        const page = await openStudio(browser, host, { waitSaved: false });
        const dialog = page.locator('#dialog[open]');
        await dialog.waitFor();
        assert.equal(await dialog.locator('h2').textContent(), 'Damaged workspace');
        assert.match(await dialog.textContent(), /The local file could not be read\. It has not been automatically overwritten\./);
        // The host's own text: the JSON reader's, for a file that ends too early.
        const stateError = (await dialog.locator('.code-strip').textContent()).trim();
        assert.equal(stateError, 'unexpected end of JSON input');
        assert.equal(await page.locator('#view-crumb').textContent(), 'Project & guide');
        await page.screenshot({ path: join(artifactsDir, 'shell-damaged-dialog-dark.png') });
        await dialogButton(page, 'Close').click();
        assert.equal(await saveState(page), 'Save failed: ' + stateError);

        // Edits work in the page but never reach the damaged file.
        await saveSettings(page, { projectName: 'Edited while damaged' });
        await page.waitForTimeout(700);
        assert.equal(await sidebarName(page), 'Edited while damaged');
        assert.equal(await readFile(join(dataDir, 'workspace.json'), 'utf8'), damaged);

        // The exit flow stops at the save.
        await page.locator('#quit').click();
        await toastWith(page, DAMAGED).waitFor();
        assert.equal(host.proc.exitCode, null);
        assert.ok(await page.locator('#shell').isVisible());

        await page.locator('[data-action="restore"]').click();
        await dialogButton(page, 'Restore').click();
        await toastWith(page, 'Backup restored.').waitFor();
        assert.equal(await sidebarName(page), 'Backed up shop');
        await saved(page);
        assert.ok(await page.locator('#undo').isDisabled(), 'a restore empties the history');

        await saveSettings(page, { projectName: 'After recovery' });
        await saved(page);
        const stored = await readWorkspace(host);
        assert.equal(stored.project.name, 'After recovery');
        assert.ok(stored.revision > 7);
        const copies = (await readdir(dataDir)).filter((name) => name.startsWith('workspace-before-restore-'));
        assert.equal(copies.length, 1);
        assert.equal(await readFile(join(dataDir, copies[0]), 'utf8'), damaged);
        assert.deepEqual(page.pageErrors, []);
      }, dataDir);
    } finally {
      await rm(dataDir, { recursive: true, force: true });
    }
  });
});

describe('leaving', () => {
  test('exit asks first, then saves, stops the host and shows the stop text', async () => {
    await withHost(async (host) => {
      const page = await openStudio(browser, host);
      await page.locator('[data-view="settings"]').click();
      await page.locator('#quit').click();
      await dialogButton(page, 'Cancel').click();
      assert.ok(await page.locator('#shell').isVisible());

      // A change still waiting for its save is stored before the host stops.
      await saveSettings(page, { projectName: 'Saved on exit' });
      await page.locator('#quit').click();
      const dialog = page.locator('#dialog[open]');
      assert.equal(await dialog.locator('h2').textContent(), 'Exit application');
      assert.match(await dialog.textContent(), /Applied changes are saved locally\. Close Moravent Kramo Studio\?/);
      await dialogButton(page, 'Close').last().click();
      await host.exited;
      await page.locator('#boot-message', { hasText: 'Project saved. The application has stopped. You may close this window.' }).waitFor();
      await page.screenshot({ path: join(artifactsDir, 'shell-stopped-dark.png') });
      assert.ok(await page.locator('#shell').isHidden());
      assert.equal((await readWorkspace(host)).project.name, 'Saved on exit');
    });
  });

  test('closing the page while a save is pending asks first', async () => {
    await withHost(async (host) => {
      const page = await openWithHeldTimers(browser, host);
      await page.locator('[data-view="settings"]').click();
      await saveSettings(page, { projectName: 'Not yet stored' });
      const asked = page.waitForEvent('dialog');
      await page.close({ runBeforeUnload: true });
      const dialog = await asked;
      assert.equal(dialog.type(), 'beforeunload');
      await dialog.dismiss();
      assert.equal(page.isClosed(), false);
    });
  });

  test('a heartbeat that finds no host reports the closed connection', async () => {
    await withHost(async (host) => {
      const page = await openWithHeldTimers(browser, host);
      await host.stop();
      await page.clock.runFor(30000);
      await page.locator('#save-state', { hasText: 'Save failed: Local connection closed. Reopen the application.' }).waitFor();
    });
  });
});
