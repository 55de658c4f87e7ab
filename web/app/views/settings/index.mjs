// Project & guide: the project's own settings, where the workspace lives and
// how it is protected, the currency codes of the tabs, the active catalog, the
// publishing guide and the recent changes.
import {
  convertPackageLayout, giftRefusal, packageColumns, profileText,
} from '../../../core.mjs';
import { commit, project } from '../../session/project.mjs';
import { activeCatalog } from '../../session/catalog.mjs';
import { api, saveState } from '../../session/saving.mjs';
import {
  head, btn, esc, fmt, selectOptions,
} from '../../kit/markup.mjs';
import { confirm, toast } from '../../kit/dialogs.mjs';
import { registerView } from '../../registry.mjs';

const ENCODINGS = [
  ['', 'Keep each file\'s original encoding'],
  ['utf-8', 'UTF-8'],
  ['windows-1252', 'Windows-1252'],
  ['windows-1250', 'Windows-1250'],
  ['windows-1251', 'Windows-1251'],
  ['utf-16le', 'UTF-16 Little Endian'],
];

const STEPS = [
  ['Import your actual shop', 'Select all five decrypted TXT files together. Unsupported structures are rejected rather than converted by guesswork.'],
  ['Configure and validate', 'Apply options, save a .mvkramo copy and resolve errors. Check durations, Qtd, currency codes and warnings.'],
  ['Export to a new folder', 'The export contains Server and Client folders, a SHA-256 manifest and a project copy. Back up your live game files separately before installing.'],
  ['Test before publishing', 'On a test server, verify the price charged, delivered item, options after relogging, quantity, duration, each currency and every variant/bundle. Deploy matching client and server files from the same export.'],
];

const RECENT_CHANGES = 12;
const changeTime = (at) => new Date(at).toLocaleString('en-US');
const cell = (value) => `<td>${value == null ? '' : esc(value)}</td>`;

const panel = (title, extra, body, cls = '', id = '') => `<section class="panel ${cls}"${id ? ` id="${esc(id)}"` : ''}><div class="panel-head"><h2>${esc(title)}</h2>${extra}</div><div class="panel-body">${body}</div></section>`;

function projectForm(p) {
  const settings = p.settings || {};
  return `<form id="settings-form" class="settings-form">
  <div class="fields two">
    <label class="field"><span>Project name</span><input name="projectName" type="text" required maxlength="90" value="${esc(p.name)}"></label>
    <label class="field"><span>Target season</span><select name="season">${selectOptions([['20', 'Season 20'], ['21', 'Season 21']], p.season)}</select></label>
  </div>
  <label class="field"><span>Export encoding</span><select name="encoding">${selectOptions(ENCODINGS, settings.encodingOverride ?? '')}</select>
  <small class="field-help">Change the encoding only when required by your client. Unrepresentable characters block export; they are not silently replaced with “?”.</small></label>
  <label class="field"><span>Project notes</span><textarea name="notes" rows="3">${esc(p.notes)}</textarea></label>
  <div class="check-row"><label><input name="allowEmpty" type="checkbox"${settings.allowEmpty ? ' checked' : ''}> Explicitly allow exporting an empty shop</label></div>
  <div class="row"><button type="submit" class="button primary">Save settings</button></div>
</form>`;
}

function savingPanel() {
  return `<div class="eyebrow">LOCAL FOLDER</div>
<div class="code-strip mono" id="data-path">${esc(saveState().dataPath)}</div>
<p class="hint">Each save is written to a temporary file, read back and verified before replacement. The previous version is kept in <b>workspace.json.bak</b>.</p>
<div class="row wrap">${btn('Open folder', 'open-workspace')}${btn('Saved exports', 'open-exports')}${btn('Restore backup', 'restore', 'quiet')}</div>
<hr>
<p class="hint">Keep .mvkramo copies in a separate location too. A local backup does not protect against disk failure.</p>`;
}

function currencyPanel(p) {
  const rows = p.currencies.map((c) => `<tr>${cell(c.name)}${cell(c.server)}${cell(c.client)}${cell(c.kind)}</tr>`).join('');
  return `<table class="settings-table"><thead><tr><th>Currency</th><th>Server</th><th>Client</th><th>Type</th></tr></thead><tbody>${rows}</tbody></table>
<p class="field-help">Existing codes are read from imported files. The name WCoin C2 does not guarantee the same currency code across different servers.</p>`;
}

function catalogPanel(catalog) {
  const count = (value) => fmt(Array.isArray(value) ? value.length : Object.keys(value || {}).length);
  return `<p><b>${count(catalog?.items)} items</b> • ${count(catalog?.options)} option definitions • ${count(catalog?.sockets)} socket items</p>
<div class="row wrap">${btn('Import XML / TXT', 'catalog-import')}${btn('Bundled catalog', 'catalog-reset', 'quiet')}</div>
<p class="field-help">Import Item.xml, ItemOption.xml from “ItemOption - Settings”, SetItemType/Option.xml, SocketItemType.xml and 380ItemType.txt from the same server, or their TXT layouts (Item.txt, ItemOption.txt, SetItemType/Option.txt, SocketItemType.txt) and ItemStack.txt. Imported configuration is saved in the project.</p>`;
}

