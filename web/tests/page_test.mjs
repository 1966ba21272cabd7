// The page in headless Chromium, checked against the native d88ls and d88get on the same
// images: rows, messages, downloads and the zip, hostile input, the keyboard, and requests.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import zlib from 'node:zlib';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import {
  byteString, checkTools, d88ls, d88lsJson, d88lsSummaries, launchBrowser, loadImage, openPage, outDir,
  pagePath, pageMessages, pageRows, pageSummaries, readZip, run, scratchDir, shownName, tools,
  waitForDownloads, writtenFiles,
} from './support.mjs';

let browser;
let images;  // the folder of test images
const sample = () => path.join(images, 'sample.d88');
const kAnswerMs = 250;  // the page answers within this while the core works
const kMaxPageBytes = 400 * 1024;

before(async () => {
  checkTools(['d88ls', 'd88get', 'makeSample', 'makePageImages']);
  images = scratchDir('images');
  assert.equal(run(tools.makeSample, [sample()]).status, 0);
  assert.equal(run(tools.makePageImages, [images]).status, 0);
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (images) fs.rmSync(images, { recursive: true, force: true });
});

const hex2 = (value) => Number(value).toString(16).padStart(2, '0');

// The page shows image as d88ls --tsv -a lists it: every row and every message, and each
// disk's summary line as d88ls -a words it; the report it shows is d88ls --json -a's document
// for the file name it was given.
async function assertAsD88ls(page, image, name = path.basename(image)) {
  const listed = d88ls(image);
  const rows = await pageRows(page);
  // The files the page leaves out as d88get does, said beside the zip's control.
  const leftOut = new Set(await page.$$eval('[data-left-out] li[data-disk][data-slot]',
    (items) => items.map((item) => `${item.dataset.disk}/${item.dataset.slot}`)));
  assert.equal(rows.length, listed.rows.length, `${image}: rows`);
  listed.rows.forEach((want, i) => {
    const got = rows[i];
    const where = `${path.basename(image)} row ${i}`;
    assert.equal(got.disk, want.disk, where);
    assert.equal(got.slot, want.slot, where);
    assert.equal(got.size, want.size, where);
    assert.equal(got.readable, want.readable, where);
    assert.equal(got.status, want.status, where);
    assert.equal(got.nameOk, want.name_ok, where);
    assert.equal(got.errors, want.errors, where);
    assert.equal(got.deleted, want.deleted, where);
    assert.equal(got.name, shownName(want.nameBytes), where);
    assert.equal(got.first, `${hex2(want.start_track)} ${hex2(want.start_sector)}`, where);
    assert.equal(got.last, `${hex2(want.end_track)} ${hex2(want.end_sector)}`, where);
    assert.equal(got.download, Number(want.readable) > 0 && !leftOut.has(`${want.disk}/${want.slot}`),
      `${where}: a download when it reads and is not left out`);
  });
  assert.deepEqual(await pageMessages(page), listed.messages, `${image}: messages`);
  assert.deepEqual(await pageSummaries(page), d88lsSummaries(image), `${image}: summaries`);
  assert.deepEqual(await page.evaluate(() => window.d88extractReport), d88lsJson(image, name),
    `${image}: the report`);
  return rows;
}

// Nothing was asked of the network: the only requests are the page itself and the blob: URLs
// of its own downloads.
function assertNoNetwork(noted, pageUrl) {
  const others = noted.requests.filter((url) => url !== pageUrl && !url.startsWith('blob:'));
  assert.deepEqual(others, [], 'requests beside the page');
}

async function clickSave(page, disk, slot) {
  await page.click(`tr[data-disk="${disk}"][data-slot="${slot}"] [data-download]`);
}

// Each disk's heading with the messages shown under it.
function disksMessages(page) {
  return page.$$eval('section.disk', (sections) => sections.map((section) => [
    section.querySelector('h3').textContent,
    ...Array.from(section.querySelectorAll('[data-message]'), (item) => item.textContent),
  ]));
}

