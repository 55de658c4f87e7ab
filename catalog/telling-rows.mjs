// The telling rows of the built-in catalog as documented for the supported
// package (seasons 20 and 21), checked against what the reference set (an earlier
// season) gives. Differences are expected in places; the generator prints them so
// they are seen and reported, never silently hidden.

const ROWS = [
  ['Kris', 0, (c, it, o) => [it?.name, it?.durability, o(0).length, c.classes(0)], ['Kris', 20, 9, 15]],
  ['Rapier ancient sets', 2, (c) => [c.catalog.ancients['2'], c.catalog.sets['21']?.name], [[21, 0, 0], "Ceto's"]],
  ['Bone Blade', 22, (c, it) => [it?.skill, c.catalog.item380.includes(22)], [22, true]],
  ['Flameberge sockets', 26, (c) => [c.catalog.sockets['26']], [3]],
  ['Bolt', 2055, (c, it) => [it?.name, it?.durability, it?.itemOverlap], ['Bolt', 255, 255]],
  ['Jewel of Chaos', 6159, (c, it) => [it?.name, c.catalog.options['6159'] === undefined, it?.durability, it?.itemOverlap], ['Jewel of Chaos', true, 1, 50]],
  ['Ring of Ice ancient sets', 6664, (c, it) => [it?.name, c.catalog.ancients['6664']], ['Ring of Ice', [1, 62, 73]]],
  ['Jewel of Bless', 7181, (c, it) => [it?.name, it?.durability, it?.magicDurability, it?.itemOverlap, it?.classes.length], ['Jewel of Bless', 0, 0, 50, 0]],
  ['Item 5675', 5675, (c, it) => [it?.section, it?.index], [11, 43]],
  ['Item 6666', 6666, (c, it, o) => [it?.option, o(6666)?.length], [1, 0]],
  ['Set 1', null, (c) => [c.catalog.sets['1']?.name], ["Warrior's"]],
];

const COUNTS = [
  ['sections', (c) => c.sections.length, 22],
  ['items', (c) => c.items.length, 4783],
  ['items with an option list', (c) => Object.keys(c.options).length, 2797],
  ['option records', (c) => Object.values(c.options).reduce((n, l) => n + l.length, 0), 16917],
  ['ancient entries', (c) => Object.keys(c.ancients).length, 1404],
  ['sets', (c) => Object.keys(c.sets).length, 1000],
  ['socket entries', (c) => Object.keys(c.sockets).length, 245],
  ['380 codes', (c) => c.item380.length, 40],
  ['seeds', (c) => c.seeds.length, 30],
];

export function compareWithReferenceFigures(catalog, log) {
  const byCode = new Map(catalog.items.map((it) => [it.code, it]));
  const ctx = { catalog, classes: (code) => byCode.get(code)?.classes.length };
  const opts = (code) => catalog.options[String(code)];
  log('Telling rows (documented figures of the supported season → this reference set):');
  for (const [what, code, get, expected] of ROWS) {
    const got = get(ctx, byCode.get(code), opts);
    const same = JSON.stringify(got) === JSON.stringify(expected);
    log(`  ${same ? 'agrees ' : 'DIFFERS'} ${what}: documented ${JSON.stringify(expected)}, here ${JSON.stringify(got)}`);
  }
  log('Counts (documented → here):');
  for (const [what, get, expected] of COUNTS) log(`  ${what}: ${expected} → ${get(catalog)}`);

  const used = new Set(Object.values(catalog.ancients).flat().filter((n) => n !== 0));
  const unnamed = [...used].filter((n) => !catalog.sets[String(n)]?.name).sort((a, b) => a - b);
  if (unnamed.length) log(`  set numbers used by items but without a name: ${unnamed.join(', ')}`);
  const orphans = Object.keys(catalog.ancients).filter((k) => !byCode.has(Number(k)));
  if (orphans.length) log(`  ancient entries for codes that are not items: ${orphans.length} (${orphans.slice(0, 10).join(', ')}…)`);
  const sockets = Object.keys(catalog.sockets).filter((k) => !byCode.has(Number(k)));
  if (sockets.length) log(`  socket entries for codes that are not items: ${sockets.join(', ')}`);
  const c380 = catalog.item380.filter((k) => !byCode.has(k));
  if (c380.length) log(`  380 codes that are not items: ${c380.join(', ')}`);
}