// The two layouts of CashShopPackage.txt, as this panel explains them.
const LAYOUTS = {
  28: {
    now: 'CashShopPackage.txt has <b>28 columns</b>, with “isGift” in column 7.',
    convert: 'For a server that reads no “isGift” column. Only possible while no offer allows gifting: the 27-column file has no place for it.',
  },
  27: {
    now: 'CashShopPackage.txt has <b>27 columns</b>, without “isGift”, as the server packages of earlier seasons write it. Offers cannot allow gifting in this layout.',
    convert: 'For a server that reads “isGift”: every package row gets the column, set from its client gift code (184 allows gifting, anything else does not).',
  },
};

function profilePanel(p) {
  const columns = packageColumns(p);
  const other = columns === 27 ? 28 : 27;
  return `<div class="code-strip mono" id="file-profile">${esc(profileText(p))}</div>
<p class="hint">${LAYOUTS[columns].now} The three client files are the same in both layouts.</p>
<div class="row wrap">${btn(`Convert to ${other} columns`, 'package-layout', 'secondary', { 'data-columns': other })}</div>
<p class="field-help">${esc(LAYOUTS[columns].convert)} Every package row is rewritten; Undo takes the conversion back.</p>`;
}

/** Converts the package layout as one undoable change, after a confirmation. */
async function convertLayout(event, el) {
  const columns = Number(el.dataset.columns) === 27 ? 27 : 28;
  // Refused before the question, so that nobody confirms a change that cannot happen.
  const refusal = columns === 27 ? giftRefusal(project()) : '';
  if (refusal) throw new Error(refusal);
  const count = project().packages.length;
  const yes = await confirm(`Convert to ${columns} columns`,
    `Rewrite CashShopPackage.txt in ${columns} columns? All ${fmt(count)} package rows change in the export; `
    + 'comment lines, such as a column header, stay as they are. Undo takes the conversion back.', 'Convert');
  if (!yes) return;
  commit(`Package file in ${columns} columns`, (p) => convertPackageLayout(p, columns));
  toast(`CashShopPackage.txt is now written in ${columns} columns.`);
  document.querySelector('[data-action="package-layout"]')?.focus();
}

function guide() {
  return `<div class="steps">${STEPS.map(([title, text], i) => `<div class="step"><span class="step-number">${String(i + 1).padStart(2, '0')}</span><div><h3>${esc(title)}</h3><p class="hint">${esc(text)}</p></div></div>`).join('')}</div>`;
}

function recentChanges(p) {
  const entries = (Array.isArray(p.audit) ? p.audit : []).slice(-RECENT_CHANGES).reverse();
  if (!entries.length) return '<p class="muted">No recorded changes yet.</p>';
  return `<ol class="timeline">${entries.map((e) => `<li><time class="mono muted">${esc(changeTime(e.at))}</time><span>${esc(e.action)}</span></li>`).join('')}</ol>`;
}

export function renderSettings() {
  const p = project();
  return head('IDENTITY & CONFIGURATION', 'A workspace of your own.', 'Local projects, backup on save and separate exports, without changing live files.')
    + `<div class="settings-grid">
${panel('Project', '<span class="pill gold">Moravent</span>', projectForm(p))}
${panel('Saving & recovery', '', savingPanel())}
${panel('Currency profiles', btn('Edit profile', 'currencies', 'quiet mini'), currencyPanel(p))}
${panel('Catalog & rules', '', catalogPanel(activeCatalog()))}
${panel('File profile', '<span class="pill blue">MUDevs TXT</span>', profilePanel(p), '', 'profile-panel')}
</div>
${panel('Publishing without accidental overwrites', '<span class="pill blue">MUDevs TXT</span>', guide(), 'full')}
${panel('Recent changes', '', recentChanges(p), 'full')}`;
}

/** Submit of the settings form: one committed change "Project settings". */
function saveSettings(event, form) {
  const data = new FormData(form);
  const name = String(data.get('projectName') ?? '').trim();
  if (!name) throw new Error('A project name is required.');
  commit('Project settings', (p) => {
    p.name = name;
    p.season = String(data.get('season'));
    p.notes = String(data.get('notes') ?? '');
    p.settings = {
      ...(p.settings || {}),
      allowEmpty: data.get('allowEmpty') !== null,
      encodingOverride: String(data.get('encoding') ?? ''),
    };
  });
  // While saving fails, the change exists only in this window: the toast says so instead of calling it saved.
  if (saveState().error) toast('Settings changed in this window only: they are not saved while saving fails.', 'warning');
  else toast('Settings saved.');
}

async function resetCatalog() {
  const yes = await confirm('Original catalog', 'Restore the catalog bundled with the application? Existing offers will be preserved.', 'Restore catalog');
  if (yes) commit('Restore original catalog', (p) => { delete p.catalogOverride; });
}

registerView({
  key: 'settings',
  title: 'Project & guide',
  icon: 'settings',
  render: renderSettings,
  actions: {
    'open-workspace': () => api('open-workspace', {}),
    'open-exports': () => api('open-exports', {}),
    'catalog-reset': resetCatalog,
    'package-layout': convertLayout,
  },
  forms: { 'settings-form': saveSettings },
});
