// Unapplied input of the inspector form, which this module alone holds.
// Typing never redraws the view: it records the draft (every named control
// of the form) and updates the few places that follow the form (state line,
// Excellent mask, delivery notes); the status bar hears of it through the
// registry. A drawing while the same offer and product stay chosen builds
// the form from the draft, so paging, searching and ticking lose nothing.
import { maskOf } from '../../../../core.mjs';
import { selectedOfferId, selectedProductId } from '../../../session/selection.mjs';
import { pendingChanged } from '../../../registry.mjs';
import { $ } from '../../../kit/markup.mjs';

export const FORM_ID = 'inspector-form';
export const APPLIED = 'All changes applied.';
export const UNAPPLIED = 'Unapplied changes. Click \u201cApply changes\u201d.';

export const inspectorForm = () => document.getElementById(FORM_ID);

const held = {
  draft: null,        // {pkg, product, values: [{name, value, checked, type}]} while input is unapplied
  stop: '',           // why the last Apply stopped, shown until the input is applied or dropped
  note: null,         // {project, pkg, product, text}: what the last Apply wrote differently from what was entered
  version: 0,         // counts the changes that the drawn form must follow (not every keystroke)
};

/** True while the form holds input that is not applied. */
export const isDirty = () => held.draft !== null;

/** Changes when the form must be drawn again (input dropped or applied, a stop, a note); not on typing. */
export const draftVersion = () => held.version;

/** Every named control of a form as draft entries {name, value, checked, type}. */
export const formEntries = (form) => [...form.elements].filter((el) => el.name)
  .map((el) => ({ name: el.name, value: el.value, checked: Boolean(el.checked), type: el.type }));

/** Form values (text, or true/false for tick boxes) from draft entries. */
export function valuesOfEntries(entries) {
  const values = {};
  for (const entry of entries) values[entry.name] = entry.type === 'checkbox' ? entry.checked : entry.value;
  return values;
}

/** The values the form holds now. */
export const enteredValues = () => valuesOfEntries(formEntries(inspectorForm()));

/** The draft of this offer and product while it holds unapplied input, else null. */
export function draftFor(pkg, product) {
  const { draft } = held;
  return draft && draft.pkg === pkg.id && draft.product === product.id ? draft : null;
}

/** The message of the last stopped Apply, while its input is pending. */
export const applyStop = () => (held.draft ? held.stop : '');

/** An Apply stopped: the message stays shown with the input. */
export function setApplyStop(message) {
  held.stop = message;
  held.version += 1;
}

/** What the last Apply wrote differently, shown for that offer and product while `project` is open and nothing was typed since. */
export const noteFor = (project, pkg, product) => {
  const { note } = held;
  return note && !held.draft && note.project === project && note.pkg === pkg.id && note.product === product.id
    ? note.text : '';
};

/** The input was applied as the commit that made `project`: the draft goes, the note stays. */
export function applied(project, pkg, product, text) {
  held.draft = null;
  held.stop = '';
  held.note = text ? {
    project, pkg: pkg.id, product: product.id, text,
  } : null;
  held.version += 1;
  pendingChanged();
}

/** Drops the unapplied input (discarded by the user, or its project is gone). */
export function dropDraft() {
  if (!held.draft && !held.stop) return;
  held.draft = null;
  held.stop = '';
  held.version += 1;
  pendingChanged();
}

/**
 * Records the form as changed: the draft, the state line and the mask
 * caption (the delivery notes follow in `formChanged`).
 */
export function markDirty() {
  const form = inspectorForm();
  if (!form) return;
  const wasDirty = isDirty();
  const entries = formEntries(form);
  held.draft = { pkg: selectedOfferId(), product: selectedProductId(), values: entries };
  held.note = null;
  const line = $('#inspector-state');
  if (line) line.textContent = UNAPPLIED;
  const mask = $('#excellent-mask');
  if (mask) mask.textContent = `Mask ${maskOf(valuesOfEntries(entries))}`;
  if (!wasDirty) pendingChanged();
}
