// The item catalog view's pure part: the section, class and search filters,
// paging with clamping, and the footer.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { listItems, footerText, PAGE_SIZE } from '../../web/app/views/catalog/items.mjs';
import { pageOf } from '../../web/app/kit/pager.mjs';

const builtIn = JSON.parse(readFileSync(new URL('../../web/catalog.json', import.meta.url), 'utf8'));

const at = (code, section, index, name, classes = []) => ({ code, section, index, name, classes });
const small = {
  items: [
    at(0, 0, 0, 'Kris', ['DW', 'DK']),
    at(1, 0, 1, 'Short Sword', ['DK']),
    null,
    { name: 'no code' },
    at(10, 0, 10, 'Rune Blade', ['DK', 'MG']),
    at(12, 0, 12, 'Lighting Sword'),
    at(5121, 10, 1, 'Leather Gloves', ['DW']),
    at(7181, 14, 13, 'Jewel of Bless'),
    at(10340, 20, 100, 'Box of Luck'),
  ],
};

test('filters: section, class and a plain substring of name, code and section:index, in catalog order', () => {
  const cases = [
    [{}, [0, 1, 10, 12, 5121, 7181, 10340]],
    [{ search: 'kris' }, [0]],
    [{ search: '  KRIS ' }, [0]],                       // trimmed, any letter case
    [{ search: '0:1' }, [1, 10, 12, 5121, 10340]],        // 0:1, 0:10, 0:12, 10:1, 20:100
    [{ search: '12' }, [12, 5121]],                       // code 12 / 0:12, code 5121
    [{ search: 'sword' }, [1, 12]],
    [{ search: 'item 0' }, []],                           // "Item " is a label, not searched text
    [{ section: '0' }, [0, 1, 10, 12]],
    [{ section: '2' }, []],                               // the section number, not a prefix of it
    [{ klass: 'DW' }, [0, 5121]],
    [{ klass: 'DK', section: '0', search: 'sword' }, [1]],
    [{ klass: 'CS' }, []],
  ];
  for (const [filters, codes] of cases) {
    assert.deepEqual(listItems(small, { search: '', section: '', klass: '', ...filters }).map((item) => item.code), codes, JSON.stringify(filters));
  }
});

test('a new catalog object is filtered afresh, not answered from the last search', () => {
  const filters = { search: 'kris', section: '', klass: '' };
  assert.equal(listItems(small, filters).length, 1);
  const renamed = { items: [at(0, 0, 0, 'Dagger')] };
  assert.deepEqual(listItems(renamed, filters), []);
  assert.deepEqual(listItems({}, filters), []);
  assert.deepEqual(listItems(null, { search: '', section: '', klass: '' }), []);
});

test('paging of the built-in catalog: 60 a page, the last page clamped, the footer', () => {
  const all = listItems(builtIn, { search: '', section: '', klass: '' });
  const pages = Math.ceil(all.length / PAGE_SIZE);
  const last = pageOf(all.length, 10000, PAGE_SIZE);
  assert.equal(last.page, pages - 1);
  assert.equal(last.end - last.start, all.length - (pages - 1) * PAGE_SIZE);
  assert.equal(last.hasNext, false);
  assert.equal(footerText(last, all.length), `${all.length.toLocaleString('en-US')} results • Page ${pages} / ${pages}`);
  // A filter that leaves fewer items than the page reached shows its last page.
  const kris = listItems(builtIn, { search: 'kris', section: '', klass: '' });
  const clamped = pageOf(kris.length, 5, PAGE_SIZE);
  assert.deepEqual([clamped.page, clamped.start, clamped.end, clamped.hasPrev], [0, 0, kris.length, false]);
  assert.equal(footerText(pageOf(0, 3, PAGE_SIZE), 0), '0 results • Page 1 / 1');
});
