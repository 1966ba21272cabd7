// What the page says of each disk and file, in headless Chromium, against the native tools:
// the verdicts, how each file is saved (names distinct, the zip holding what the Save buttons
// give, its dates), the map of the sectors against d88ls --tracks --tsv and the extents, and a
// file's bytes shown against d88get -p.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import {
  checkTools, d88ls, launchBrowser, loadImage, openPage, pageMessages, readZip, run, scratchDir,
  tools, waitForDownloads,
} from './support.mjs';

let browser;
let images;
const image = (name) => path.join(images, name);
const kSectors = 5;
const kPreviewBytes = 64 * 1024;
const kBytesPerLine = 16;
const kClickedSaves = 20;  // images of more saves have their names checked, not each clicked

before(async () => {
  checkTools(['d88ls', 'd88get', 'makeSample', 'makePageImages']);
  images = scratchDir('disk');
  assert.equal(run(tools.makeSample, [image('sample.d88')]).status, 0);
  assert.equal(run(tools.makePageImages, [images]).status, 0);
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (images) fs.rmSync(images, { recursive: true, force: true });
});

const verdictOf = (page) => page.$eval('p[data-verdict]', (node) => node.dataset.verdict);

test('verdicts in their weight: faults only for files that do not read in full or with errors',
  async () => {
    const { page, noted } = await openPage(browser);
    for (const [name, verdict, disks] of [
      ['sample.d88', 'good', ['good']],
      ['sjis-names.d88', 'good', ['good']],
      ['marks.d88', 'faults', ['faults']],
      ['two-disks.d88', 'faults', ['good', 'faults']],
      ['other-layout.d88', 'notice', ['notice']],
      ['layouts.d88', 'notice', ['notice', 'notice', 'notice', 'notice']],
      ['cut.d88', 'notice', ['good', 'notice']],
      ['cut-in-a-file.d88', 'faults', ['faults']],
      ['seed-layout-empty-directory.d88', 'notice', ['notice']],
      ['empty.d88', 'none', []],
    ]) {
      await loadImage(page, image(name));
      assert.equal(await verdictOf(page), verdict, name);
      assert.deepEqual(await page.$$eval('section.disk', (sections) =>
        sections.map((section) => section.dataset.verdict)), disks, name);
    }
    // A notice is not worded as a fault, and points at the messages; in Japanese too.
    const verdictText = () => page.$eval('p[data-verdict]', (node) => node.textContent);
    await loadImage(page, image('other-layout.d88'));
    assert.doesNotMatch(await verdictText(), /[Ff]ault/);
    await loadImage(page, image('seed-layout-empty-directory.d88'));
    assert.equal(await verdictText(), 'No file to extract: the directory lists none.');
    assert.deepEqual(await pageMessages(page), []);
    await loadImage(page, image('cut.d88'));
    assert.equal(await verdictText(),
      'No file reads short or with errors, but see the notes below: something about the image ' +
      'is not as expected.');
    assert.deepEqual(await pageMessages(page), ['disk 1: the image ends 100 bytes before the disk\'s end']);
    await page.click('[data-lang]');
    assert.equal(await verdictText(),
      'ファイルの読み取りに問題はありませんが、下の説明をご覧ください。イメージに想定と異なる点があります。');
    assert.deepEqual(await pageMessages(page),
      ['ディスク 1：イメージがディスクの終わりより 100 バイト手前で終わっています']);
    await loadImage(page, image('cut-in-a-file.d88'));
    assert.equal(await verdictText(), '問題があります。最後まで読めない、またはエラーのあるファイルがあります。' +
      '下の各ファイルの状態をご覧ください。');
    await page.click('[data-lang]');
    assert.equal(await verdictText(), 'Faults found: some files do not read in full or read with ' +
      'errors. See each file\'s status below.');
    assert.deepEqual(noted.errors, []);
    await page.close();
  });

// Each row's save: its name (data-save-name), the saved-as words, and the download it gives.
function pageSaves(page) {
  return page.$$eval('tr[data-disk]', (rows) => rows.map((row) => {
    const save = row.querySelector('[data-download]');
    return {
      disk: Number(row.dataset.disk), slot: Number(row.dataset.slot),
      name: save ? save.dataset.saveName : null,
      shown: row.querySelector('td.saved').textContent,
    };
  }));
}

