// Shop files out of zip archives: honest archives give their bytes exactly,
// hostile ones are refused without ever holding more than the limit.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { setFlagsFromString } from 'node:v8';
import { runInNewContext } from 'node:vm';
import { readArchive } from '../../web/core/archive.mjs';
import { FILES } from '../../web/core/layout.mjs';
import { deflatedZeros, zip } from '../fixtures/archives.mjs';

const MiB = 1024 * 1024;
const LIMIT = 48 * MiB;
const ACCEPTED = new Map(FILES.map((name) => [name.toLowerCase(), name]));
const want = (name) => ACCEPTED.get(name.split(/[\\/]/).pop().toLowerCase());
const read = (bytes, pause) => readArchive(bytes, { label: 'shop.zip', want, limit: LIMIT, maxEntries: 5, pause });
setFlagsFromString('--expose-gc');
// Freed array buffers are released by the collection itself, not later by a
// background sweeper that a busy machine delays: what is measured is what is held.
setFlagsFromString('--no-concurrent-array-buffer-sweeping');
const collect = runInNewContext('gc');
const five = (folder = '') => FILES.map((name, i) => ({ name: folder + name, data: `${name}\r\n`.repeat(100 + i) }));

describe('zip archives', () => {
  test('give the wanted entries exactly, stored or deflated, in any folder and letter case', async () => {
    const entries = [
      ...five('Shop/Season 21/').map((e, i) => ({ ...e, method: i % 2 ? 0 : 8 })),
      { name: 'Shop/README.md', data: 'not wanted' },
      { name: 'Shop/', data: '' },
    ];
    entries[2].name = 'Shop/Season 21/ibsproduct.TXT';
    const got = await read(zip(entries));
    assert.deepEqual(got.map(([name]) => name), entries.slice(0, 5).map((e) => e.name));
    got.forEach(([, bytes], i) => assert.equal(Buffer.from(bytes).toString(), entries[i].data));
  });

  test('hostile archives are refused, whatever their directory says', async () => {
    const bomb = await deflatedZeros(256 * MiB);
    const lying = (declared) => () => zip([{ name: 'IBSProduct.txt', ...bomb, declared }]);
    const many = (count, name) => () => zip(Array.from({ length: count }, (_, i) => ({ name: name(i), data: 'x', method: 0 })));
    const one = (entry) => () => zip([{ name: 'IBSProduct.txt', ...entry }]);
    const cases = [
      ['honest about 256 MB of zeros', lying(256 * MiB), /^The archive contains too much decompressed data\.$/],
      ['claiming 20,000 bytes for 256 MB', lying(20000),
        /^Unpacking IBSProduct\.txt from shop\.zip went past the limit of 48 MB for the five files together\./],
      ['claiming 3 GiB (read unsigned)', lying(3 * 1024 * MiB), /^The archive contains too much decompressed data\.$/],
      ['six sets of a file', many(6, (i) => `set${i}/IBSProduct.txt`), /multiple sets of the five files/],
      ['65,000 entries, six of them wanted', many(65000, (i) => (i % 10000 ? `f${i}.txt` : `s${i}/IBSProduct.txt`)),
        /multiple sets of the five files/],
      ['200,000 entries', many(200000, (i) => `f${i}.txt`), /^shop\.zip uses the ZIP64 format/],
      ['a name leaving its folder', () => zip([...five(), { name: '../../IBSCategory.txt', data: 'x' }]),
        /^shop\.zip holds an entry named "\.\.\/\.\.\/IBSCategory\.txt", which leads out of its folder\./],
      ['an absolute name', one({ name: '/etc/IBSProduct.txt', data: 'x' }), /which leads out of its folder/],
      ['an encrypted entry', one({ data: 'x', encrypted: true }), /^IBSProduct\.txt in shop\.zip is encrypted\./],
      ['another compression', one({ data: 'x', method: 14, packed: Buffer.from('x') }), /uses a compression this editor cannot read/],
      ['a wrong checksum', one({ data: 'abc', crc: 1 }), /^IBSProduct\.txt in shop\.zip is damaged \(its size or checksum/],
      ['a size smaller than the data', one({ data: 'abcdef', declared: 3 }), /is damaged/],
      ['broken DEFLATE data', one({ packed: Buffer.from([0xff, 0xff, 0xff]), size: 3, crc: 0 }), /^IBSProduct\.txt in shop\.zip is damaged \(/],
      ['no zip at all', () => new TextEncoder().encode('PK but not an archive'), /^shop\.zip is not a zip archive or is damaged\./],
      ['cut short', () => zip(five()).subarray(0, 200), /^shop\.zip is not a zip archive or is damaged\./],
    ];
    for (const [what, make, message] of cases) {
      const bytes = make();
      collect();
      const before = process.memoryUsage().arrayBuffers;
      let held = 0;
      // At every pause (a moment the page is free) the inflated bytes held stay
      // within the limit and the inflater's working buffers (one step of 4 KiB
      // packed may yield 4 MiB, in a buffer that grows by doubling).
      const pause = async () => {
        collect();
        held = Math.max(held, process.memoryUsage().arrayBuffers - before);
      };
      await assert.rejects(read(bytes, pause), { message }, what);
      assert.ok(held <= LIMIT + 16 * MiB, `${what}: ${held} bytes held`);
    }
  });

  test('nested archives are never opened', async () => {
    const inner = zip(five());
    assert.deepEqual(await read(zip([{ name: 'shop-inner.zip', data: inner }, { name: 'notes.txt', data: 'x' }])), []);
  });
});
