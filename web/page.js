// The page: hands the chosen image to the core in its Worker, shows the page's data it answers
// (doc/development.md, The page's data) in English or Japanese (WORDS, words.js), and saves an
// entry's bytes or the zip of all files. Everything stays in this page; every failure is a
// message in it.
'use strict';

(() => {
  const main = document.getElementById('main');
  const input = document.getElementById('file');
  const drop = document.getElementById('drop');
  const fileName = document.getElementById('file-name');
  const statusLine = document.getElementById('status');
  const cancelButton = document.getElementById('cancel');
  const langButton = document.getElementById('lang');
  const imageSection = document.getElementById('image');

  const kLanguageKey = 'd88extract.language';
  const kSectorKinds = { D: 'directory', F: 'file', '.': 'free', M: 'missing', E: 'error',
    X: 'deleted' };
  const kKindOrder = ['directory', 'file', 'free', 'missing', 'error', 'deleted'];
  const kUnpackLimit = 128 * 1024 * 1024;  // as the worker's kMaxUnpacked
  const kSaveGap = 120;  // ms between two downloads
  const kRevokeAfter = 60000;  // ms a download's Blob URL is kept
  // The map: a column of cells a track, kTracksPerBand tracks a band, bands one under another.
  const kTracksPerBand = 41;
  const kCell = 10;
  const kCellGap = 1;
  const kBandGap = 8;
  const kLabelWidth = 22;

  let language = chooseLanguage();
  let shown = null;  // {file, name, data, gzip}: the image shown
  let loading = null;  // {file, id}: the image being read
  let status = ['starting'];  // the status line's words, kept to say again in another language

  // ---- Words ----

  function chooseLanguage() {
    let kept = null;
    try { kept = localStorage.getItem(kLanguageKey); } catch (error) { kept = null; }
    if (kept === 'en' || kept === 'ja') return kept;
    return /^ja\b/i.test(navigator.language || '') ? 'ja' : 'en';
  }

  function words(key, ...values) {
    const word = WORDS[language][key];
    return typeof word === 'function' ? word(...values) : word;
  }

  function say(key, ...values) {
    status = [key, ...values];
    statusLine.textContent = key === null ? '' : words(key, ...values);
  }

  // A message of the core in the page's language: its English text, or its code and args worded.
  function coreMessage(message) {
    if (language === 'en' || !message.code) return message.text;
    const word = WORDS.ja.messages[message.code];
    if (typeof word !== 'function') return message.text;
    const text = word(message.args || {}, message.disk);
    if (typeof text !== 'string') return message.text;
    return message.disk >= 0 ? WORDS.ja.disk_prefix(message.disk) + text : text;
  }

  function summaryText(disk) {
    if (language === 'en' || !disk.summary_args || !WORDS.ja.summary) return disk.summary;
    return WORDS.ja.summary(disk.summary_args);
  }

  function setLanguage(next) {
    language = next;
    document.documentElement.lang = next;
    langButton.setAttribute('data-lang', next);
    langButton.textContent = words('other_language');
    langButton.setAttribute('aria-label', `${words('language')}: ${words('other_language_name')}`);
    langButton.lang = next === 'en' ? 'ja' : 'en';
    document.querySelectorAll('[data-text]').forEach((node) => {
      node.textContent = words(node.getAttribute('data-text'));
    });
    if (shown) fileName.textContent = shown.file.name;
    if (status[0] !== null) statusLine.textContent = words(...status);
    if (shown) show();
  }

  // ---- The worker ----

  const workerSource = document.getElementById('worker-source').textContent;
  const workerUrl = URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' }));
  let worker = null;
  let workerAnswered = false;  // whether a worker of this page has answered once
  let workerHolds = null;  // the File whose image the worker has loaded
  let nextId = 1;
  const waiting = new Map();  // id -> {resolve, reject}

  function startWorker() {
    try {
      worker = new Worker(workerUrl);
    } catch (error) {
      worker = null;
      return;
    }
    workerHolds = null;
    const started = worker;
    worker.onmessage = (event) => {
      workerAnswered = true;
      const answer = event.data;
      const job = waiting.get(answer.id);
      if (!job) return;
      waiting.delete(answer.id);
      if (answer.error === undefined) {
        job.resolve(answer);
        return;
      }
      if (answer.fatal) restartWorker(words('stopped'));
      job.reject(new Error(answer.error === 'too_large' ? words('too_large') : answer.error));
    };
    worker.onerror = (event) => {
      event.preventDefault();
      if (worker !== started) return;
      // A worker that fails before it ever answers fails again: none is started after it.
      if (!workerAnswered) {
        worker.terminate();
        worker = null;
        failWaiting(words('no_worker'));
        main.removeAttribute('data-ready');
        say('cannot_run');
        return;
      }
      restartWorker(words('stopped'));
    };
  }

  // Ends the worker (and whatever it is doing) and starts another, which holds no image yet.
  function restartWorker(why) {
    if (worker) worker.terminate();
    startWorker();
    failWaiting(why);
  }

  function failWaiting(why) {
    const jobs = [...waiting.values()];
    waiting.clear();
    jobs.forEach((job) => job.reject(new Error(why)));
  }

  function ask(job, transfer = []) {
    if (!worker) return Promise.reject(new Error(words('no_worker')));
    const id = nextId++;
    return new Promise((resolve, reject) => {
      waiting.set(id, { resolve, reject });
      worker.postMessage({ ...job, id }, transfer);
    }).then((answer) => ({ ...answer, id }));
  }

  function askToLoad(file) {
    return file.arrayBuffer().then((buffer) =>
      ask({ kind: 'load', name: file.name, buffer }, [buffer]));
  }

  // Asks for something of the image shown, loading it again first when the worker was restarted.
  function askShown(job) {
    const file = shown.file;
    const loaded = workerHolds === file ? Promise.resolve() : askToLoad(file).then(() => {
      workerHolds = file;
    });
    return loaded.then(() => ask(job));
  }

  // ---- Building blocks ----

  function element(tag, className, text) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined && text !== null) node.textContent = text;
    return node;
  }

  function button(className, text) {
    const node = element('button', className, text);
    node.type = 'button';
    return node;
  }

  const hex2 = (value) => value.toString(16).padStart(2, '0');

  // Saves one download at a time: a download begun while the one before has not started yet can
  // replace it, so each waits kSaveGap after the one before.
  let saving = Promise.resolve();
  function saveBlob(blob, name) {
    saving = saving.then(() => new Promise((resolve) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), kRevokeAfter);
      setTimeout(resolve, kSaveGap);
    }));
  }

  function note(parent, text, className = 'note') {
    const item = element('p', className, text);
    item.setAttribute('data-note', '');
    parent.appendChild(item);
    return item;
  }

  function messageList(messages) {
    const list = element('ul', 'messages');
    messages.forEach((message) => {
      const item = element('li', null, coreMessage(message));
      item.setAttribute('data-message', '');
      if (message.code) item.setAttribute('data-code', message.code);
      list.appendChild(item);
    });
    return list;
  }

  // ---- Saving ----

  function saveEntry(disk, slot, name, row) {
    askShown({ kind: 'entry', disk, slot }).then((answer) => {
      if (answer.bytes === null) throw new Error(words('save_failed', name));
      saveBlob(new Blob([answer.bytes], { type: 'application/octet-stream' }), name);
    }).catch((error) => rowProblem(row, error.message));
  }

  function rowProblem(row, text) {
    let item = row.querySelector('.row-problem');
    if (!item) {
      item = element('span', 'row-problem');
      item.setAttribute('role', 'alert');
      row.querySelector('td.saved').appendChild(item);
    }
    item.textContent = text;
  }

  function zipName() {
    const base = shown.name.replace(/\.[^.]*$/, '');
    return `${base || 'disk'}.zip`;
  }

  // The image file's local date and time, which the zip stamps on its entries.
  function fileDate(file) {
    const when = new Date(file.lastModified || Date.now());
    return [when.getFullYear(), when.getMonth() + 1, when.getDate(), when.getHours(),
      when.getMinutes(), when.getSeconds()];
  }

  function saveAll(zipArea) {
    const problem = zipArea.querySelector('.zip-problem');
    problem.textContent = '';
    askShown({ kind: 'zip', date: fileDate(shown.file) }).then((answer) => {
      if (answer.refused) throw new Error(refusedText(shown.data.zip));
      saveBlob(answer.blob, zipName());
    }).catch((error) => { problem.textContent = words('zip_failed', error.message); });
  }

  function refusedText(zip) {
    return zip ? words('zip_refused', zip.bytes, zip.limit) : '';
  }

  // ---- The rows ----

  // The name an entry's save is given and why it differs from its own, as the page's data says.
  function saveOf(disk, i) {
    if (disk.saves) return disk.saves[i];
    return { name: disk.files ? disk.files[i] : null, why: [] };
  }

  function whyText(code, disk) {
    if (code === 'sjis') return words('why_sjis');
    if (code === 'cleaned') return words('why_cleaned');
    if (code === 'disk') return words('why_disk', disk);
    if (code === 'repeat') return words('why_repeat');
    return code;
  }

  function leftOutText(item) {
    return coreMessage({ code: item.code, args: item.args, text: item.text || item.code,
      disk: item.disk });
  }

  const COLUMNS = [
    ['col_name', 'name'], ['col_first', 'pos'], ['col_last', 'pos'], ['col_size', 'num'],
    ['col_readable', 'num'], ['col_status', 'st'], ['col_errors', 'num'], ['col_deleted', 'num'],
    ['col_saved_as', 'saved'], ['col_actions', 'actions'],
  ];

  function cell(row, column, text) {
    const [key, className] = COLUMNS[row.cells.length];
    const td = element('td', className, text);
    td.setAttribute('data-label', words(key));
    row.appendChild(td);
    return td;
  }

  function entryRow(context, entry, i) {
    const { diskNumber, diskData } = context;
    const row = document.createElement('tr');
    row.setAttribute('data-disk', String(diskNumber));
    row.setAttribute('data-slot', String(entry.slot));
    row.setAttribute('data-size', String(entry.size));
    row.setAttribute('data-readable', String(entry.readable));
    row.setAttribute('data-status', entry.status);
    row.setAttribute('data-name-ok', entry.name_ok ? 'yes' : 'no');
    row.setAttribute('data-errors', String(entry.errors));
    row.setAttribute('data-deleted', String(entry.deleted));
    const name = cell(row, 0, entry.name_text);
    name.lang = 'ja';
    cell(row, 1, `${hex2(entry.start_track)} ${hex2(entry.start_sector)}`);
    cell(row, 2, `${hex2(entry.end_track)} ${hex2(entry.end_sector)}`);
    cell(row, 3, String(entry.size));
    cell(row, 4, String(entry.readable));
    cell(row, 5, words(`status_${entry.status}`) || entry.status).classList.add(`st-${entry.status}`);
    cell(row, 6, String(entry.errors));
    cell(row, 7, String(entry.deleted));
    const saveInfo = saveOf(diskData, i);
    const saved = cell(row, 8);
    const actions = cell(row, 9);
    if (saveInfo && saveInfo.name !== null && entry.readable > 0) {
      const savedName = element('span', 'save-name', saveInfo.name);
      savedName.lang = 'ja';
      saved.appendChild(savedName);
      const why = saveInfo.why || [];
      saved.appendChild(element('span', why.length ? 'why differs' : 'why',
        why.length ? why.map((code) => whyText(code, diskNumber)).join(words('why_join')) : words('own_name')));
      const save = button('save', words('save'));
      save.setAttribute('data-download', '');
      save.setAttribute('data-save-name', saveInfo.name);
      save.setAttribute('aria-label', words('save_label', saveInfo.name, entry.readable));
      save.addEventListener('click', () => saveEntry(diskNumber, entry.slot, saveInfo.name, row));
      actions.appendChild(save);
    } else {
      const reason = context.leftOut.get(entry.slot);
      saved.appendChild(element('span', 'why',
        reason ? words('not_saved_why', leftOutText(reason)) : words('not_saved')));
    }
    if (entry.readable > 0) {
      const showButton = button('show', words('show'));
      showButton.setAttribute('data-show', '');
      showButton.setAttribute('aria-expanded', 'false');
      showButton.setAttribute('aria-controls', context.previewId);
      showButton.setAttribute('aria-label', words('show_label', entry.name_text));
      showButton.addEventListener('click', () => choose(context, row, entry, showButton));
      actions.appendChild(showButton);
    }
    return row;
  }

  function entryTable(context, disk) {
    const table = element('table', 'files');
    table.setAttribute('aria-labelledby', `disk-${disk.disk}`);
    const head = element('thead');
    const headRow = element('tr');
    COLUMNS.forEach(([key, className]) => {
      const th = element('th', className, words(key));
      th.scope = 'col';
      headRow.appendChild(th);
    });
    head.appendChild(headRow);
    table.appendChild(head);
    const body = element('tbody');
    disk.rows.forEach((entry, i) => body.appendChild(entryRow(context, entry, i)));
    table.appendChild(body);
    return table;
  }

  // ---- Choosing a row: its cells marked, its bytes shown ----

  function choose(context, row, entry, showButton) {
    const section = context.section;
    const open = showButton.getAttribute('aria-expanded') === 'true';
    section.querySelectorAll('tr.chosen').forEach((other) => other.classList.remove('chosen'));
    section.querySelectorAll('[data-show][aria-expanded="true"]').forEach((other) => {
      other.setAttribute('aria-expanded', 'false');
      other.textContent = words('show');
    });
    section.querySelectorAll('.map .chosen').forEach((other) => other.classList.remove('chosen'));
    const panel = context.preview;
    const pre = panel.querySelector('pre');
    pre.textContent = '';
    ['data-preview', 'data-disk', 'data-slot'].forEach((name) => pre.removeAttribute(name));
    if (open) {
      showPanel(panel, false);
      return;
    }
    row.after(panel.closest('tr'));
    row.classList.add('chosen');
    showButton.setAttribute('aria-expanded', 'true');
    showButton.textContent = words('hide');
    section.querySelectorAll(`.map rect[data-slot="${entry.slot}"]`).forEach((rect) =>
      rect.classList.add('chosen'));
    showPanel(panel, true);
    panel.querySelector('h4').textContent = words('preview_heading', entry.name_text);
    const state = panel.querySelector('.preview-state');
    state.textContent = words('reading', entry.name_text);
    askShown({ kind: 'preview', disk: context.diskNumber, slot: entry.slot }).then((answer) => {
      if (showButton.getAttribute('aria-expanded') !== 'true') return;
      if (answer.text === null) {
        state.textContent = words('preview_none');
        return;
      }
      state.textContent = answer.text === '' ? words('preview_empty') : words('preview_note');
      pre.textContent = answer.text;
      pre.setAttribute('data-preview', '');
      pre.setAttribute('data-disk', String(context.diskNumber));
      pre.setAttribute('data-slot', String(entry.slot));
    }).catch((error) => { state.textContent = error.message; });
    panel.scrollIntoView({ block: 'nearest' });
  }

  // The preview is a row of its own in the table, put under the row chosen.
  function showPanel(panel, shown) {
    panel.hidden = !shown;
    panel.closest('tr').hidden = !shown;
  }

  function previewPanel(context) {
    const panel = element('section', 'preview');
    panel.id = context.previewId;
    panel.hidden = true;
    const row = element('tr', 'preview-row');
    row.hidden = true;
    const cell = element('td');
    cell.colSpan = COLUMNS.length;
    cell.appendChild(panel);
    row.appendChild(cell);
    const bar = element('div', 'preview-bar');
    bar.appendChild(element('h4'));
    const close = button('close', words('close'));
    close.addEventListener('click', () => {
      const open = context.section.querySelector('[data-show][aria-expanded="true"]');
      if (open) open.click();
      else showPanel(panel, false);
      if (open) open.focus();
    });
    bar.appendChild(close);
    panel.appendChild(bar);
    panel.appendChild(element('p', 'preview-state'));
    const pre = element('pre', 'hex');
    pre.tabIndex = 0;
    pre.lang = 'ja';
    panel.appendChild(pre);
    return panel;
  }

  // ---- The map ----

  function diskMap(context, disk, map) {
    const figure = element('figure', 'map');
    const tracks = map.tracks;
    const sectors = map.sectors;
    const bands = Math.ceil(tracks / kTracksPerBand) || 1;
    const perBand = Math.min(tracks, kTracksPerBand) || 1;
    const pitch = kCell + kCellGap;
    const bandHeight = sectors * pitch + kBandGap;
    const width = kLabelWidth + perBand * pitch;
    const height = bands * bandHeight - kBandGap;
    const counts = Object.fromEntries(kKindOrder.map((kind) => [kind, 0]));
    const parts = [];
    for (let band = 0; band < bands; band++) {
      const y0 = band * bandHeight;
      parts.push(`<text x="0" y="${y0 + kCell - 1}" class="band">${hex2(band * kTracksPerBand)}</text>`);
    }
    for (let k = 0; k < tracks * sectors; k++) {
      const track = Math.floor(k / sectors);
      const sector = k % sectors;
      const kind = kSectorKinds[map.kinds[k]] || 'free';
      counts[kind]++;
      const slot = map.slots[k];
      const x = kLabelWidth + (track % kTracksPerBand) * pitch;
      const y = Math.floor(track / kTracksPerBand) * bandHeight + sector * pitch;
      parts.push(`<rect x="${x}" y="${y}" width="${kCell}" height="${kCell}" class="k-${kind}" ` +
        `data-disk="${disk}" data-track="${track}" data-sector="${sector + 1}" ` +
        `data-kind="${kind}"${slot >= 0 ? ` data-slot="${slot}"` : ''}></rect>`);
    }
    const label = words('map_label', disk, tracks, sectors);
    const svg = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${width} ${height}" ` +
      `role="img" aria-labelledby="${context.previewId}-map">${parts.join('')}</svg>`;
    figure.innerHTML = svg;
    const caption = element('figcaption');
    const title = element('p', 'map-label', label);
    title.id = `${context.previewId}-map`;
    caption.appendChild(title);
    const legend = element('ul', 'legend');
    kKindOrder.forEach((kind) => {
      const item = element('li');
      item.setAttribute('data-legend', kind);
      item.appendChild(element('span', `swatch k-${kind}`));
      item.appendChild(element('span', null, `${words(`kind_${kind}`)}: ${counts[kind]}`));
      legend.appendChild(item);
    });
    caption.appendChild(legend);
    const info = element('p', 'map-info', words('map_hint'));
    info.setAttribute('data-map-info', '');
    info.setAttribute('aria-live', 'polite');
    caption.appendChild(info);
    figure.appendChild(caption);
    const names = new Map(context.rows.map((entry) => [entry.slot, entry.name_text]));
    const point = (event) => {
      const rect = event.target.closest && event.target.closest('rect');
      if (!rect) return;
      const slot = rect.hasAttribute('data-slot') ? Number(rect.getAttribute('data-slot')) : -1;
      info.textContent = words('map_cell', Number(rect.getAttribute('data-track')),
        Number(rect.getAttribute('data-sector')), words(`kind_${rect.getAttribute('data-kind')}`),
        slot >= 0 && names.has(slot) ? names.get(slot) : null);
    };
    figure.addEventListener('mouseover', point);
    figure.addEventListener('click', point);
    return figure;
  }

  // ---- The image ----

  function diskSection(image, disk, diskData, messages, leftOut) {
    const section = element('section', 'disk');
    const context = {
      section, diskNumber: disk.disk, diskData, rows: disk.rows,
      previewId: `preview-${disk.disk}`, preview: null, leftOut,
    };
    if (diskData.verdict) section.setAttribute('data-verdict', diskData.verdict);
    const heading = element('h3', null, words('disk_heading', disk.disk, image.disk_count));
    heading.id = `disk-${disk.disk}`;
    if (disk.selected) {
      const name = element('span', 'disk-name',
        disk.name_text === '' ? words('no_name') : `“${disk.name_text}”`);
      name.lang = 'ja';
      heading.appendChild(document.createTextNode(' '));
      heading.appendChild(name);
      heading.appendChild(element('span', 'disk-meta',
        words('media_type', disk.media_type, diskData.media_type_name)));
    }
    section.appendChild(heading);
    if (messages.length > 0) section.appendChild(messageList(messages));
    if (disk.selected) {
      const summary = element('p', 'summary', summaryText(diskData));
      summary.setAttribute('data-summary', '');
      if (diskData.summary_args) summary.setAttribute('data-args', '');
      section.appendChild(summary);
      if (disk.rows.length > 0) {
        context.preview = previewPanel(context);
        const table = entryTable(context, disk);
        table.tBodies[0].appendChild(context.preview.closest('tr'));
        section.appendChild(table);
      }
      if (diskData.map && diskData.map.tracks > 0) {
        section.appendChild(element('h4', 'map-heading', words('map_heading')));
        section.appendChild(diskMap(context, disk.disk, diskData.map));
      }
    }
    return section;
  }

  // The image's verdict: faults when a disk's files have them; else a notice when something is
  // said of a disk (its messages tell what) or no disk has a file; else good.
  function verdictOf(data, image) {
    if (image.disks.length === 0) return 'none';
    const verdicts = data.disks.map((disk) => disk.verdict).filter((v) => v !== undefined);
    if (verdicts.length !== data.disks.length) return data.report.status === 0 ? 'good' : 'faults';
    if (verdicts.includes('faults')) return 'faults';
    if (data.messages.length > 0) return 'notice';
    if (verdicts.includes('good')) return 'good';
    return 'notice';
  }

  // The verdict's words: a notice with no message to read is a disk with no file.
  function verdictWords(verdict, data) {
    if (verdict === 'notice' && data.messages.length === 0) return words('verdict_no_files');
    return words(`verdict_${verdict}`);
  }

  function zipArea(data, image) {
    const files = image.disks.reduce((n, disk, i) =>
      n + disk.rows.filter((entry, j) => {
        const info = saveOf(data.disks[i], j);
        return entry.readable > 0 && info && info.name !== null;
      }).length, 0);
    const zip = data.zip;
    if (files === 0 && !(zip && zip.left_out && zip.left_out.length)) return null;
    const area = element('div', 'zip');
    if (zip && zip.refused) {
      const refused = element('p', 'zip-refused', refusedText(zip));
      refused.setAttribute('data-zip-refused', '');
      area.appendChild(refused);
    } else if (files > 0) {
      const all = button('primary', words('save_all'));
      all.setAttribute('data-download-all', '');
      all.addEventListener('click', () => saveAll(area));
      area.appendChild(all);
      if (zip) {
        const holds = element('span', 'zip-holds', words('zip_holds', zip.files, zip.bytes));
        holds.setAttribute('data-zip-holds', '');
        area.appendChild(holds);
      }
    }
    if (zip && zip.left_out && zip.left_out.length > 0) {
      const block = element('div', 'left-out');
      block.appendChild(element('p', null, words('zip_left_out')));
      const list = element('ul');
      list.setAttribute('data-left-out', '');
      zip.left_out.forEach((item) => {
        const li = element('li', null, leftOutText(item));
        li.lang = 'ja';
        li.setAttribute('data-disk', String(item.disk));
        li.setAttribute('data-slot', String(item.slot));
        list.appendChild(li);
      });
      block.appendChild(list);
      area.appendChild(block);
    }
    area.appendChild(element('p', 'zip-problem')).setAttribute('role', 'alert');
    return area;
  }

  function gzipNote(parent, gzip) {
    if (!gzip) return;
    if (gzip.state === 'unpacked') note(parent, words('gzip_unpacked', gzip.name));
    else if (gzip.state === 'too_large') note(parent, words('gzip_too_large', gzip.name, kUnpackLimit));
    else note(parent, words('gzip_damaged', gzip.name));
  }

  // Shows the image of `shown` in the page's language.
  function show() {
    const { data, file } = shown;
    const image = data.report.images[0];
    imageSection.textContent = '';
    imageSection.appendChild(element('h2', null, file.name)).lang = 'ja';
    const verdict = verdictOf(data, image);
    const verdictLine = element('p', `verdict ${verdict}`, verdictWords(verdict, data));
    verdictLine.setAttribute('data-verdict', verdict);
    imageSection.appendChild(verdictLine);
    gzipNote(imageSection, shown.gzip);
    const imageMessages = data.messages.filter((m) => m.disk < 0);
    if (imageMessages.length > 0) imageSection.appendChild(messageList(imageMessages));
    const area = zipArea(data, image);
    if (area) imageSection.appendChild(area);
    image.disks.forEach((disk, i) => {
      const messages = data.messages.filter((m) => m.disk === disk.disk);
      const leftOut = new Map(((data.zip && data.zip.left_out) || [])
        .filter((item) => item.disk === disk.disk).map((item) => [item.slot, item]));
      imageSection.appendChild(diskSection(image, disk, data.disks[i], messages, leftOut));
    });
  }

  // ---- Loading ----

  function failed(file, why) {
    imageSection.textContent = '';
    const box = element('div', 'failure');
    box.setAttribute('role', 'alert');
    box.appendChild(element('p', null, words('failed', file.name, why)));
    imageSection.appendChild(box);
    say(null);
    main.setAttribute('data-failed', file.name);
  }

  function load(file) {
    if (loading) restartWorker('cancelled');
    const id = {};
    loading = { file, id };
    shown = null;
    main.removeAttribute('data-loaded');
    main.removeAttribute('data-failed');
    delete window.d88extractReport;
    performance.clearMarks('d88-chosen');
    performance.clearMeasures('d88-checked');
    performance.clearMeasures('d88-shown');
    performance.mark('d88-chosen');
    imageSection.textContent = '';
    fileName.removeAttribute('data-text');
    fileName.textContent = file.name;
    say('reading', file.name);
    cancelButton.hidden = false;
    askToLoad(file).then((answer) => {
      if (!loading || loading.id !== id) return;
      const data = JSON.parse(answer.data);
      performance.measure('d88-checked', 'd88-chosen');
      loading = null;
      cancelButton.hidden = true;
      workerHolds = file;
      shown = { file, name: answer.name || file.name, data, gzip: answer.gzip };
      window.d88extractReport = data.report;
      show();
      const disks = data.report.images[0].disks.length;
      if (disks === 0) say(null);
      else say('disks_in', disks, file.name);
      main.setAttribute('data-loaded', file.name);
      // Shown once the frame with the table is painted.
      requestAnimationFrame(() => {
        setTimeout(() => performance.measure('d88-shown', 'd88-chosen'), 0);
      });
    }).catch((error) => {
      if (!loading || loading.id !== id) return;
      loading = null;
      cancelButton.hidden = true;
      failed(file, error.message || String(error));
    });
  }

  function cancel() {
    if (!loading) return;
    const file = loading.file;
    loading = null;
    cancelButton.hidden = true;
    restartWorker('cancelled');
    say('cancelled', file.name);
    main.setAttribute('data-cancelled', file.name);
  }

  // ---- Wiring ----

  input.addEventListener('change', () => {
    if (input.files.length > 0) load(input.files[0]);
    input.value = '';  // the same file chosen again loads again
  });
  ['dragenter', 'dragover'].forEach((type) => {
    document.addEventListener(type, (event) => {
      event.preventDefault();
      drop.classList.add('over');
    });
  });
  ['dragleave', 'drop'].forEach((type) => {
    document.addEventListener(type, (event) => {
      event.preventDefault();
      if (type === 'drop' || event.relatedTarget === null) drop.classList.remove('over');
    });
  });
  document.addEventListener('drop', (event) => {
    const files = event.dataTransfer && event.dataTransfer.files;
    if (files && files.length > 0) load(files[0]);
  });
  cancelButton.addEventListener('click', cancel);
  langButton.addEventListener('click', () => {
    const next = language === 'en' ? 'ja' : 'en';
    try { localStorage.setItem(kLanguageKey, next); } catch (error) { /* not kept: still switched */ }
    setLanguage(next);
  });
  // Whatever slips past the handlers above is said in the page, not left uncaught.
  window.addEventListener('unhandledrejection', (event) => {
    event.preventDefault();
    say('failed', (shown || loading || { file: { name: '' } }).file.name, String(event.reason));
  });

  setLanguage(language);
  startWorker();
  if (!worker) {
    say('cannot_run');
  } else {
    say('ready');
    main.setAttribute('data-ready', '');
  }
})();
