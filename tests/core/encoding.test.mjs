import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { decodeBytes, encodeText, fromB64, toB64 } from '../../web/core/encoding.mjs';

const bytes = (...list) => Uint8Array.from(list.flat());
const ascii = (s) => [...s].map((ch) => ch.charCodeAt(0));
const BINARY = 'Binary or encrypted file: import decrypted TXT files, not BMD/MPR.';
const UTF_16 = 'The file is not valid UTF-16 after its byte-order mark (an odd number of bytes or a broken character pair). Save it again as UTF-16 or UTF-8 and import it again.';
const cannot = (ch, enc) => `Character “${ch}” cannot be saved in ${enc}. Change the text or choose a compatible encoding under Project & guide.`;

describe('decodeBytes', () => {
  const cases = [
    ['empty file', bytes(), { text: '', encoding: 'utf-8', bom: false }],
    ['plain ASCII reads as UTF-8', bytes(ascii('a@b')), { text: 'a@b', encoding: 'utf-8', bom: false }],
    ['UTF-8 with byte-order mark', bytes(0xef, 0xbb, 0xbf, 0xc3, 0xa9), { text: 'é', encoding: 'utf-8', bom: true }],
    ['two UTF-8 marks: the text holds neither, the second is counted', bytes(0xef, 0xbb, 0xbf, 0xef, 0xbb, 0xbf, 0x61), { text: 'a', encoding: 'utf-8', bom: true, extraBoms: 1 }],
    ['a mark later in a UTF-8 text is a character', bytes(0xef, 0xbb, 0xbf, 0x61, 0xef, 0xbb, 0xbf), { text: 'a\ufeff', encoding: 'utf-8', bom: true }],
    ['single byte E9 falls back to windows-1252', bytes(0xe9), { text: 'é', encoding: 'windows-1252', bom: false }],
    ['windows-1252 bytes 80..9F per the Encoding Standard', bytes(0x80, 0x81, 0x9f, 0xe9), { text: '€\u0081Ÿé', encoding: 'windows-1252', bom: false }],
    ['UTF-8 mark before invalid UTF-8 keeps bom', bytes(0xef, 0xbb, 0xbf, 0xe9), { text: 'é', encoding: 'windows-1252', bom: true }],
    ['UTF-16 LE with mark; a second mark stays a character', bytes(0xff, 0xfe, 0xff, 0xfe, 0x41, 0x00, 0x42, 0x01), { text: '\ufeffAł', encoding: 'utf-16le', bom: true }],
    ['UTF-16 BE with mark', bytes(0xfe, 0xff, 0x00, 0x41, 0xd8, 0x3d, 0xde, 0x00), { text: 'A😀', encoding: 'utf-16be', bom: true }],
  ];
  for (const [label, input, expected] of cases) {
    test(label, () => assert.deepEqual(decodeBytes(input), expected));
  }

  test('accepts an ArrayBuffer, a typed view of part of a buffer and a plain array', () => {
    const buf = bytes(0x78, 0x41, 0x42, 0x78);
    assert.equal(decodeBytes(buf.buffer).text, 'xABx');
    assert.equal(decodeBytes(new Uint8Array(buf.buffer, 1, 2)).text, 'AB');
    assert.equal(decodeBytes([0x41]).text, 'A');
    assert.equal(decodeBytes(bytes(0xe9), 'windows-1250').encoding, 'windows-1250');
  });

  const refusals = [
    ['UTF-16 LE without mark (U+0000 bytes)', bytes(0x41, 0x00, 0x42, 0x00), BINARY],
    ['a zero byte in a code page file', bytes(0xe9, 0x00), BINARY],
    ['odd byte count after a UTF-16 mark', bytes(0xff, 0xfe, 0x41), UTF_16],
    ['unpaired surrogate after a UTF-16 mark', bytes(0xfe, 0xff, 0xd8, 0x00, 0x00, 0x41), UTF_16],
  ];
  for (const [label, input, expected] of refusals) {
    test(`refuses ${label}`, () => {
      assert.throws(() => decodeBytes(input), (error) => error.constructor === Error && error.message === expected);
    });
  }
});

describe('encodeText', () => {
  const cases = [
    ['UTF-8 is the default', ['é'], [0xc3, 0xa9]],
    ['UTF-8 with mark', ['a', 'utf-8', true], [0xef, 0xbb, 0xbf, 0x61]],
    ['windows-1252 é', ['é', 'windows-1252'], [0xe9]],
    ['windows-1252 €', ['€', 'windows-1252'], [0x80]],
    ['windows-1250 Ł', ['Ł', 'windows-1250'], [0xa3]],
    ['code pages write no mark', ['Ж', 'windows-1251', true], [0xc6]],
    ['UTF-16 LE with mark, astral as a surrogate pair', ['A😀', 'utf-16le', true], [0xff, 0xfe, 0x41, 0x00, 0x3d, 0xd8, 0x00, 0xde]],
    ['UTF-16 BE with mark', ['A', 'utf-16be', true], [0xfe, 0xff, 0x00, 0x41]],
    ['line ends are never converted', ['a\r\nb\rc\n', 'windows-1252'], ascii('a\r\nb\rc\n')],
    // iso-8859-3 leaves seven bytes unmapped; all decode to U+FFFD and the highest (F0) wins.
    ['where bytes decode alike the highest wins', ['\ufffd', 'iso-8859-3'], [0xf0]],
  ];
  for (const [label, args, expected] of cases) {
    test(label, () => assert.deepEqual(encodeText(...args), Uint8Array.from(expected)));
  }

  const refusals = [
    ['Ł in windows-1252', ['aŁb', 'windows-1252'], cannot('Ł', 'windows-1252')],
    ['an astral character whole', ['x😀', 'windows-1251'], cannot('😀', 'windows-1251')],
    ['the first offender in text order', ['ЖŁ', 'windows-1252'], cannot('Ж', 'windows-1252')],
  ];
  for (const [label, args, message] of refusals) {
    test(`refuses ${label}`, () => assert.throws(() => encodeText(...args), { message }));
  }
  test('an unknown encoding fails with the platform error', () => {
    assert.throws(() => encodeText('a', 'no-such-code-page'), RangeError);
  });

  test('every byte of each offered code page survives decode and encode', () => {
    const all = Uint8Array.from({ length: 256 }, (_, i) => i).subarray(1); // 0 is refused as binary
    for (const enc of ['windows-1252', 'windows-1250', 'windows-1251']) {
      const { text, encoding } = decodeBytes(all, enc);
      assert.equal(encoding, enc);
      assert.deepEqual(encodeText(text, enc), all, enc);
    }
  });
});

describe('base64', () => {
  test('matches one-piece base64 across the piece size and round-trips', () => {
    const big = Uint8Array.from({ length: 32768 * 2 + 7 }, (_, i) => (i * 31 + 7) & 0xff);
    for (const input of [big, bytes(0xff), bytes(0xfb, 0xff), bytes()]) {
      const text = toB64(input);
      assert.equal(text, Buffer.from(input).toString('base64'));
      assert.deepEqual(fromB64(text), input);
    }
    assert.equal(toB64(bytes()), '');
  });
});