// The zip holds every file `d88get -u -a` writes (writtenFiles): at its root for an image of
// one disk, in disk-N/ folders otherwise; of entries of one name the first under it, the later
// ones under NAME~2, ~3 ..., the last of which d88get's file holds. Beside them only files d88get
// does not write for their names (or writes as bytes that are no UTF-8), saved under names
// with '_' in place of what is refused.
function assertZipAsWritten(zip, written, diskCount) {
  // A name d88get writes as raw bytes, no UTF-8, the page saves cleaned: among the others.
  const utf8 = new TextDecoder('utf-8', { fatal: true });
  const isUtf8 = (key) => {
    try { utf8.decode(Buffer.from(key, 'latin1')); return true; } catch { return false; }
  };
  const want = new Map([...written].filter(([key]) => isUtf8(key)).map(([key, data]) =>
    [diskCount === 1 ? key.replace(/^disk-0\//, '') : key, data]));
  const got = new Map(zip.files.map((file) => [byteString(file.nameBytes), file.data]));
  assert.equal(got.size, zip.files.length, 'the zip\'s names are distinct');
  const repeat = /^(.*?)~(\d+)((?:\.[^./]*)?)$/;
  const lastOf = new Map();
  for (const name of got.keys()) {
    const found = repeat.exec(name);
    const base = found ? found[1] + found[3] : name;
    const n = found ? Number(found[2]) : 1;
    if (!want.has(base)) {
      assert.match(name, /_/, `${name}: a name d88get does not write`);
      continue;
    }
    if (!lastOf.has(base) || lastOf.get(base).n < n) lastOf.set(base, { n, name });
  }
  assert.deepEqual([...lastOf.keys()].sort(), [...want.keys()].sort(), 'the zip\'s files');
  for (const [base, last] of lastOf) assert.ok(got.get(last.name).equals(want.get(base)), base);
}

// A download's name as d88get's files are keyed: disk-N/ and its UTF-8 bytes.
const downloadKey = (disk, download) => `disk-${disk}/${byteString(Buffer.from(download.name))}`;

async function saveZip(page, noted) {
  await page.click('[data-download-all]');
  const [zip] = await waitForDownloads(noted, 1);
  return { name: zip.name, files: readZip(zip.data) };
}

test('the sample image: every row and message as d88ls gives them, and a screenshot', async () => {
  const { page, noted } = await openPage(browser);
  await loadImage(page, sample());
  await assertAsD88ls(page, sample());
  const heading = await page.$eval('section.disk h3', (h) => h.textContent);
  assert.match(heading, /^Disk 0 of 1 “SAMPLE” · media type 0x00 \(2D\)$/);
  assert.equal(await page.$eval('main', (m) => m.dataset.loaded), 'sample.d88');
  await page.setViewport({ width: 1100, height: 700 });
  await page.screenshot({ path: path.join(outDir, 'sample-page.png'), fullPage: true });
  assert.deepEqual(noted.errors, []);
  assertNoNetwork(noted, page.url());
  await page.close();
});

test('a cut image: by how much, under its disk, as d88ls says; what reads saved as d88get writes',
  async () => {
    const { page, noted } = await openPage(browser);
    const whole = fs.readFileSync(sample());
    const dir = scratchDir('cut');
    // 100,000 bytes hold every file; 40,000 end inside MUSIC.
    for (const [length, music] of [[100000, 'ok'], [40000, 'short']]) {
      const image = path.join(dir, `cut-${length}.d88`);
      fs.writeFileSync(image, whole.subarray(0, length));
      await loadImage(page, image);
      const rows = await assertAsD88ls(page, image);
      const said = `disk 0: the image ends ${whole.length - length} bytes before the disk's end`;
      assert.deepEqual(await pageMessages(page), [said], image);
      assert.deepEqual(await disksMessages(page),
        [['Disk 0 of 1 “SAMPLE” · media type 0x00 (2D)', said]], `${image}: under its disk`);
      assert.equal(rows.find((row) => row.name === 'MUSIC').status, music, image);
      const written = writtenFiles(image);
      const zip = await saveZip(page, noted);
      assertZipAsWritten(zip, written, 1);
    }
    fs.rmSync(dir, { recursive: true });
    assert.deepEqual(noted.errors, []);
    await page.close();
  });

test('each file and the zip hold exactly what d88get -u -a writes', async () => {
  const { page, noted } = await openPage(browser);
  await loadImage(page, sample());
  const written = writtenFiles(sample());
  const rows = await pageRows(page);
  for (const row of rows) await clickSave(page, row.disk, row.slot);
  const saved = await waitForDownloads(noted, rows.length);
  assert.deepEqual(saved.map((file) => downloadKey(0, file)).sort(), [...written.keys()].sort());
  for (const file of saved) assert.ok(file.data.equals(written.get(downloadKey(0, file))), file.name);

  const zip = await saveZip(page, noted);
  assert.equal(zip.name, 'sample.zip');
  assertZipAsWritten(zip, written, 1);
  for (const file of zip.files) assert.ok(file.utf8, `${file.name}: the UTF-8 flag`);
  assert.deepEqual(noted.errors, []);
  assertNoNetwork(noted, page.url());
  await page.close();
});

test('two disks: disk-N folders, later entries of one name as NAME~2, faults shown', async () => {
  const image = path.join(images, 'two-disks.d88');
  const { page, noted } = await openPage(browser);
  await loadImage(page, image);
  await assertAsD88ls(page, image);
  const headings = await page.$$eval('section.disk h3', (hs) => hs.map((h) => h.textContent));
  assert.deepEqual(headings, ['Disk 0 of 2 “FIRST” · media type 0x00 (2D)',
    'Disk 1 of 2 “SECOND” · media type 0x10 (2DD)']);

  // Disk 1's second DUP (slot 3) and the short HALF (slot 5), as their own downloads hold them.
  await clickSave(page, 1, 3);
  await clickSave(page, 1, 5);
  const [dup, half] = await waitForDownloads(noted, 2);
  assert.equal(dup.name, 'disk-1_DUP~2');
  assert.equal(dup.data.length, 2048);
  assert.equal(half.data.length, 2048);

  const zip = await saveZip(page, noted);
  const byName = new Map(zip.files.map((file) => [file.name, file.data]));
  assert.deepEqual([...byName.keys()].sort(), ['disk-0/PROG', 'disk-0/README', 'disk-1/A_B',
    'disk-1/DUP', 'disk-1/DUP~2', 'disk-1/HALF', 'disk-1/README']);
  assertZipAsWritten(zip, writtenFiles(image), 2);
  assert.ok(byName.get('disk-1/DUP~2').equals(dup.data), 'the later DUP that reads');
  assert.ok(byName.get('disk-1/HALF').equals(half.data));
  assert.equal(byName.get('disk-1/README').length, 2048);
  assert.deepEqual(noted.errors, []);
  assertNoNetwork(noted, page.url());
  await page.close();
});

test('Shift_JIS names: shown and saved converted, raw bytes kept where they are no Shift_JIS',
  async () => {
    const image = path.join(images, 'sjis-names.d88');
    const { page, noted } = await openPage(browser);
    await loadImage(page, image);
    const rows = await assertAsD88ls(page, image);
    assert.deepEqual(rows.map((row) => row.name), ['ソフト', '表.BAS', 'ｹﾞｰﾑ', '予定', '\\x81X\\xfd']);
    assert.match(await page.$eval('section.disk h3', (h) => h.textContent), /“ゲーム集”/);

    await clickSave(page, 0, 1);
    const [soft] = await waitForDownloads(noted, 1);
    assert.equal(soft.name, 'ソフト');
    assert.equal(soft.data.length, 2048);

    const zip = await saveZip(page, noted);
    assert.deepEqual(zip.files.map((file) => [file.name, file.utf8]), [
      ['ソフト', true], ['表.BAS', true], ['ｹﾞｰﾑ', true], ['予定', true], ['々_', true],
    ]);
    assert.ok(zip.files[0].data.equals(soft.data));
    const written = writtenFiles(image);
    assert.ok(soft.data.equals(written.get(downloadKey(0, soft))), 'saved as d88get -u writes it');
    assertZipAsWritten(zip, written, 1);
    assert.deepEqual(noted.errors, []);
    assertNoNetwork(noted, page.url());
    await page.close();
  });

test('sectors with errors and deleted data: counts and status as d88ls, saved as d88get writes',
  async () => {
    const image = path.join(images, 'marks.d88');
    const { page, noted } = await openPage(browser);
    await loadImage(page, image);
    const rows = await assertAsD88ls(page, image);
    assert.deepEqual(rows.map((row) => [row.name, row.status, row.errors, row.deleted]), [
      ['GOOD', 'ok', '0', '0'], ['DAMAGED', 'damaged', '1', '0'], ['DELETED', 'ok', '0', '2'],
      ['BOTH', 'damaged', '2', '1'], ['SHORTERR', 'short', '1', '0'],
    ]);
    assert.deepEqual(await pageSummaries(page), ['5 files, 20480 bytes, 14336 readable: 2 ok, ' +
      '2 damaged, 1 short, 0 unreadable, 0 empty, 0 refused names']);
    const written = writtenFiles(image);
    await clickSave(page, 0, 2);
    await clickSave(page, 0, 5);
    const [damaged, shortened] = await waitForDownloads(noted, 2);
    assert.equal(damaged.name, 'DAMAGED');
    assert.ok(damaged.data.equals(written.get('disk-0/DAMAGED')), 'a damaged file, whole');
    assert.equal(shortened.data.length, 1024);
    assert.ok(shortened.data.equals(written.get('disk-0/SHORTERR')), 'a short file, as it reads');
    assertZipAsWritten(await saveZip(page, noted), written, 1);
    assert.deepEqual(noted.errors, []);
    assertNoNetwork(noted, page.url());
    await page.close();
  });

test('other layouts, no image, hostile images: d88ls\'s messages, no page error, still usable',
  async () => {
    const { page, noted } = await openPage(browser);
    const hostile = ['other-layout.d88', 'layouts.d88', 'cut.d88', 'cut-in-a-file.d88',
      'real-variant.d88', 'bad-write-protect.d88', 'not-an-image.gz', 'empty.d88', 'fuzzed.d88',
      'chain-shared.d88', 'chain-disks.d88', 'scattered.d88',
      ...fs.readdirSync(images).filter((name) => name.startsWith('seed-')).sort()];
    assert.ok(hostile.length > 20, 'the seed images are there');
    for (const name of hostile) {
      const image = path.join(images, name);
      await loadImage(page, image);
      await assertAsD88ls(page, image);
      // The zip, where there is a file to save, holds what d88get writes; else d88get writes none.
      const written = writtenFiles(image);
      const disks = await page.$$eval('section.disk', (sections) => sections.length);
      if (await page.$('[data-download-all]')) {
        assertZipAsWritten(await saveZip(page, noted), written, disks);
      } else {
        assert.equal(written.size, 0, `${name}: d88get writes no file either`);
      }
      assert.deepEqual(noted.errors, [], name);
    }
    // The verdicts on disks that are not this tool's, each under its disk's heading.
    await loadImage(page, path.join(images, 'layouts.d88'));
    assert.deepEqual(await disksMessages(page), [
      ['Disk 0 of 4 “EIGHT” · media type 0x00 (2D)',
        'disk 0: not this layout: track 1 holds 8 sectors of 1024 bytes'],
      ['Disk 1 of 4 “NOTRACK1” · media type 0x00 (2D)',
        'disk 1: not this layout: track 1 holds no sector'],
      ['Disk 2 of 4 “BLANK” · media type 0x00 (2D)', 'disk 2: unformatted: no track holds a sector'],
      ['Disk 3 of 4 “CUT” · media type 0x00 (2D)',
        'disk 3: not this layout: track 1 holds 3 sectors of 1024 bytes',
        'disk 3: the directory track read only 3072 of 5120 bytes'],
    ]);
    await loadImage(page, path.join(images, 'other-layout.d88'));
    assert.deepEqual(await pageMessages(page),
      ['disk 0: not this layout: track 1 holds 16 sectors of 256 bytes']);
    await loadImage(page, path.join(images, 'empty.d88'));
    assert.deepEqual(await pageMessages(page), ['no disk in the image']);
    // A header real writers give is read; one they never give is not a D88 image.
    await loadImage(page, path.join(images, 'real-variant.d88'));
    assert.deepEqual(await pageMessages(page), []);
    assert.deepEqual((await pageRows(page)).map((row) => row.name), ['KEPT']);
    for (const [name, message] of [
      ['not-an-image.gz', 'not a D88 image (gzip-compressed: decompress it first)'],
      ['bad-write-protect.d88', 'not a D88 image']]) {
      await loadImage(page, path.join(images, name));
      assert.deepEqual(await pageMessages(page), [message], name);
      assert.equal(await page.$$eval('section.disk', (sections) => sections.length), 0, name);
      assert.equal(await page.$('[data-download-all]'), null, `${name}: no zip to save`);
    }
    // A hostile image's zip is a good zip, and the next image shows as it should.
    await loadImage(page, path.join(images, 'fuzzed.d88'));
    const zip = await saveZip(page, noted);
    assert.ok(zip.files.length > 0);
    await loadImage(page, sample());
    await assertAsD88ls(page, sample());
    assert.deepEqual(noted.errors, []);
    assertNoNetwork(noted, page.url());
    await page.close();
  });

test('the keyboard reaches the file input and every save', async () => {
  const { page, noted } = await openPage(browser);
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.lang), 'en',
    'first the language switch');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.type), 'file');
  await loadImage(page, sample());
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.hasAttribute('data-download-all')),
    true, 'after the file input: the zip');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  const [first] = await waitForDownloads(noted, 1);
  assert.equal(first.name, 'README');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  await page.keyboard.press('Enter');
  const [zip] = await waitForDownloads(noted, 1);
  assert.equal(zip.name, 'sample.zip');
  assert.deepEqual(noted.errors, []);
  await page.close();
});