test('each save has a name of its own, shown in its row, and the zip holds what the saves give',
  async () => {
    const { page, noted } = await openPage(browser);
    const names = ['sample.d88', 'two-disks.d88', 'sjis-names.d88', 'marks.d88', 'fuzzed.d88',
      'chain-shared.d88', 'chain-disks.d88', 'scattered.d88'];
    for (const name of names) {
      await loadImage(page, image(name));
      const saves = (await pageSaves(page)).filter((save) => save.name !== null);
      const distinct = new Set(saves.map((save) => save.name));
      assert.equal(distinct.size, saves.length, `${name}: the names of the saves are distinct`);
      for (const save of saves) assert.ok(save.shown.includes(save.name), `${name}: ${save.name}`);
      if (saves.length > kClickedSaves) continue;
      for (const save of saves) {
        await page.click(`tr[data-disk="${save.disk}"][data-slot="${save.slot}"] [data-download]`);
      }
      const downloads = await waitForDownloads(noted, saves.length);
      assert.deepEqual(downloads.map((file) => file.name), saves.map((save) => save.name), name);
      const left = new Set(await page.$$eval('[data-left-out] li', (items) =>
        items.map((item) => `${item.dataset.disk}/${item.dataset.slot}`)));
      if (saves.length === 0) continue;
      await page.click('[data-download-all]');
      const [zip] = await waitForDownloads(noted, 1);
      const files = readZip(zip.data);
      // In a zip of several disks each file is in its disk's folder, under its save's name less
      // the disk-N_ that tells the disks apart in one folder.
      const disks = await page.$$eval('section.disk', (sections) => sections.length);
      const want = new Map(saves.map((save, i) => [save, downloads[i].data])
        .filter(([save]) => !left.has(`${save.disk}/${save.slot}`))
        .map(([save, data]) => [disks === 1 ? save.name
          : `disk-${save.disk}/${save.name.replace(new RegExp(`^disk-${save.disk}_`), '')}`, data]));
      const got = new Map(files.map((file) => [file.name, file.data]));
      assert.equal(got.size, files.length, `${name}: no two zip entries share a name`);
      assert.deepEqual([...got.keys()].sort(), [...want.keys()].sort(),
        `${name}: a zip entry for each save, but those said to be left out`);
      for (const [entry, data] of got) {
        assert.ok(want.has(entry), `${name}: ${entry} is a save`);
        assert.ok(data.equals(want.get(entry)), `${name}: ${entry} holds what its save gives`);
      }
      const holds = await page.$eval('[data-zip-holds]', (node) => node.textContent);
      assert.match(holds, new RegExp(`^${files.length} files?, `), name);
    }
    // Two disks that both hold README: saves told apart, and why said in the rows.
    await loadImage(page, image('two-disks.d88'));
    const saves = await pageSaves(page);
    const readmes = saves.filter((save) => save.name && save.name.endsWith('README'));
    assert.deepEqual(readmes.map((save) => save.name), ['disk-0_README', 'disk-1_README']);
    assert.match(readmes[1].shown, /disk-1_ put before it/);
    const dups = saves.filter((save) => save.name && /DUP/.test(save.name)).map((save) => save.name);
    assert.equal(new Set(dups).size, dups.length, 'the DUPs are told apart');
    assert.ok(saves.some((save) => /numbered/.test(save.shown)), 'a later DUP is numbered');
    assert.deepEqual(noted.errors, []);
    await page.close();
  });

