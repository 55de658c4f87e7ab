// A tick with Shift held ticks the range from the last ticked offer: which
// offers a range holds, in the list's order, whichever way it runs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { tickRange } from '../../web/app/views/shop/ticking.mjs';

test('the range from the last ticked offer to the one ticked with Shift', () => {
  const ids = ['a', 'b', 'c', 'd', 'e'];
  const cases = [
    ['downwards', 'b', 'd', ['b', 'c', 'd']],
    ['upwards', 'd', 'a', ['a', 'b', 'c', 'd']],
    ['the same offer', 'c', 'c', ['c']],
    ['no offer ticked before', null, 'c', ['c']],
    ['the last one ticked is no longer listed (another search)', 'x', 'e', ['e']],
    ['the offer ticked is not listed', 'a', 'x', []],
  ];
  for (const [label, anchor, target, expected] of cases) assert.deepEqual(tickRange(ids, anchor, target), expected, label);
});
