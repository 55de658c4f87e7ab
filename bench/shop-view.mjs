// The Shop view in the page, with generated consistent shops of 10,000 and
// 60,000 offers (page side: lib/studio-page.mjs). Each figure is the wall
// time from the user's action to the next painted frame, against one JSON
// clone of the same project measured in the same page and the same rounds:
//   search keystroke -> list shown       target <= 0.1 x clone; at 10,000 offers also <= 16 ms
//   page step                            target <= 0.1 x clone; at 10,000 offers also <= 16 ms
//   choosing an offer                    target <= 0.1 x clone; at 10,000 offers also <= 16 ms
//   one committed change (rename a category) -> view shown
//                                        target <= 0.1 x clone; at 10,000 offers also <= 100 ms
//   Apply of the inspector (a new price, checked as the project it commits) -> view shown
//                                        target <= 0.1 x clone; at 10,000 offers also <= 100 ms
// And the history's memory: the page's heap after 25 undo steps of single-offer
// edits (Apply), over the heap with the shop loaded, against what the shop
// itself added to the heap of the empty client: target <= 0.10 at 60,000 offers.
// The autosave runs on its own timer after a change, never on the path to the
// view: the benchmark holds that timer while it measures a change, saves
// after, and waits for the save to end before the next round.
//
//   node bench/shop-view.mjs        (needs build/kramo-studio; make bench builds it)
import { finish, target } from './lib/measure.mjs';
import { CLOCK, heapAfterGc, withStudio } from './lib/studio-page.mjs';

const SIZES = (process.env.BENCH_OFFERS || '10000,60000').split(',').map(Number);
const HISTORY_STEPS = 25;
const ROUNDS = Number(process.env.BENCH_ROUNDS || 7);

/** Runs in the page, with the shop loaded: the rounds of every case, medians in milliseconds. */
async function measureInPage(rounds) {
  const core = await import('./core.mjs');
  const { commit, project } = await import('./app/session/project.mjs');
  const { cancelScheduledSave, saveNow } = await import('./app/session/saving.mjs');
  const { currentTabKey, selectPlace } = await import('./app/session/selection.mjs');
  const { setPage } = await import('./app/views/shop/filters.mjs');
  const { render } = await import('./app/registry.mjs');
  const { applyInspector } = await import('./app/views/shop/inspector/index.mjs');
  const {
    timed, settled, type, pictures,
  } = window.bench;
  const click = (selector) => document.querySelector(selector).click();
  const words = ['i', 'it', 'ite', 'item', 'item ', 'item 1', 'item 12', 'item 123', 'item 1234', 'bundle'];
  const category = project().categories.find((row) => row.c[6] !== '1' && row.c[4] === String(project().currencies[0].root));
  const samples = { clone: [], search: [], page: [], choose: [], apply: [], commit: [] };
  // The autosave waits 450 ms on its own timer; on a slow frame that timer
  // could come due before the frame's last task and be counted. Hold it
  // while measuring a change and save right after the measurement instead.
  const holdSave = cancelScheduledSave;
  // The first search of a project builds its search texts: shown apart.
  const firstSearch = await timed(() => type('store-search', 'item 9'));
  type('store-search', '');
  for (let round = 0; round < rounds; round += 1) {
    samples.clone.push(await timed(() => core.clone(project())));
    samples.search.push(await timed(() => type('store-search', words[round % words.length])));
    type('store-search', '');
    samples.page.push(await timed(() => click('[data-action="store-next"]')));
    selectPlace(currentTabKey(), '');
    setPage(round % 3);
    render();
    await pictures();
    samples.choose.push(await timed(() => click('.offer-open')));
    // A new price typed into the inspector (no redraw), then applied.
    const price = document.querySelector('#inspector-form [name="price"]');
    price.value = String(1000 + round);
    price.dispatchEvent(new Event('input', { bubbles: true }));
    samples.apply.push(await timed(() => {
      if (!applyInspector()) throw new Error('Apply stopped in the benchmark.');
      holdSave();
    }));
    await saveNow().catch(() => {});
    await settled();
    samples.commit.push(await timed(() => {
      commit(`Edit category: Renamed ${round}`, (p) => core.renameCategory(p, category.id, `Renamed ${round}`));
      holdSave();
    }));
    await saveNow().catch(() => {});
    await settled();
  }
  const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
  return {
    firstSearch,
    medians: Object.fromEntries(Object.entries(samples).map(([key, list]) => [key, median(list)])),
    packages: project().packages.length,
    products: project().products.length,
    projectMB: window.bench.projectMB(),
  };
}

/** In the page: `steps` single-offer edits through the inspector's Apply, each one undo step. */
async function editOffers(steps) {
  const { cancelScheduledSave, saveNow } = await import('./app/session/saving.mjs');
  const { selectOffer } = await import('./app/session/selection.mjs');
  const { project } = await import('./app/session/project.mjs');
  const { render } = await import('./app/registry.mjs');
  const { applyInspector } = await import('./app/views/shop/inspector/index.mjs');
  for (let i = 0; i < steps; i += 1) {
    const pkg = project().packages[(i * 997) % project().packages.length];
    selectOffer(pkg.id);
    render();
    const price = document.querySelector('#inspector-form [name="price"]');
    price.value = String(2000 + i);
    price.dispatchEvent(new Event('input', { bubbles: true }));
    if (!applyInspector()) throw new Error('Apply stopped in the benchmark.');
    cancelScheduledSave();
  }
  await saveNow().catch(() => {});
}

console.log(`shop view benchmark; clock: ${CLOCK}`);
await withStudio(async ({ open }) => {
  for (const offers of SIZES) {
    let emptyHeap = 0;
    const page = await open(offers, { before: async (p) => { emptyHeap = await heapAfterGc(p); } });
    const loadedHeap = await heapAfterGc(page);
    const result = await page.evaluate(measureInPage, ROUNDS);
    const {
      clone, search, page: step, choose, apply, commit,
    } = result.medians;
    console.log(`${result.packages} offers, ${result.products} products (project ${result.projectMB.toFixed(1)} MB as JSON); one clone ${clone.toFixed(1)} ms; first search of the project ${result.firstSearch.toFixed(1)} ms`);
    const small = offers <= 10000;
    for (const [label, ms, frameLimit] of [
      ['search keystroke -> list shown', search, 16],
      ['page step', step, 16],
      ['choosing an offer', choose, 16],
      ['committed change (rename a category) -> view shown', commit, 100],
      ['inspector Apply (new price) -> view shown', apply, 100],
    ]) {
      target(`${label} (${ms.toFixed(1)} ms) / clone`, ms / clone, 0.1, 'x');
      if (small) target(`${label}`, ms, frameLimit, ' ms');
    }
    if (!small) {
      // The history after the rounds above holds their steps: measured against the heap with them.
      const before = await heapAfterGc(page);
      await page.evaluate(editOffers, HISTORY_STEPS);
      const after = await heapAfterGc(page);
      const shop = loadedHeap - emptyHeap;
      console.log(`heap: empty client ${(emptyHeap / 1e6).toFixed(1)} MB, with the shop ${(loadedHeap / 1e6).toFixed(1)} MB, `
        + `before ${HISTORY_STEPS} edits ${(before / 1e6).toFixed(1)} MB, after ${(after / 1e6).toFixed(1)} MB`);
      target(`${HISTORY_STEPS} undo steps of single-offer edits: heap added / the shop's heap`, (after - before) / shop, 0.1, 'x');
    }
    await page.close();
  }
});
finish('shop view benchmark');
