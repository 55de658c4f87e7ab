// The currency code profiles of every tab in one dialog ("Edit profile" in
// Project & guide): the payment codes and label of each tab are edited
// together, and every offer is stamped again with its tab's profile, all in
// one commit.
import {
  PACKAGE_COL, IBS_PACKAGE_COL, hasControlOrAt, messageOf, setPackageCurrency,
} from '../../core.mjs';
import { commit, project } from '../session/project.mjs';
import { leaveGuard } from '../registry.mjs';
import { esc, field } from '../kit/markup.mjs';
import { askForm } from '../kit/dialogs.mjs';

export const INVALID_PROFILE = 'Invalid profile: codes must be integers from 0 to 65535; labels must not contain @ or newlines.';

const CODES = [['server', 'Server code'], ['client', 'Client code'], ['kind', 'Client type']];

const isCode = (value) => Number.isInteger(value) && value >= 0 && value <= 65535;

/** An entered code: empty text is an unset code, any other text its numeric value. */
const readCode = (text) => (String(text ?? '').trim() === '' ? undefined : Number(text));

/**
 * The tab profiles with the entered values (`values` maps "server-0",
 * "label-0"… to texts), or the refusal when any profile lacks a code, has one
 * outside 0-65535, or a label that is empty or holds "@" or a control
 * character. Key, name and root stay; the profile counts as configured.
 */
export function editedProfiles(currencies, values) {
  return currencies.map((tab, i) => {
    const profile = { ...tab, unmapped: false };
    for (const [name] of CODES) profile[name] = readCode(values[`${name}-${i}`]);
    profile.label = String(values[`label-${i}`] ?? '').trim();
    if (!CODES.every(([name]) => isCode(profile[name])) || !profile.label || hasControlOrAt(profile.label)) {
      throw new Error(INVALID_PROFILE);
    }
    return profile;
  });
}

/** Stamps every package of a project with the payment profile of its category's tab; prices stay. */
export function restampPackages(p) {
  for (const pkg of p.packages) {
    try {
      setPackageCurrency(p, pkg, pkg.s[PACKAGE_COL.CATEGORY]);
    } catch (error) {
      throw new Error(`Offer #${pkg.s[PACKAGE_COL.MAIN]} “${pkg.c[IBS_PACKAGE_COL.NAME]}”: ${messageOf(error)}`);
    }
  }
}

const shown = (value) => (value === undefined || value === null ? '' : String(value));

function profileSection(tab, i) {
  const codes = CODES.map(([name, label]) => field(`${name}-${i}`, label, shown(tab[name]), 'number', { min: 0, max: 65535, step: 1 })).join('');
  return `<section class="form-section currency-profile" aria-labelledby="currency-profile-${i}">`
    + `<h3 id="currency-profile-${i}">${esc(tab.name)} · root ${esc(tab.root)}</h3>`
    + `<div class="fields three">${codes}</div>`
    + field(`label-${i}`, 'Client currency label', shown(tab.label), 'text')
    + '</section>';
}

/** "Currency code profiles": edits the payment profile of every tab and stamps every offer again. */
export async function currencyDialog() {
  if (!(await leaveGuard())) return;
  const tabs = project().currencies;
  const values = await askForm('Currency code profiles',
    '<div class="banner">Edit only after checking your server files. Changes apply to all offers in that payment profile. Category roots and IDs remain unchanged.</div>'
    + tabs.map(profileSection).join(''), 'Apply to all offers');
  if (!values) return;
  const profiles = editedProfiles(tabs, values);
  commit('Update currency profiles', (p) => {
    p.currencies = profiles;
    restampPackages(p);
  });
}
