// The Windows executable beside the Linux one, in one run: the size of each file,
// and the time from the start to the printed URL (`-no-browser -port 0`) under
// Wine against the Linux executable started natively. Wine runs headless in a
// fresh prefix in a temporary folder, which is removed afterwards. No target: the
// figures are printed for the record.
//
//   node bench/windows.mjs [rounds]
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, mkdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';

const rounds = Math.max(3, Number(process.argv[2]) || 7);
const ROOT = resolve(new URL('..', import.meta.url).pathname);
const linuxExe = join(ROOT, process.env.BUILD_DIR || 'build', 'kramo-studio');
const windowsExe = join(ROOT, process.env.WINDOWS_DIR || 'build-windows', 'kramo-studio.exe');
for (const file of [linuxExe, windowsExe]) {
  if (!existsSync(file)) {
    console.error(`windows benchmark: ${file} is missing; run make build and make windows first.`);
    process.exit(1);
  }
}

const root = mkdtempSync(join(tmpdir(), 'kramo-wine-bench-'));
mkdirSync(join(root, 'home'));
const wineEnv = {
  PATH: '/usr/bin:/bin',
  HOME: join(root, 'home'),
  WINEPREFIX: join(root, 'prefix'),
  WINEDEBUG: '-all',
  WINEDLLOVERRIDES: 'mscoree,mshtml=;winemenubuilder.exe=d',
  LC_ALL: 'C.UTF-8',
  TZ: 'UTC',
};

function must(result, what) {
  if (result.status !== 0) throw new Error(`${what} failed (${result.status ?? result.signal}): ${result.stderr}`);
}

/** Starts a host and resolves with the milliseconds until its URL line, then stops it. */
function startToUrl(command, args, env, folder) {
  return new Promise((done, fail) => {
    const began = performance.now();
    const child = spawn(command, [...args, '-no-browser', '-port', '0', '-data', folder], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    let elapsed = null;
    const limit = setTimeout(() => child.kill('SIGKILL'), 120_000);
    child.stdout.on('data', async (chunk) => {
      out += chunk;
      if (elapsed !== null || !out.includes('\n')) return;
      elapsed = performance.now() - began;
      const url = out.trim();
      await fetch(`${url}api/quit`, { method: 'POST' }).catch(() => child.kill('SIGKILL'));
    });
    child.on('exit', (code) => {
      clearTimeout(limit);
      if (elapsed === null || code !== 0) fail(new Error(`${command} ${args.join(' ')} ended with ${code} before a URL: ${out}`));
      else done(elapsed);
    });
  });
}

const median = (list) => list.slice().sort((a, b) => a - b)[Math.floor(list.length / 2)];
const mb = (bytes) => (bytes / 1e6).toFixed(2);

try {
  let began = performance.now();
  must(spawnSync('wine', ['wineboot', '--init'], { env: wineEnv, encoding: 'utf8', timeout: 300_000 }), 'wineboot');
  must(spawnSync('wineserver', ['-w'], { env: wineEnv, encoding: 'utf8', timeout: 300_000 }), 'wineserver -w');
  const prefixMs = performance.now() - began;

  const winFolder = (name) => `Z:${join(root, name).replaceAll('/', '\\')}`;
  // Wine's server stays up between the starts (as Windows itself does), so that the
  // rounds measure the program's own start; the first start also starts its services.
  must(spawnSync('wineserver', ['-p'], { env: wineEnv, encoding: 'utf8', timeout: 60_000 }), 'wineserver -p');
  const cold = await startToUrl('wine', [windowsExe], wineEnv, winFolder('cold'));
  const samples = { linux: [], wine: [] };
  for (let r = 0; r < rounds; r += 1) {
    samples.linux.push(await startToUrl(linuxExe, [], { PATH: '/usr/bin:/bin', HOME: root, TZ: 'UTC' }, join(root, `linux-${r}`)));
    samples.wine.push(await startToUrl('wine', [windowsExe], wineEnv, winFolder(`wine-${r}`)));
  }
  const linux = median(samples.linux);
  const wine = median(samples.wine);
  const linuxSize = statSync(linuxExe).size;
  const windowsSize = statSync(windowsExe).size;

  console.log(`windows benchmark: clock: wall time from the start to the printed URL, median of ${rounds} starts each (-no-browser -port 0, new workspace); no targets`);
  console.log(`  executable size   Linux ${mb(linuxSize)} MB = 1.00x, Windows ${mb(windowsSize)} MB = ${(windowsSize / linuxSize).toFixed(2)}x`);
  console.log(`  start to URL      Linux ${linux.toFixed(0)} ms = 1.00x, Windows under Wine ${wine.toFixed(0)} ms = ${(wine / linux).toFixed(1)}x`);
  console.log(`  first Wine start  ${cold.toFixed(0)} ms (with Wine's server and services); prefix set-up ${(prefixMs / 1000).toFixed(1)} s`);
} finally {
  spawnSync('wineserver', ['-k'], { env: wineEnv, timeout: 60_000 });
  spawnSync('wineserver', ['-w'], { env: wineEnv, timeout: 60_000 });
  rmSync(root, { recursive: true, force: true });
}
