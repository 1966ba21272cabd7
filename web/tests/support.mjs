// What the page's tests share: the native tools they check the page against, d88ls's --tsv
// rows, a reader of the zips the page saves, and a headless Chromium with the page open in it.
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (CTest sets it; see doc/development.md)`);
  return value;
}

export const pagePath = required('D88WEB_PAGE');
export const outDir = required('D88WEB_OUT');
const nativeBuild = required('D88EXTRACT_NATIVE_BUILD');

// The native build's programs; the page is checked against them.
export const tools = {
  d88ls: path.join(nativeBuild, 'bin', 'd88ls'),
  d88get: path.join(nativeBuild, 'bin', 'd88get'),
  makeSample: path.join(nativeBuild, 'bin', 'make_sample_image'),
  makePageImages: path.join(nativeBuild, 'bin', 'make_page_images'),
  makeFullImage: path.join(nativeBuild, 'bin', 'make_full_image'),
  makeHostileImage: path.join(nativeBuild, 'bin', 'make_hostile_image'),
};

export function checkTools(names) {
  const missing = names.filter((name) => !fs.existsSync(tools[name])).map((name) => tools[name]);
  if (missing.length > 0) {
    throw new Error(`missing native programs: ${missing.join(', ')}: build the native tree first ` +
      `(cmake --workflow --preset test), or point D88EXTRACT_NATIVE_BUILD at one`);
  }
}

// The most a native program's output may be: the hostile images' listings are large.
const kMaxOutput = 256 * 1024 * 1024;

export function run(program, args, options = {}) {
  const result = spawnSync(program, args, { encoding: 'buffer', maxBuffer: kMaxOutput, ...options });
  if (result.error) throw result.error;
  return result;
}

export function scratchDir(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `d88web-${name}-`));
}

// Undoes d88ls's tsvField: returns the bytes of one field.
export function unescapeTsv(field) {
  const bytes = [];
  const raw = Buffer.from(field, 'latin1');
  for (let i = 0; i < raw.length; i++) {
    if (raw[i] !== 0x5c) {
      bytes.push(raw[i]);
      continue;
    }
    const next = String.fromCharCode(raw[++i]);
    if (next === '\\') bytes.push(0x5c);
    else if (next === 't') bytes.push(0x09);
    else if (next === 'n') bytes.push(0x0a);
    else if (next === 'r') bytes.push(0x0d);
    else if (next === 'x') {
      bytes.push(parseInt(raw.subarray(i + 1, i + 3).toString('latin1'), 16));
      i += 2;
    } else throw new Error(`bad escape in ${field}`);
  }
  return Buffer.from(bytes);
}

// d88ls --tsv -a on image: its rows as objects keyed by the header's columns (the name as raw
// bytes in nameBytes), and its messages after "d88ls: IMAGE: ".
export function d88ls(image) {
  const result = run(tools.d88ls, ['--tsv', '-a', '-u', image]);
  const lines = result.stdout.toString('latin1').split('\n').filter((line) => line !== '');
  const header = lines[0].split('\t');
  const rows = lines.slice(1).map((line) => {
    const fields = line.split('\t');
    const row = {};
    header.forEach((column, i) => { row[column] = fields[i]; });
    row.nameBytes = unescapeTsv(row.name);
    return row;
  });
  const prefix = `d88ls: ${image}: `;
  const messages = result.stderr.toString('utf8').split('\n').filter((line) => line !== '')
    .map((line) => {
      if (!line.startsWith(prefix)) throw new Error(`unexpected d88ls message: ${line}`);
      return line.slice(prefix.length);
    });
  return { header, rows, messages, status: result.status };
}

// The document d88ls --json -a prints for image, parsed: run in the image's folder on the file
// name the page was given (name; a copy of image under it when that is another).
export function d88lsJson(image, name = path.basename(image)) {
  let dir = path.dirname(image);
  const copy = name !== path.basename(image);
  if (copy) {
    dir = scratchDir('named');
    fs.copyFileSync(image, path.join(dir, name));
  }
  const result = run(tools.d88ls, ['--json', '-a', '-u', name], { cwd: dir });
  if (copy) fs.rmSync(dir, { recursive: true });
  return JSON.parse(result.stdout.toString('utf8'));
}

// The summary line of each disk d88ls -a reports on for people, in order.
export function d88lsSummaries(image) {
  const result = run(tools.d88ls, ['-a', '-u', image]);
  return result.stdout.toString('utf8').split('\n')
    .filter((line) => /^\d+ files?, \d+ bytes, \d+ readable: /.test(line));
}

const sjisDecoder = new TextDecoder('shift_jis', { fatal: true });

// A name as the page shows it, worked out independently of the page's code: the characters of
// valid Shift_JIS, or else every byte of 0x80 and above as \xNN; control bytes and backslashes
// escaped as in d88ls's --tsv either way. Bytes the browsers' Shift_JIS takes but code page 932
// has no character for (0x80, 0xA0, the user-defined lead bytes 0xF0-0xF9) make a name invalid.
export function shownName(bytes) {
  const escape = (code) => {
    if (code === 0x5c) return '\\\\';
    if (code === 0x09) return '\\t';
    if (code === 0x0a) return '\\n';
    if (code === 0x0d) return '\\r';
    if (code < 0x20 || code === 0x7f) return '\\x' + code.toString(16).padStart(2, '0');
    return null;
  };
  let text = null;
  if (!bytes.some((b) => b === 0x80 || b === 0xa0 || (b >= 0xf0 && b <= 0xf9))) {
    try { text = sjisDecoder.decode(bytes); } catch { text = null; }
  }
  if (text !== null) {
    return Array.from(text).map((ch) => escape(ch.codePointAt(0)) ?? ch).join('');
  }
  return Array.from(bytes).map((b) => escape(b) ??
    (b >= 0x80 ? '\\x' + b.toString(16).padStart(2, '0') : String.fromCharCode(b))).join('');
}

// A name's bytes as one string, a character a byte: how files, downloads and zip members are
// keyed, so that names of any bytes compare.
export const byteString = (bytes) => Buffer.from(bytes).toString('latin1');

// The files `d88get -u -a` writes for image, in a scratch folder: disk-N/NAME -> bytes, NAME as
// byteString. Throws when d88get cannot run (status 2); faults in the image (status 1) are
// expected.
export function writtenFiles(image) {
  const dir = scratchDir('get');
  // The page leaves out what d88get leaves out: the files of a bomb.
  const result = run(tools.d88get, ['-u', '-a', '-C', dir, path.resolve(image)]);
  if (result.status !== 0 && result.status !== 1) {
    throw new Error(`d88get exited with ${result.status}: ${result.stderr}`);
  }
  const files = new Map();
  for (const disk of fs.readdirSync(dir)) {
    const folder = Buffer.from(path.join(dir, disk, '/'));
    for (const name of fs.readdirSync(path.join(dir, disk), { encoding: 'buffer' })) {
      files.set(`${disk}/${byteString(name)}`, fs.readFileSync(Buffer.concat([folder, name])));
    }
  }
  fs.rmSync(dir, { recursive: true });
  return files;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

export function crc32(bytes) {
  let crc = 0xffffffff;
  for (const b of bytes) crc = CRC_TABLE[(crc ^ b) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

// Reads a zip of stored files through its central directory: [{name, nameBytes, utf8, data,
// date}], each checked against its local header and CRC-32 (throws on any disagreement).
export function readZip(zip) {
  const end = zip.length - 22;
  if (zip.readUInt32LE(end) !== 0x06054b50) throw new Error('no end record where expected');
  const count = zip.readUInt16LE(end + 10);
  let at = zip.readUInt32LE(end + 16);
  const files = [];
  for (let i = 0; i < count; i++) {
    if (zip.readUInt32LE(at) !== 0x02014b50) throw new Error(`central record ${i}`);
    const flags = zip.readUInt16LE(at + 8);
    const method = zip.readUInt16LE(at + 10);
    const dosTime = zip.readUInt16LE(at + 12);
    const dosDate = zip.readUInt16LE(at + 14);
    const crc = zip.readUInt32LE(at + 16);
    const size = zip.readUInt32LE(at + 24);
    const nameLength = zip.readUInt16LE(at + 28);
    const local = zip.readUInt32LE(at + 42);
    const nameBytes = zip.subarray(at + 46, at + 46 + nameLength);
    at += 46 + nameLength + zip.readUInt16LE(at + 30) + zip.readUInt16LE(at + 32);
    if (method !== 0) throw new Error(`method ${method}`);
    if (zip.readUInt32LE(local) !== 0x04034b50) throw new Error(`local header ${i}`);
    if (zip.readUInt16LE(local + 10) !== dosTime || zip.readUInt16LE(local + 12) !== dosDate) {
      throw new Error(`local date ${i}`);
    }
    if (!zip.subarray(local + 30, local + 30 + nameLength).equals(nameBytes)) {
      throw new Error(`local name ${i}`);
    }
    const dataStart = local + 30 + nameLength + zip.readUInt16LE(local + 28);
    const data = zip.subarray(dataStart, dataStart + size);
    if (crc32(data) !== crc) throw new Error(`CRC of ${nameBytes}`);
    const utf8 = (flags & 0x800) !== 0;
    // The MS-DOS date and time: [year, month, day, hour, minute, second].
    const date = [1980 + (dosDate >> 9), (dosDate >> 5) & 0xf, dosDate & 0x1f, dosTime >> 11,
      (dosTime >> 5) & 0x3f, (dosTime & 0x1f) * 2];
    files.push({
      name: utf8 ? nameBytes.toString('utf8') : nameBytes.toString('latin1'), nameBytes, utf8, data,
      date,
    });
  }
  return files;
}

// A headless Chromium whose language (navigator.language, Accept-Language) is `language`.
export async function launchBrowser({ language = 'en-US' } = {}) {
  const require = createRequire(path.join(required('D88WEB_NODE_MODULES'), 'noop.js'));
  const puppeteer = (await import(pathToFileURL(require.resolve('puppeteer-core')))).default;
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    // Root on a CI machine: Chromium's sandbox needs a user namespace it may not get there.
    args: ['--no-sandbox', '--no-first-run', '--disable-gpu', `--lang=${language}`,
      `--accept-lang=${language}`],
    env: { ...process.env, LANGUAGE: language, LANG: 'C.UTF-8' },
  });
}

// A page with the page file open, its requests, page errors and console errors noted, and
// its downloads saved into a folder of their own.
export async function openPage(browser, url = pathToFileURL(pagePath).href) {
  const page = await browser.newPage();
  const noted = { requests: [], errors: [], downloads: [] };
  page.on('request', (request) => noted.requests.push(request.url()));
  page.on('pageerror', (error) => noted.errors.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') noted.errors.push(message.text());
  });
  const downloadDir = scratchDir('downloads');
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior',
    { behavior: 'allowAndName', downloadPath: downloadDir, eventsEnabled: true });
  const begun = new Map();
  session.on('Browser.downloadWillBegin', (event) => begun.set(event.guid, event.suggestedFilename));
  session.on('Browser.downloadProgress', (event) => {
    if (event.state === 'completed') {
      noted.downloads.push({
        name: begun.get(event.guid),
        data: fs.readFileSync(path.join(downloadDir, event.guid)),
      });
    }
  });
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForSelector('main[data-ready]');
  return { page, noted };
}

// Chooses the file at imagePath in the page's file input and waits for its report; returns
// "loaded", or "failed" when the page says it could not read the file.
export async function loadImage(page, imagePath, { failing = false } = {}) {
  await page.evaluate(() => {
    const main = document.querySelector('main');
    main.removeAttribute('data-loaded');
    main.removeAttribute('data-failed');
  });
  const input = await page.$('input[type=file]');
  await input.uploadFile(imagePath);
  const name = path.basename(imagePath);
  const outcome = await page.waitForFunction((expected) => {
    const main = document.querySelector('main');
    if (main.dataset.loaded === expected) return 'loaded';
    if (main.dataset.failed === expected) return 'failed';
    return false;
  }, { timeout: 10000 }, name);
  const result = await outcome.jsonValue();
  if (!failing && result !== 'loaded') {
    const why = await page.$eval('#image', (section) => section.textContent);
    throw new Error(`${name}: ${why}`);
  }
  return result;
}

// The entry rows of the page: their data attributes, and the shown name and positions.
export function pageRows(page) {
  return page.$$eval('tr[data-disk]', (rows) => rows.map((row) => ({
    disk: row.dataset.disk,
    slot: row.dataset.slot,
    size: row.dataset.size,
    readable: row.dataset.readable,
    status: row.dataset.status,
    nameOk: row.dataset.nameOk,
    errors: row.dataset.errors,
    deleted: row.dataset.deleted,
    name: row.cells[0].textContent,
    first: row.cells[1].textContent,
    last: row.cells[2].textContent,
    download: row.querySelector('[data-download]') !== null,
  })));
}

// Each shown disk's summary line, in order.
export function pageSummaries(page) {
  return page.$$eval('[data-summary]', (items) => items.map((item) => item.textContent));
}

export function pageMessages(page) {
  return page.$$eval('[data-message]', (items) => items.map((item) => item.textContent));
}

// Waits until count downloads have completed since the list was last emptied.
export async function waitForDownloads(noted, count) {
  const deadline = Date.now() + 10000;
  while (noted.downloads.length < count) {
    if (Date.now() > deadline) throw new Error(`${noted.downloads.length} of ${count} downloads`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  return noted.downloads.splice(0, count);
}
