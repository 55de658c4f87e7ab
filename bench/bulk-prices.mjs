// The batch bar's price change in the page (page side: lib/studio-page.mjs):
// 1,000 ticked offers of a generated shop of 10,000, "Prices ± %" run through
// its dialog, from the click on the dialog's primary button to the view shown,
// against one JSON clone of the same project measured in the same page and
// the same rounds:
//   price change of 1,000 offers and their products -> view shown   target <= 1.5 x clone
// The percentage alternates between +10 and -10, so every round changes every
// price. The autosave runs on its own timer after a change, never on the path
// to the view: it is held while a change is measured and run after it.
//
//   node bench/bulk-prices.mjs        (needs build/kramo-studio; make bench builds it)
import { finish, target } from './lib/measure.mjs';
import { CLOCK, withStudio } from './lib/studio-page.mjs';

const OFFERS = Number(process.env.BENCH_OFFERS || 10000);
const TICKED = 1000;
const ROUNDS = Number(process.env.BENCH_ROUNDS || 7);

/** In the page, with the shop loaded: the rounds, medians in milliseconds. */
async function measureInPage({ rounds, ticked }) {
  const core = await import('./core.mjs');
  const { project, undoLabels } = await import('./app/session/project.mjs');
  const { cancelScheduledSave, saveNow } = await import('./app/session/saving.mjs');
  const { setTicks } = await import('./app/session/selection.mjs');
  const { batchPrices } = await import('./app/views/shop/bulk.mjs');
  const { timed, settled } = window.bench;
  // Every tenth offer: the ticked offers are spread over the whole shop.
  setTicks(project().packages.filter((pkg, i) => i % 10 === 0).slice(0, ticked).map((pkg) => pkg.id));
  const samples = { clone: [], prices: [] };
  for (let round = 0; round < rounds; round += 1) {
    samples.clone.push(await timed(() => core.clone(project())));
    const steps = undoLabels().length;
    // The dialog is open before the clock starts: the figure is the change, from "Apply prices" to the view.
    const done = batchPrices();
    while (!document.querySelector('#dialog[open] [name="percent"]')) await new Promise((resolve) => setTimeout(resolve, 5));
    document.querySelector('#dialog [name="percent"]').value = round % 2 ? '-10' : '10';
    samples.prices.push(await timed(() => {
      document.querySelector('#dialog [data-dialog="apply"]').click();
      // The dialog's answer and the change run as microtasks, before the frame.
      done.then(cancelScheduledSave);
    }));
    await done;
    if (undoLabels().length !== steps + 1) throw new Error(`round ${round}: the price change was not committed`);
    await saveNow().catch(() => {});
    await settled();
  }
  const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
  return {
    medians: Object.fromEntries(Object.entries(samples).map(([key, list]) => [key, median(list)])),
    label: undoLabels().at(-1),
    packages: project().packages.length,
    products: project().products.length,
    projectMB: window.bench.projectMB(),
  };
}

console.log(`bulk price benchmark; clock: ${CLOCK}`);
await withStudio(async ({ open }) => {
  const page = await open(OFFERS);
  const result = await page.evaluate(measureInPage, { rounds: ROUNDS, ticked: TICKED });
  const { clone, prices } = result.medians;
  console.log(`${result.packages} offers, ${result.products} products (project ${result.projectMB.toFixed(1)} MB as JSON); `
    + `one clone ${clone.toFixed(1)} ms; last change "${result.label}"`);
  target(`price change of ${TICKED} offers -> view shown (${prices.toFixed(1)} ms) / clone`, prices / clone, 1.5, 'x');
  await page.close();
});
finish('bulk price benchmark');
