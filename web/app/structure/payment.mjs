// Payment options of the currency selects: every tab's payment profile, then
// the built-in profiles, each set of four payment values offered once (the
// first wins, so a tab's own profile goes before an equal built-in one).
import { CURRENCIES, hasPaymentProfile, orderedRubrics } from '../../core.mjs';
import { project } from '../session/project.mjs';

const PAYMENT_FIELDS = ['server', 'client', 'kind', 'label'];
const samePayment = (a, b) => PAYMENT_FIELDS.every((name) => a[name] === b[name]);

/** [{key, label, profile}] of the open project, in the order the selects list them. */
export function paymentEntries(p = project()) {
  const candidates = [
    ...orderedRubrics(p).map((tab) => ({ key: `project:${tab.key}`, profile: tab })),
    ...CURRENCIES.map((profile) => ({ key: `default:${profile.key}`, profile })),
  ];
  const taken = [];
  for (const entry of candidates) {
    if (!hasPaymentProfile(entry.profile)) continue;
    if (taken.some((other) => samePayment(other.profile, entry.profile))) continue;
    const { label, server, client, kind } = entry.profile;
    taken.push({ ...entry, label: `${label} · server ${server} / client ${client} / client type ${kind}` });
  }
  return taken;
}

/** The payment options as [key, label] rows. */
export const paymentOptions = (p = project()) => paymentEntries(p).map(({ key, label }) => [key, label]);

/** The tab or built-in profile behind an option key; undefined for any other key. */
export function paymentByKey(key, p = project()) {
  return paymentEntries(p).find((entry) => entry.key === key)?.profile;
}

/** The key of the first option with the same four payment values, or empty. */
export function paymentKeyFor(profile, p = project()) {
  if (!profile) return '';
  return paymentEntries(p).find((entry) => samePayment(entry.profile, profile))?.key ?? '';
}