test('the zip\'s entries carry the image file\'s date and time', async () => {
  const dir = scratchDir('dated');
  try {
    const dated = path.join(dir, 'dated.d88');
    fs.copyFileSync(image('two-disks.d88'), dated);
    const when = new Date(2024, 2, 5, 14, 30, 22);  // local time, as the page reads it
    fs.utimesSync(dated, when, when);
    const { page, noted } = await openPage(browser);
    await loadImage(page, dated);
    await page.click('[data-download-all]');
    const [zip] = await waitForDownloads(noted, 1);
    const files = readZip(zip.data);
    assert.ok(files.length > 0);
    for (const file of files) assert.deepEqual(file.date, [2024, 3, 5, 14, 30, 22], file.name);
    assert.deepEqual(noted.errors, []);
    await page.close();
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// d88ls --tracks --tsv on image: for disk `disk`, track -> {ids (the R of each record), errors,
// deleted}.
function listedTracks(file, disk) {
  const result = run(tools.d88ls, ['--tracks', '--tsv', '-a', file]);
  const lines = result.stdout.toString('latin1').split('\n').filter((line) => line !== '');
  const header = lines[0].split('\t');
  const tracks = new Map();
  for (const line of lines.slice(1)) {
    const fields = Object.fromEntries(line.split('\t').map((value, i) => [header[i], value]));
    if (Number(fields.disk) !== disk) continue;
    tracks.set(Number(fields.track), {
      ids: fields.sectors === '' ? [] : fields.sectors.split(',').map((chrn) => Number(chrn.split('.')[2])),
      errors: Number(fields.errors), deleted: Number(fields.deleted),
    });
  }
  return tracks;
}

function pageCells(page, disk) {
  return page.$$eval(`rect[data-disk="${disk}"]`, (rects) => rects.map((rect) => ({
    track: Number(rect.dataset.track), sector: Number(rect.dataset.sector), kind: rect.dataset.kind,
    slot: rect.dataset.slot === undefined ? -1 : Number(rect.dataset.slot),
  })));
}

test('the map: a cell a sector, as d88ls --tracks --tsv lists the tracks and the rows\' extents',
  async () => {
    const { page, noted } = await openPage(browser);
    for (const name of ['sample.d88', 'two-disks.d88', 'marks.d88', 'sjis-names.d88']) {
      const file = image(name);
      await loadImage(page, file);
      const rows = d88ls(file).rows;
      const disks = [...new Set(rows.map((row) => Number(row.disk)))];
      for (const disk of disks) {
        const where = `${name} disk ${disk}`;
        const cells = await pageCells(page, disk);
        const tracks = listedTracks(file, disk);
        assert.ok(cells.length > 0 && cells.length % kSectors === 0, where);
        const trackCount = cells.length / kSectors;
        assert.ok(trackCount > Math.max(...tracks.keys()), `${where}: every track listed is drawn`);
        cells.forEach((cell, k) => {
          assert.equal(cell.track, Math.floor(k / kSectors), where);
          assert.equal(cell.sector, k % kSectors + 1, where);
        });
        // The extents: each cell of a row's first to last sector holds that row's slot.
        const owner = new Map();
        for (const row of rows.filter((r) => Number(r.disk) === disk)) {
          const first = Number(row.start_track) * kSectors + Number(row.start_sector) - 1;
          const last = Number(row.end_track) * kSectors + Number(row.end_sector) - 1;
          for (let k = first; k <= last && k < cells.length; k++) owner.set(k, Number(row.slot));
        }
        const counts = new Map();
        cells.forEach((cell, k) => {
          const at = `${where} track ${cell.track} sector ${cell.sector}`;
          const track = tracks.get(cell.track);
          const present = track !== undefined && track.ids.includes(cell.sector);
          assert.equal(cell.slot, owner.has(k) ? owner.get(k) : -1, `${at}: its entry`);
          if (!present) {
            assert.equal(cell.kind, 'missing', at);
            return;
          }
          const count = counts.get(cell.track) || { error: 0, deleted: 0 };
          if (cell.kind === 'error' || cell.kind === 'deleted') count[cell.kind]++;
          counts.set(cell.track, count);
          if (cell.kind === 'error' || cell.kind === 'deleted') return;
          const want = cell.track === 1 ? 'directory' : owner.has(k) ? 'file' : 'free';
          assert.equal(cell.kind, want, at);
        });
        for (const [number, track] of tracks) {
          const count = counts.get(number) || { error: 0, deleted: 0 };
          const at = `${where} track ${number}`;
          // A sector with errors and deleted data is drawn as one with errors.
          assert.equal(count.error, track.errors, `${at}: sectors with errors`);
          assert.ok(count.deleted <= track.deleted && count.deleted + count.error >= track.deleted,
            `${at}: sectors of deleted data`);
        }
      }
    }
    // The legend names every kind; pointing at a cell names its track, sector and file.
    await loadImage(page, image('marks.d88'));
    assert.deepEqual(await page.$$eval('[data-legend]', (items) => items.map((i) => i.dataset.legend)),
      ['directory', 'file', 'free', 'missing', 'error', 'deleted']);
    await page.hover('rect[data-disk="0"][data-track="2"][data-sector="1"]');
    assert.equal(await page.$eval('[data-map-info]', (node) => node.textContent),
      'Track 02 (2), sector 1: a file, GOOD');
    await page.hover('rect[data-disk="0"][data-track="1"][data-sector="3"]');
    assert.equal(await page.$eval('[data-map-info]', (node) => node.textContent),
      'Track 01 (1), sector 3: directory');
    // Choosing a row marks its file's cells, and only those.
    await page.click('tr[data-slot="2"] [data-show]');
    const chosen = await page.$$eval('rect.chosen', (rects) => rects.map((r) => r.dataset.slot));
    const ofSlot = await page.$$eval('rect[data-slot="2"]', (rects) => rects.length);
    assert.ok(chosen.length > 0 && chosen.length === ofSlot && chosen.every((slot) => slot === '2'));
    assert.match(await page.$eval('figure.map p.map-label', (node) => node.textContent),
      /^Map of disk 0: \d+ tracks of 5 sectors/);
    assert.deepEqual(noted.errors, []);
    await page.close();
  });

// The bytes of a preview's hex lines, each line's offset checked; and each line's text column.
function previewBytes(text) {
  const bytes = [];
  const texts = [];
  text.split('\n').forEach((line, i) => {
    assert.equal(line.slice(0, 8).toLowerCase(), (i * kBytesPerLine).toString(16).padStart(8, '0'), line);
    assert.equal(line.slice(8, 10), '  ', line);
    const hex = `${line.slice(10, 33)} ${line.slice(35, 58)}`.trim().split(/ +/).filter((h) => h !== '');
    hex.forEach((h) => bytes.push(parseInt(h, 16)));
    texts.push({ bytes: hex.map((h) => parseInt(h, 16)), text: line.slice(60) });
  });
  return { bytes: Buffer.from(bytes), texts };
}

const kShellSpecial = /[*?[\]\\]/g;

test('a file\'s first 64 KiB as hex and text, by the keyboard too, as d88get -p gives them',
  async () => {
    const { page, noted } = await openPage(browser);
    let checked = 0;
    for (const name of ['sample.d88', 'marks.d88', 'two-disks.d88', 'sjis-names.d88']) {
      const file = image(name);
      await loadImage(page, file);
      const rows = d88ls(file).rows;
      for (const row of rows.filter((r) => Number(r.readable) > 0)) {
        const same = rows.filter((r) => r.disk === row.disk && r.nameBytes.equals(row.nameBytes));
        const ascii = row.nameBytes.every((b) => b >= 0x20 && b < 0x7f);
        const selector = `tr[data-disk="${row.disk}"][data-slot="${row.slot}"] [data-show]`;
        await page.focus(selector);
        await page.keyboard.press('Enter');
        await page.waitForSelector(`[data-preview][data-disk="${row.disk}"][data-slot="${row.slot}"]`);
        const shown = await page.$eval(`[data-preview][data-disk="${row.disk}"]`,
          (node) => node.textContent);
        assert.equal(await page.$$eval('[data-preview]', (nodes) => nodes.length), 1, 'one preview');
        const { bytes, texts } = previewBytes(shown);
        if (same.length === 1 && ascii) {
          const got = run(tools.d88get, ['-p', '--shared-sectors', '-d', row.disk, file,
            row.nameBytes.toString('latin1').replace(kShellSpecial, '\\$&')]);
          assert.ok(bytes.equals(got.stdout.subarray(0, kPreviewBytes)), `${name}: ${row.name}`);
          checked++;
        }
        assert.ok(bytes.length <= kPreviewBytes);
        assert.equal(bytes.length, Math.min(Number(row.readable), kPreviewBytes), row.name);
        for (const line of texts.filter((l) => l.bytes.every((b) => b < 0x80))) {
          const want = line.bytes.map((b) => (b >= 0x20 && b < 0x7f ? String.fromCharCode(b) : '.'))
            .join('');
          assert.equal(line.text.trimEnd(), want.trimEnd(), `${name}: ${row.name}: the text column`);
        }
        // Enter again closes it.
        await page.keyboard.press('Enter');
        assert.equal(await page.$eval(`#preview-${row.disk}`, (panel) => panel.hidden), true);
      }
    }
    assert.ok(checked > 5, 'files checked against d88get -p');
    assert.deepEqual(noted.errors, []);
    await page.close();
  });

test('hostile images: a message each, never an uncaught error, and the next image loads',
  async () => {
    const { page, noted } = await openPage(browser);
    const hostile = ['fuzzed.d88', 'chain-shared.d88', 'chain-disks.d88', 'scattered.d88',
      ...fs.readdirSync(images).filter((name) => name.startsWith('seed-')).sort()];
    let leftOut = 0;
    for (const name of hostile) {
      await loadImage(page, image(name));
      if (await page.$('[data-download-all]')) {
        await page.click('[data-download-all]');
        const [zip] = await waitForDownloads(noted, 1);
        readZip(zip.data);
      }
      const left = await page.$$eval('[data-left-out] li', (items) => items.map((item) => ({
        text: item.textContent,
        row: document.querySelector(`tr[data-disk="${item.dataset.disk}"][data-slot="${item.dataset.slot}"]`),
      })).map(({ text, row }) => ({
        text, save: row.querySelector('[data-download]') !== null,
        saved: row.querySelector('td.saved').textContent,
      })));
      for (const item of left) {
        assert.match(item.text, /not written|not read/, `${name}: ${item.text}`);
        assert.equal(item.save, false, `${name}: ${item.text}: no Save`);
        assert.equal(item.saved, `not saved: ${item.text}`, `${name}: the row says why`);
      }
      leftOut += left.length;
      assert.deepEqual(noted.errors, [], name);
    }
    assert.ok(leftOut > 0, 'files left out as a bomb\'s');
    await loadImage(page, image('sample.d88'));
    assert.deepEqual(await pageMessages(page), []);
    assert.deepEqual(noted.errors, []);
    await page.close();
  });
