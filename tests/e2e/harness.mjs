// Starts the real host and a real Chromium for end-to-end tests.
// The host runs with -no-browser on a free port in a fresh temporary workspace;
// its URL is the first line it prints.
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const hostBinary = process.env.KRAMO_BIN || join(root, 'build', 'kramo-studio');
export const artifactsDir = join(root, 'test-artifacts');

// Starts a host on `dataDir` (a new temporary folder when omitted).
// Resolves to { url, dataDir, proc, stop() }.
export async function startHost(dataDir) {
  const ownDir = !dataDir;
  if (ownDir) dataDir = await mkdtemp(join(tmpdir(), 'kramo-e2e-'));
  const proc = spawn(hostBinary, ['-no-browser', '-port', '0', '-data', dataDir], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  proc.stderr.on('data', (d) => { stderr += d; });
  const url = await new Promise((resolveUrl, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('host printed no URL within 10 s: ' + stderr)), 10000);
    proc.stdout.on('data', (d) => {
      out += d;
      const nl = out.indexOf('\n');
      if (nl >= 0) { clearTimeout(timer); resolveUrl(out.slice(0, nl).trim()); }
    });
    proc.on('exit', (code) => { clearTimeout(timer); reject(new Error(`host exited (${code}): ${stderr}`)); });
  });
  const exited = new Promise((r) => proc.on('exit', r));
  return {
    url,
    dataDir,
    proc,
    exited,
    async stop({ keepData = false } = {}) {
      if (proc.exitCode === null && proc.signalCode === null) {
        proc.kill('SIGTERM');
        await exited;
      }
      if (ownDir && !keepData) await rm(dataDir, { recursive: true, force: true });
    },
  };
}

// Launches Debian's Chromium headless, kept off the network.
export async function launchBrowser() {
  const userDataDir = await mkdtemp(join(tmpdir(), 'kramo-chromium-'));
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: process.env.CHROMIUM_BIN || '/usr/bin/chromium',
    headless: true,
    acceptDownloads: true,
    viewport: { width: 1500, height: 940 },
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--no-first-run', '--disable-sync', '--disable-quic'],
  });
  return {
    context,
    async close() {
      await context.close();
      await rm(userDataDir, { recursive: true, force: true });
    },
  };
}
