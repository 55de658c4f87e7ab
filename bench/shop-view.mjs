// The Shop view in the page, on the real host in Debian Chromium, with
// generated consistent shops of 10,000 and 60,000 offers. Each figure is the
// wall time from the user's action to the next frame after it (the view is
// shown), against one JSON clone of the same project measured in the same
// page and the same rounds:
//   search keystroke -> list shown       target <= 0.1 x clone
//   page step                            target <= 0.1 x clone
//   choosing an offer                    target <= 0.1 x clone
//   one committed change (rename a category) -> view shown   target <= 1.5 x clone
// The autosave runs on its own timer after a change, never on the path to the
// view: the benchmark holds that timer while it measures a change, saves
// after, and waits for the save to end before the next round.
//
//   node bench/shop-view.mjs        (needs build/kramo-studio; make bench builds it)
import { readFileSync } from 'node:fs';
import { startHost, launchBrowser } from '../tests/e2e/harness.mjs';
import { finish, target } from './lib/measure.mjs';

const SIZES = (process.env.BENCH_OFFERS || '10000,60000').split(',').map(Number);
const ROUNDS = Number(process.env.BENCH_ROUNDS || 7);
const CLOCK = 'wall time in the page (performance.now), action to the next frame, median of the rounds';

// The shop generator, served to the page beside the client so that the page
// builds the same shop the model benchmarks use.
const generator = readFileSync(new URL('./lib/bigshop.mjs', import.meta.url), 'utf8')
  .replace("'../../web/core/layout.mjs'", "'./core/layout.mjs'");

/** Runs in the page: imports a generated shop through the client's own history and measures. */
async function measureInPage({ offers, rounds }) {
  const core = await import('./core.mjs');
  const { state } = await import('./app/session/state.mjs');
  const { changeProject, commit } = await import('./app/session/history.mjs');
  const { saveNow } = await import('./app/session/saving.mjs');
  const { render } = await import('./app/registry.mjs');
  const { bigShop } = await import('./bench-shop.mjs');

  // The next frame, painted: a task queued from its animation callback runs
  // once the frame's style, layout and paint are done.
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(() => resolve(performance.now()), 0)));
  const settled = async () => {
    while (state.saveTimer !== null) await new Promise((resolve) => setTimeout(resolve, 50));
    await state.saving.catch(() => {});
    await frame();
  };
  const timed = async (run) => {
    await frame();
    await new Promise((resolve) => setTimeout(resolve, 0));
    const start = performance.now();
    run();
    return (await frame()) - start;
  };
  const click = (selector) => document.querySelector(selector).click();

  const project = core.importShop(bigShop({ products: offers, packages: offers, categories: 300 }), { name: 'Benchmark shop' });
  state.view = 'store';
  changeProject(project, 'Import Kramo');
  await settled();

  // One keystroke in the search box: the box is drawn anew by every render.
  const type = (text) => {
    const box = document.getElementById('store-search');
    box.value = text;
    box.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const words = ['i', 'it', 'ite', 'item', 'item ', 'item 1', 'item 12', 'item 123', 'item 1234', 'bundle'];
  const category = state.p.categories.find((row) => row.c[6] !== '1' && row.c[4] === String(state.p.currencies[0].root));
  const samples = { clone: [], search: [], page: [], choose: [], commit: [] };
  // The first search of a project builds its search texts: shown apart.
  const firstSearch = await timed(() => type('item 9'));
  type('');
  for (let round = 0; round < rounds; round += 1) {
    samples.clone.push(await timed(() => core.clone(state.p)));
    samples.search.push(await timed(() => type(words[round % words.length])));
    type('');
    samples.page.push(await timed(() => click('[data-action="store-next"]')));
    state.catFilter = '';
    state.storePage = round % 3;
    render();
    samples.choose.push(await timed(() => click('.offer-open')));
    samples.commit.push(await timed(() => {
      commit(`Edit category: Renamed ${round}`, (p) => core.renameCategory(p, category.id, `Renamed ${round}`));
      // The autosave waits 450 ms on its own timer; on a slow frame that timer
      // could come due before the frame's last task and be counted. Hold it
      // here and save right after the measurement instead.
      clearTimeout(state.saveTimer);
      state.saveTimer = null;
    }));
    await saveNow().catch(() => {});
    await settled();
  }
  const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
  return {
    firstSearch,
    medians: Object.fromEntries(Object.entries(samples).map(([key, list]) => [key, median(list)])),
    packages: state.p.packages.length,
    products: state.p.products.length,
    projectMB: JSON.stringify(state.p).length / 1e6,
  };
}

const host = await startHost();
const browser = await launchBrowser();
try {
  console.log(`shop view benchmark; clock: ${CLOCK}`);
  for (const offers of SIZES) {
    const page = await browser.context.newPage();
    page.setDefaultTimeout(600000);
    await page.route('**/bench-shop.mjs', (route) => route.fulfill({ body: generator, contentType: 'text/javascript' }));
    await page.goto(host.url);
    await page.locator('#shell').waitFor({ state: 'visible' });
    const result = await page.evaluate(measureInPage, { offers, rounds: ROUNDS });
    const { clone, search, page: step, choose, commit } = result.medians;
    console.log(`${result.packages} offers, ${result.products} products (project ${result.projectMB.toFixed(1)} MB as JSON); one clone ${clone.toFixed(1)} ms; first search of the project ${result.firstSearch.toFixed(1)} ms`);
    for (const [label, ms, limit] of [
      ['search keystroke -> list shown', search, 0.1],
      ['page step', step, 0.1],
      ['choosing an offer', choose, 0.1],
      ['committed change (rename a category) -> view shown', commit, 1.5],
    ]) {
      target(`${label} (${ms.toFixed(1)} ms) / clone`, ms / clone, limit, 'x');
    }
    await page.close();
  }
} finally {
  await browser.close();
  await host.stop();
}
finish('shop view benchmark');
