// The page side of the view benchmarks: the real host and Debian Chromium, a
// generated consistent shop loaded into the client through its own history,
// and timing helpers installed in the page as `window.bench`:
//   bench.frame()     resolves with the time the next frame has been painted
//   bench.timed(run)  runs `run` at the start of a task and resolves with the
//                     milliseconds until the next frame has been painted
//   bench.settled()   resolves when no autosave is pending or running
//   bench.type(text)  one keystroke's worth of input in the search box with that id
//   bench.projectMB() the open project's JSON size in megabytes of UTF-8 (not characters)
//   bench.pictures()  resolves when the work area's pictures in view have loaded
// Every figure is wall time in the page (performance.now), which is what the
// user waits for; the benchmarks compare it with one JSON clone of the
// project measured in the same page.
import { readFileSync } from 'node:fs';
import { startHost, launchBrowser } from '../../tests/e2e/harness.mjs';

export const CLOCK = 'wall time in the page (performance.now), action to the next painted frame, median of the rounds';

// The shop generator, served beside the client so that the page builds the
// same shop as the model benchmarks.
const generator = readFileSync(new URL('./bigshop.mjs', import.meta.url), 'utf8')
  .replace("'../../web/core/layout.mjs'", "'./core/layout.mjs'");

async function installInPage(offers) {
  const core = await import('./core.mjs');
  const { project, replaceProject } = await import('./app/session/project.mjs');
  const { saveState, settleSaves } = await import('./app/session/saving.mjs');
  const { showView } = await import('./app/registry.mjs');
  const { bigShop } = await import('./bench-shop.mjs');
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(() => resolve(performance.now()), 0)));
  const settled = async () => {
    while (saveState().scheduled) await new Promise((resolve) => setTimeout(resolve, 50));
    await settleSaves();
    await frame();
  };
  const timed = async (run) => {
    await frame();
    await new Promise((resolve) => setTimeout(resolve, 0));
    const start = performance.now();
    run();
    return (await frame()) - start;
  };
  const type = (id, text) => {
    const box = document.getElementById(id);
    box.value = text;
    box.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const projectMB = () => new TextEncoder().encode(JSON.stringify(project())).length / 1e6;
  // Every picture of the work area that is in view loaded (or failed), then a
  // painted frame: a measured action starts from a page at rest, not while the
  // pictures of the view drawn just before are still arriving and being painted.
  const pictures = async () => {
    const waiting = () => [...document.querySelectorAll('#main img')].some((img) => {
      if (img.complete) return false;
      const box = img.getBoundingClientRect();
      return box.bottom > 0 && box.top < innerHeight;
    });
    for (let i = 0; i < 300 && waiting(); i += 1) await new Promise((resolve) => setTimeout(resolve, 10));
    await frame();
  };
  window.bench = { frame, settled, timed, type, projectMB, pictures };
  replaceProject(core.importShop(bigShop({ products: offers, packages: offers, categories: 300 }), { name: 'Benchmark shop' }), 'Import Kramo');
  showView('store');
  await settled();
}

/** The page's JavaScript heap in bytes after a full garbage collection (through the debugging protocol). */
export async function heapAfterGc(page) {
  const cdp = await page.context().newCDPSession(page);
  try {
    await cdp.send('HeapProfiler.collectGarbage');
    const usage = await cdp.send('Runtime.getHeapUsage');
    return usage.usedSize;
  } finally {
    await cdp.detach();
  }
}

/**
 * Starts a host and a browser; `run({ open, close })` opens pages with a shop
 * of `offers` offers loaded. `open(offers, { before })` runs `before(page)`
 * on the started client before the shop is loaded.
 */
export async function withStudio(run) {
  const host = await startHost();
  const browser = await launchBrowser();
  try {
    await run({
      async open(offers, { before } = {}) {
        const page = await browser.context.newPage();
        page.setDefaultTimeout(1800000);
        await page.route('**/bench-shop.mjs', (route) => route.fulfill({ body: generator, contentType: 'text/javascript' }));
        await page.goto(host.url);
        await page.locator('#shell').waitFor({ state: 'visible' });
        if (before) await before(page);
        await page.evaluate(installInPage, offers);
        return page;
      },
    });
  } finally {
    await browser.close();
    await host.stop();
  }
}

/** The median of a list of numbers. */
export const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
