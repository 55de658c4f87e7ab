// The Validation view in the page, with generated consistent shops of 10,000
// and 60,000 offers and their thousands of warnings (page side:
// lib/studio-page.mjs). Each figure is the wall time from the user's action
// to the next painted frame, against one JSON clone of the same project
// measured in the same page and the same rounds:
//   first showing after the shop was loaded         target <= 0.1 x clone
//   showing the view (from the Shop view)          target <= 0.1 x clone
//   page step                                       target <= 0.1 x clone
//   level filter changed                            target <= 0.1 x clone
//   file filter changed                             target <= 0.1 x clone
//   arrow key to the next entry                     target <= 0.1 x clone
// The first file filter of a project indexes its rows by internal id: shown
// apart, like the first search of the Shop view.
//
//   node bench/validation-view.mjs        (needs build/kramo-studio; make bench builds it)
import { finish, target } from './lib/measure.mjs';
import { CLOCK, withStudio } from './lib/studio-page.mjs';

const SIZES = (process.env.BENCH_OFFERS || '10000,60000').split(',').map(Number);
const ROUNDS = Number(process.env.BENCH_ROUNDS || 7);

/** Runs in the page, with the shop loaded: the rounds of every case, medians in milliseconds. */
async function measureInPage(rounds) {
  const core = await import('./core.mjs');
  const { project } = await import('./app/session/project.mjs');
  const { currentIssues } = await import('./app/session/checks.mjs');
  const { timed, pictures } = window.bench;
  const click = (selector) => document.querySelector(selector).click();
  const choose = (id, value) => {
    const select = document.getElementById(id);
    select.value = value;
    select.dispatchEvent(new Event('change', { bubbles: true }));
  };
  const arrowDown = () => document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true }));
  const samples = { clone: [], show: [], page: [], level: [], file: [], arrow: [] };

  // Each showing starts from the Shop view at rest, its pictures loaded.
  await pictures();
  const firstShow = await timed(() => click('[data-view="check"]'));
  const firstFile = await timed(() => choose('checks-file', 'packages'));
  choose('checks-file', '');
  for (let round = 0; round < rounds; round += 1) {
    samples.clone.push(await timed(() => core.clone(project())));
    click('[data-view="store"]');
    await pictures();
    samples.show.push(await timed(() => click('[data-view="check"]')));
    samples.page.push(await timed(() => click('[data-action="checks-next"]')));
    samples.level.push(await timed(() => choose('checks-level', round % 2 ? 'error' : 'warning')));
    choose('checks-level', '');
    samples.file.push(await timed(() => choose('checks-file', round % 2 ? 'products' : 'packages')));
    choose('checks-file', '');
    document.querySelector('#main [data-action="issue"][tabindex="0"]').focus();
    samples.arrow.push(await timed(arrowDown));
  }
  const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
  return {
    firstShow,
    firstFile,
    medians: Object.fromEntries(Object.entries(samples).map(([key, list]) => [key, median(list)])),
    packages: project().packages.length,
    issues: currentIssues().length,
    shown: document.querySelectorAll('#main [data-action="issue"]').length,
    projectMB: window.bench.projectMB(),
  };
}

console.log(`validation view benchmark; clock: ${CLOCK}`);
await withStudio(async ({ open }) => {
  for (const offers of SIZES) {
    const page = await open(offers);
    const result = await page.evaluate(measureInPage, ROUNDS);
    const {
      clone, show, page: step, level, file, arrow,
    } = result.medians;
    console.log(`${result.packages} offers, ${result.issues} issues, ${result.shown} entries on a page (project ${result.projectMB.toFixed(1)} MB as JSON); `
      + `one clone ${clone.toFixed(1)} ms; first file filter of the project ${result.firstFile.toFixed(1)} ms`);
    for (const [label, ms] of [
      ['first showing after the shop was loaded', result.firstShow],
      ['showing the view', show],
      ['page step', step],
      ['level filter changed', level],
      ['file filter changed', file],
      ['arrow key to the next entry', arrow],
    ]) {
      target(`${label} (${ms.toFixed(1)} ms) / clone`, ms / clone, 0.1, 'x');
    }
    await page.close();
  }
});
finish('validation view benchmark');
