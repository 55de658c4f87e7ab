import { test } from 'node:test';
import assert from 'node:assert/strict';
import { capabilities, optionLabel } from '../../web/core/options.mjs';
import { catalog } from '../fixtures/rules/shop.mjs';

test('capability record of a weapon with a full option list', () => {
  const caps = capabilities(catalog, 0);
  assert.equal(caps.item.name, 'Kris');
  assert.equal(caps.skill, true);
  assert.equal(caps.luck, true);
  assert.equal(caps.add.name, 'Additional Dmg +%d');
  assert.deepEqual(caps.excellent.map((o) => o.mask), [1, 2, 4, 8, 16, 32]);
  assert.equal(caps.socket, 0);
  assert.equal(caps.item380, false);
  assert.deepEqual(caps.ancient, [0, 0, 0]);
});

test('an empty option list is a list; a missing entry falls back to the item', () => {
  // 6666 has skill 5 and option 1 but an empty list: neither skill nor luck.
  const empty = capabilities(catalog, 6666);
  assert.deepEqual(empty.options, []);
  assert.deepEqual([empty.skill, empty.luck, empty.add, empty.excellent], [false, false, null, []]);
  // 2 (option 1) and 22 (skill 22) have no list: their own values decide.
  const rapier = capabilities(catalog, 2);
  assert.equal(rapier.options, null);
  assert.deepEqual([rapier.skill, rapier.luck], [false, true]);
  const bone = capabilities(catalog, 22);
  assert.deepEqual([bone.skill, bone.luck, bone.item380], [true, false, true]);
});

test('tables are read by code, given as number or as stored text', () => {
  const cases = [
    [26, (c) => c.socket, 3],
    ['26', (c) => c.socket, 3],
    [' 6664', (c) => c.ancient, [1, 62, 73]],
    ['0002', (c) => c.ancient, [21, 0, 0]],
    ['22', (c) => c.item380, true],
  ];
  for (const [code, pick, want] of cases) assert.deepEqual(pick(capabilities(catalog, code)), want, `code ${code}`);
  assert.deepEqual(capabilities(catalog, '7181'), capabilities(catalog, 7181));
});

test('unknown items and a missing catalog give an empty record', () => {
  // 9999 has an option list but no item: the list still applies.
  const orphan = capabilities(catalog, 9999);
  assert.equal(orphan.item, null);
  assert.equal(orphan.skill, true);
  for (const caps of [capabilities(catalog, 12345), capabilities(null, 0)]) {
    assert.deepEqual(caps, {
      item: null, options: null, excellent: [], skill: false, luck: false, add: null,
      socket: 0, item380: false, ancient: [0, 0, 0],
    });
  }
});

test('option labels', () => {
  const cases = [
    [{ name: 'Additional Dmg +%d', value: 4 }, 3, 'Additional Dmg +12'],
    [{ name: '%s increases by %d%%', value: 2 }, 1, 'DMG increases by 2%'],
    [{ name: 'Luck + Critical Option', value: 5 }, 1, 'Luck + Critical Option'],
    [{ name: '%d%% and %d', value: 7 }, 2, '14% and 14'],
    [{ value: 3 }, 1, ''],
    [null, 1, ''],
  ];
  for (const [option, rank, want] of cases) assert.equal(optionLabel(option, rank), want);
  assert.equal(optionLabel({ name: '+%d', value: 4 }), '+4', 'rank defaults to 1');
});
