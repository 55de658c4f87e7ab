// Page helpers shared by the shell's end-to-end tests.
import { before, after } from 'node:test';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { startHost } from './harness.mjs';

export const SAVED = 'Saved locally • verified on disk';
// The machine running the tests may be busy with builds: waits are generous.
const WAIT_MS = 60000;

async function newPage(browser) {
  const page = await browser.context.newPage();
  page.setDefaultTimeout(WAIT_MS);
  page.pageErrors = [];
  page.on('pageerror', (error) => page.pageErrors.push(error.message));
  return page;
}

/** Opens the studio of `host` in a new page and waits until the shell is up and saved. */
export async function openStudio(browser, host, { waitSaved = true } = {}) {
  const page = await newPage(browser);
  await page.goto(host.url);
  await page.locator('#shell').waitFor({ state: 'visible' });
  if (waitSaved) await saved(page);
  return page;
}

/** Runs `body` with a fresh host (on `dataDir` when given) and always stops it. */
export async function withHost(body, dataDir) {
  const host = await startHost(dataDir);
  try {
    return await body(host);
  } finally {
    for (const undo of host.afterTest ?? []) await undo();
    await host.stop();
  }
}

/**
 * Opens the studio with the page's timers under the test's control (autosave
 * delay, heartbeat); the first save of a new workspace has already run.
 */
export async function openWithHeldTimers(browser, host) {
  const page = await newPage(browser);
  await page.clock.install();
  await page.goto(host.url);
  await page.locator('#shell').waitFor({ state: 'visible' });
  await page.clock.runFor(500);
  await saved(page);
  // From here on time stands still until the test moves it, so a busy
  // machine cannot fire the autosave delay or the heartbeat on its own. The
  // clock belongs to the browser context: the next test gets it running again.
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
  (host.afterTest ??= []).push(() => page.clock.resume());
  return page;
}

export const saved = (page) => page.locator('#save-state', { hasText: SAVED }).waitFor();
export const toastWith = (page, text) => page.locator('#toast-host .toast', { hasText: text }).first();
export const dialogButton = (page, label) => page.locator('#dialog[open] [data-dialog]', { hasText: label });
export const readWorkspace = async (host) => JSON.parse(await readFile(join(host.dataDir, 'workspace.json'), 'utf8'));

/** Fills the settings form (Project & guide view must be shown) and submits it. */
export async function saveSettings(page, values) {
  const form = page.locator('#settings-form');
  for (const [name, value] of Object.entries(values)) {
    const input = form.locator(`[name="${name}"]`);
    if ((await input.evaluate((el) => el.tagName)) === 'SELECT') await input.selectOption(value);
    else await input.fill(value);
  }
  await page.evaluate(() => document.querySelectorAll('#toast-host .toast').forEach((t) => { t.dataset.seen = '1'; }));
  await form.locator('button[type="submit"]').click();
  // Every submit ends with one new toast: "Settings saved." or the refusal.
  await page.locator('#toast-host .toast:not([data-seen])').first().waitFor();
}

/**
 * A fresh host and studio page for the enclosing suite, handed over through
 * `set(host, page)`; `browser()` gives the browser the file launched.
 */
export function useStudio(browser, set) {
  let host;
  before(async () => {
    host = await startHost();
    set(host, await openStudio(browser(), host));
  });
  after(async () => { await host?.stop(); });
}
