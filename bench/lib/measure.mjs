// Shared by the benchmarks: one clock, interleaved rounds, and targets that fail the
// run. Every figure is a ratio to a baseline measured in the same run, so it holds
// on any machine; a figure above its target is printed as MISSED and makes the
// process end with exit code 1 once everything is printed (`make bench` stops there).
import { setFlagsFromString } from 'node:v8';
import { runInNewContext } from 'node:vm';

/** The clock of every model benchmark, named in its output. */
export const CLOCK = 'process CPU time (user + system, all threads), median of the rounds';

setFlagsFromString('--expose-gc');
const collect = runInNewContext('gc');

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

/**
 * Runs every task once to warm up, then `rounds` rounds that interleave the tasks,
 * so that a change of the machine's load hits all of them alike; a full garbage
 * collection before each run keeps one task from paying for another's garbage.
 * Resolves to the median CPU milliseconds of each task; a task may be async (its
 * time then runs until it settles).
 */
export async function cpuMedians(tasks, rounds) {
  const samples = Object.fromEntries(Object.keys(tasks).map((k) => [k, []]));
  for (let round = 0; round <= rounds; round += 1) {
    for (const [key, run] of Object.entries(tasks)) {
      collect();
      const start = process.cpuUsage();
      await run();
      const used = process.cpuUsage(start);
      if (round > 0) samples[key].push((used.user + used.system) / 1000);
    }
  }
  return Object.fromEntries(Object.entries(samples).map(([k, list]) => [k, median(list)]));
}

const missed = [];

/** Prints one figure against its target ("figure <= target") and records a miss. */
export function target(label, figure, limit, unit = '') {
  const ok = figure <= limit;
  if (!ok) missed.push(`${label} ${figure.toFixed(2)}${unit} > ${limit}${unit}`);
  console.log(`  ${label.padEnd(58)} ${figure.toFixed(2).padStart(8)}${unit} (target <= ${limit}${unit}) ${ok ? 'ok' : 'MISSED'}`);
  return ok;
}

/** Ends the benchmark: a summary line, and exit code 1 when a target was missed. */
export function finish(name) {
  if (missed.length) {
    console.log(`${name}: ${missed.length} target(s) MISSED: ${missed.join('; ')}`);
    process.exitCode = 1;
  } else {
    console.log(`${name}: every target met`);
  }
}

/** Megabytes (10^6 bytes) of a text as UTF-8, or of a byte array. */
export const megabytes = (data) => (typeof data === 'string' ? Buffer.byteLength(data) : data.length) / 1e6;
