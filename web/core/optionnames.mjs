// Readable names for the option numbers (OptionIndex) of ItemOption.txt. The TXT
// table carries numbers only; these texts are ours. "%d" stands for the
// value times the rank, "%s" for the damage kind, "%%" for a percent sign.
// `guess: true` marks numbers whose meaning was inferred from the items that use
// them and their values, not from any description in the configuration set.

export const SKILL_NAME = 'Skill'; // every option of kind 0, whatever its number (the skill's own number)

export const OPTION_NAMES = {
  80: { name: 'Additional Dmg +%d' },
  81: { name: 'Additional Wizardry Dmg +%d' },
  82: { name: 'Additional Defense Success Rate +%d' },
  83: { name: 'Additional Defense +%d' },
  84: { name: 'Luck + Critical Option' },
  85: { name: 'Automatic HP Recovery %d%%' },
  86: { name: 'Zen after hunting +%d%%' },
  87: { name: 'Defense Success Rate +%d%%' },
  88: { name: 'Reflect Damage +%d%%' },
  89: { name: 'Damage Decrease +%d%%' },
  90: { name: 'Max Mana +%d%%' },
  91: { name: 'Max HP +%d%%' },
  92: { name: 'Excellent Damage Rate +%d%%' },
  93: { name: '%s increases by Level/%d' },
  94: { name: '%s increases by %d%%' },
  95: { name: 'Wizardry Dmg increases by Level/%d' },
  96: { name: 'Wizardry Dmg increases by %d%%' },
  97: { name: 'Attack Speed +%d' },
  98: { name: 'HP after hunting +HP/%d' },
  99: { name: 'Mana after hunting +Mana/%d' },
  100: { name: 'Max HP +%d', guess: true },
  101: { name: 'Max Mana +%d', guess: true },
  102: { name: "Ignore opponent's defense %d%%", guess: true },
  103: { name: 'Max AG +%d', guess: true },
  104: { name: 'Additional stat +%d', guess: true },
  105: { name: 'Command +%d', guess: true },
  106: { name: 'Fenrir: final damage increase', guess: true },
  107: { name: 'Fenrir: final damage absorption', guess: true },
  108: { name: 'Fenrir: illusion', guess: true },
  109: { name: 'Return attack %d%%', guess: true },
  110: { name: 'Complete HP recovery %d%%', guess: true },
  111: { name: 'Complete Mana recovery %d%%', guess: true },
  112: { name: 'Damage absorption', guess: true },
  113: { name: 'Additional Curse Dmg +%d' },
  114: { name: 'Curse Dmg increases by Level/%d' },
  115: { name: 'Curse Dmg increases by %d%%' },
  116: { name: 'Damage absorption %d%%', guess: true },
  117: { name: 'Experience gain +%d%%', guess: true },
  118: { name: 'Max Mana +%d', guess: true },
  119: { name: 'Max HP +%d', guess: true },
  121: { name: 'All stats +%d', guess: true },
  122: { name: 'Special option +%d', guess: true },
  123: { name: 'Dmg and Wizardry Dmg +%d', guess: true },
  125: { name: 'Wizardry Dmg +%d%%', guess: true },
  127: { name: 'Dmg +%d%%', guess: true },
};

/**
 * The display name of an option of kind `type` with the server's option number
 * `index`, or undefined when no name is known for the number.
 */
export function optionName(type, index) {
  if (type === 0) return SKILL_NAME;
  return Object.hasOwn(OPTION_NAMES, index) ? OPTION_NAMES[index].name : undefined;
}

/** The name shown for an option number without a known name: the number and its value. */
export const unnamedOption = (index) => `Option ${index} +%d`;