test('a file dropped onto the page loads as a chosen one does', async () => {
  const { page, noted } = await openPage(browser);
  const bytes = fs.readFileSync(sample()).toString('base64');
  await page.evaluate((base64) => {
    const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const transfer = new DataTransfer();
    transfer.items.add(new File([data], 'dropped.d88'));
    const target = document.getElementById('drop');
    target.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true }));
    target.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
  }, bytes);
  await page.waitForSelector('main[data-loaded="dropped.d88"]');
  await assertAsD88ls(page, sample(), 'dropped.d88');
  assert.deepEqual(noted.errors, []);
  await page.close();
});

test('served by a static server: the page alone is fetched', async () => {
  const html = fs.readFileSync(pagePath);
  const server = http.createServer((request, response) => {
    if (request.url === '/d88extract.html') {
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      response.end(html);
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    const url = `http://127.0.0.1:${server.address().port}/d88extract.html`;
    const { page, noted } = await openPage(browser, url);
    await loadImage(page, sample());
    await assertAsD88ls(page, sample());
    await page.click('[data-download-all]');
    await waitForDownloads(noted, 1);
    assert.deepEqual(noted.requests.filter((u) => !u.startsWith('blob:')), [url]);
    assert.deepEqual(noted.errors, []);
    await page.close();
  } finally {
    server.close();
  }
});

test('the page is one file under 400 KB, opened from file:// with no other request', async () => {
  assert.ok(fs.statSync(pagePath).size < kMaxPageBytes, `${fs.statSync(pagePath).size} bytes`);
  const { page, noted } = await openPage(browser);
  await loadImage(page, sample());
  // The worker's script is a blob: URL the page makes of its own text.
  assert.deepEqual(noted.requests.filter((url) => !url.startsWith('blob:')),
    [pathToFileURL(pagePath).href]);
  await page.close();
});

test('the title names the product; the file control names the image once it is shown',
  async () => {
    const { page, noted } = await openPage(browser);
    assert.equal(await page.title(), 'd88extract');
    await loadImage(page, sample());
    assert.equal(await page.$eval('[data-file-name]', (node) => node.textContent), 'sample.d88');
    assert.deepEqual(noted.errors, []);
    await page.close();
  });

test('a gzip-compressed image is unpacked by the page, which says so', async () => {
  const dir = scratchDir('gzip');
  try {
    const image = path.join(dir, 'sample.d88.gz');
    fs.writeFileSync(image, zlib.gzipSync(fs.readFileSync(sample())));
    const { page, noted } = await openPage(browser);
    await loadImage(page, image);
    // Checked as the image it holds, under its name without .gz.
    await assertAsD88ls(page, sample());
    assert.deepEqual(await page.$$eval('[data-note]', (items) => items.map((i) => i.textContent)),
      ['sample.d88.gz is gzip-compressed: this page unpacked it.']);
    const zip = await saveZip(page, noted);
    assert.equal(zip.name, 'sample.zip');
    assertZipAsWritten(zip, writtenFiles(sample()), 1);

    // Gzip data that unpacks to more than the page takes: not unpacked, the core's words for it.
    const bomb = path.join(dir, 'zeros.d88.gz');
    fs.writeFileSync(bomb, zlib.gzipSync(Buffer.alloc(129 * 1024 * 1024), { level: 1 }));
    await loadImage(page, bomb);
    assert.deepEqual(await page.$$eval('[data-note]', (items) => items.map((i) => i.textContent)),
      ['zeros.d88.gz is gzip-compressed and unpacks to more than 134217728 bytes, ' +
        'more than this page takes.']);
    assert.deepEqual(await pageMessages(page),
      ['not a D88 image (gzip-compressed: decompress it first)']);
    assert.deepEqual(noted.errors, []);
    await page.close();
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a load is cancelled at once, and the next image loads as usual', async () => {
  const { page, noted } = await openPage(browser);
  const bytes = fs.readFileSync(sample()).toString('base64');
  // The image chosen and, in the same task, the load cancelled: before the worker can answer.
  await page.evaluate((base64) => {
    const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const transfer = new DataTransfer();
    transfer.items.add(new File([data], 'cancelled.d88'));
    document.getElementById('drop').dispatchEvent(
      new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
    document.querySelector('[data-cancel]').click();
  }, bytes);
  assert.equal(await page.$eval('main', (m) => m.dataset.cancelled), 'cancelled.d88');
  assert.equal(await page.$eval('#status', (s) => s.textContent), 'Stopped reading cancelled.d88.');
  assert.equal(await page.$eval('[data-cancel]', (b) => b.hidden), true);
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal(await page.$eval('main', (m) => m.dataset.loaded), undefined, 'never shown');
  assert.equal(await page.$$eval('tr[data-disk]', (rows) => rows.length), 0);
  // The new worker takes the next image, and saves from it.
  await loadImage(page, sample());
  await assertAsD88ls(page, sample());
  await clickSave(page, 0, 1);
  assert.equal((await waitForDownloads(noted, 1))[0].name, 'README');
  assert.deepEqual(noted.errors, []);
  await page.close();
});

test('an image that takes the core seconds: the page answers at once, and Cancel ends the load',
  async () => {
    checkTools(['makeHostileImage']);
    const dir = scratchDir('slow');
    try {
      // Disks whose headers claim gigabytes past the image's end: seconds of the core's work.
      const slow = path.join(dir, 'slow.d88');
      assert.equal(run(tools.makeHostileImage, ['bomb', '1', slow]).status, 0);
      const { page, noted } = await openPage(browser);
      const input = await page.$('input[type=file]');
      await input.uploadFile(slow);
      await page.waitForSelector('[data-cancel]:not([hidden])');
      // The page's own thread is free: a frame is painted and a script answers at once.
      const start = Date.now();
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
      assert.ok(Date.now() - start < kAnswerMs, `answered in ${Date.now() - start} ms`);
      assert.equal(await page.$eval('main', (m) => m.dataset.loaded), undefined, 'still loading');
      await page.click('[data-cancel]');
      assert.equal(await page.$eval('main', (m) => m.dataset.cancelled), 'slow.d88');
      await loadImage(page, sample());
      await assertAsD88ls(page, sample());
      // Loaded to its end, it is shown as d88ls shows it.
      await loadImage(page, slow);
      await assertAsD88ls(page, slow);
      assert.deepEqual(noted.errors, []);
      await page.close();
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

test('the page answers while the core works: a second image chosen replaces the first', async () => {
  const { page, noted } = await openPage(browser);
  const input = await page.$('input[type=file]');
  await input.uploadFile(path.join(images, 'two-disks.d88'));
  await loadImage(page, sample());
  await assertAsD88ls(page, sample());
  assert.deepEqual(noted.errors, []);
  await page.close();
});

test('a browser that runs no Worker: the page says it cannot run, with no uncaught error',
  async () => {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    await page.evaluateOnNewDocument(() => {
      window.Worker = function Worker() { throw new Error('no workers here'); };
    });
    await page.goto(pathToFileURL(pagePath).href, { waitUntil: 'load' });
    assert.equal(await page.$eval('#status', (node) => node.textContent),
      'This page cannot run here: this browser cannot run its reader (a Worker).');
    assert.equal(await page.$('main[data-ready]'), null);
    const input = await page.$('input[type=file]');
    await input.uploadFile(sample());
    await page.waitForSelector('main[data-failed="sample.d88"]');
    assert.match(await page.$eval('#image', (node) => node.textContent),
      /^Could not read sample\.d88: this browser cannot run the page's reader$/);
    assert.deepEqual(errors, []);
    await page.close();
  });
