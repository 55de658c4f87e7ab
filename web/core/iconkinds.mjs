// Which pictogram an item gets: chosen by its section and, where a section mixes
// kinds of items (wings, jewels, pets, boxes, scrolls...), by words of its name.

// Sections of one kind each, by section number.
const SECTION_KINDS = {
  1: 'axe', 3: 'spear', 6: 'shield', 7: 'helm', 8: 'armor', 9: 'pants', 10: 'gloves', 11: 'boots', 15: 'scroll',
};

// Name rules for mixed sections, first match wins: a "Wings Chest" is a box, a
// "Lucky Armor Ticket" a ticket, a "Seed Sphere" a seed.
const NAME_RULES = [
  ['box', /\bbox\b|chest|casket|\bcase\b|\bbag\b|capsule|package|gift|\bjar\b|\bpresent\b/i],
  ['ticket', /ticket|\bcard\b|invitation|\bpass\b|service/i],
  ['scroll', /scroll|parchment|\bnote\b|letter|\bmap\b|contract|\border\b|covenant|indulgence|certificate|paper|secromicon/i],
  ['wings', /\bwings?\b/i],
  ['cape', /\bcape\b|\bcloak\b|\bmantle\b/i],
  ['armor', /\barmor\b/i],
  ['helm', /\bhelm\b/i],
  ['pants', /\bpants\b/i],
  ['gloves', /\bgloves\b/i],
  ['boots', /\bboots\b/i],
  ['shield', /\bshield\b/i],
  ['sword', /sword|dagger|blade/i],
  ['ring', /\brings?\b/i],
  ['pendant', /pendant|necklace|amulet|earrings?\b/i],
  ['jewel', /jewel|\bgem\b/i],
  ['seed', /\bseed\b/i],
  ['orb', /\borb\b|sphere|\bball\b|bubble/i],
  ['crystal', /crystal|stone|\brune\b|errtel|ertel|fragment|splinter|shard|powder|mithril|symbol|crest|emblem|badge|pentagram|frame|\bsoul\b/i],
  ['potion', /potion|elixir|drink|solution|remedy|\bink\b|antidote|\bale\b|wine|salve/i],
  ['talisman', /charm|talisman|\bseal\b|medal|honor|troph/i],
  ['coin', /\bcoin|\bruud\b|^zen$/i],
  ['key', /\bkey\b/i],
  ['feather', /feather|flame/i],
  ['horn', /\bhorn\b|horseshoe|claws/i],
  ['egg', /\begg\b/i],
  ['fruit', /fruit|apple|pumpkin|rice cake|cookie/i],
  ['pet', /dragon|steed|\bhorse\b|pierce ryan/i],
  ['staff', /^(staff|stick)$/i],
  ['bow', /^bow\/crossbow$/i],
  ['scepter', /^scepter$/i],
  ['book', /\bbook\b|prophecy/i],
];

// What a mixed section falls back to when no word of the name decides.
const SECTION_FALLBACK = { 13: 'pet', 14: 'jewel', 16: 'muun' };

/** The pictogram kind of an item; every item gets one ('misc' when nothing fits). */
export function iconKind(item) {
  const name = item.name ?? '';
  switch (item.section) {
    case 0: return /claw/i.test(name) ? 'claw' : 'sword';
    case 2: return /scepter/i.test(name) ? 'scepter' : 'mace';
    case 4: return /arrow|bolt|quiver/i.test(name) ? 'arrows' : /crossbow|stinger|\bgun\b/i.test(name) ? 'crossbow' : 'bow';
    case 5: return /\bbook\b/i.test(name) ? 'book' : 'staff';
    default: break;
  }
  if (SECTION_KINDS[item.section]) return SECTION_KINDS[item.section];
  if (item.section === 16 && !/stone|converter/i.test(name)) return 'muun';
  for (const [kind, re] of NAME_RULES) if (re.test(name)) return kind;
  return SECTION_FALLBACK[item.section] ?? 'misc';
}

export const KINDS = [
  'sword', 'claw', 'axe', 'mace', 'scepter', 'spear', 'bow', 'crossbow', 'arrows', 'staff', 'book', 'shield',
  'helm', 'armor', 'pants', 'gloves', 'boots', 'wings', 'cape', 'pet', 'muun', 'egg', 'ring', 'pendant', 'jewel',
  'seed', 'orb', 'crystal', 'potion', 'box', 'scroll', 'ticket', 'talisman', 'coin', 'key', 'feather', 'horn',
  'fruit', 'misc',
];

/**
 * The picture of a kind, drawn by the build next to the item icons: what an
 * item gets when the built-in catalog has no picture for its code.
 */
export const kindPicture = (kind) => `assets/kind-${kind}.webp`;
