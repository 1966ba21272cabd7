// The page's core module on its own in node, loaded as the Worker loads it, on images made
// against it: hostile shapes of many small records at 45 and 64 MiB, file bombs, the largest
// image the page takes and one past it. Each loads (or is refused with a message) and its zip is
// handed out a file at a time, as large as the page's data said; nothing aborts.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (CTest sets it)`);
  return value;
}

const modulePath = required('D88WEB_MODULE');
const makeHostile = path.join(required('D88EXTRACT_NATIVE_BUILD'), 'bin', 'make_hostile_image');
const scratch = fs.mkdtempSync(path.join(required('D88WEB_OUT'), 'module-'));
const kPageLimit = 128 * 1024 * 1024;  // PageSession::kMaxImageSize

// The module expects a Worker's globals.
globalThis.self = globalThis;
globalThis.importScripts = () => {};
globalThis.location = { href: `file://${path.dirname(modulePath)}/` };
const source = fs.readFileSync(modulePath, 'utf8');
const factory = new Function('module', 'exports', `${source}\nreturn createD88Module;`)({}, {});
const core = await factory({ print: () => {}, printErr: () => {} });

function cString(pointer) {
  let end = pointer;
  while (core.HEAPU8[end] !== 0) end += 1;
  return Buffer.from(core.HEAPU8.subarray(pointer, end)).toString('utf8');
}

function load(bytes) {
  const pointer = core._malloc(Math.max(bytes.length, 1));
  assert.notEqual(pointer, 0, 'the image has room');
  core.HEAPU8.set(bytes, pointer);
  const name = Buffer.from('hostile.d88\0');
  const namePointer = core._malloc(name.length);
  core.HEAPU8.set(name, namePointer);
  const data = JSON.parse(cString(core._d88web_load(namePointer, pointer, bytes.length)));
  core._free(pointer);
  core._free(namePointer);
  return data;
}

// Hands out the zip; returns its size and its largest piece.
function zip() {
  assert.equal(core._d88web_zip_begin(2027, 1, 2, 3, 4, 5), 0);
  let bytes = 0;
  let largest = 0;
  for (let n = core._d88web_zip_next(); n > 0; n = core._d88web_zip_next()) {
    bytes += n;
    largest = Math.max(largest, n);
  }
  return { bytes, largest };
}

function make(shape, mib) {
  const file = path.join(scratch, `${shape}-${mib}.d88`);
  const made = spawnSync(makeHostile, [shape, String(mib), file]);
  assert.equal(made.status, 0, `${makeHostile} ${shape} ${mib}: ${made.stderr}`);
  return file;
}

function check(file, times = 1) {
  const bytes = fs.readFileSync(file);
  fs.rmSync(file);
  let data = load(bytes);
  for (let i = 1; i < times; i += 1) data = load(bytes);
  const disks = data.report.images[0].disks;
  assert.ok(disks.length > 0, `${file}: disks shown`);
  assert.equal(data.disks.length, disks.length);
  const made = zip();
  assert.equal(made.bytes, data.zip.bytes, `${file}: the zip as large as the data said`);
  // One file at a time: no piece larger than the largest save with its local header (a name
  // of at most 64 bytes), or than the central directory of all of them.
  const largestSave = Math.max(0, ...disks.flatMap((disk) => disk.rows.map((row) => row.readable)));
  const central = 22 + data.zip.files * (46 + 64);
  assert.ok(made.largest <= Math.max(largestSave + 30 + 64, central),
    `${file}: largest piece ${made.largest}`);
  return data;
}

for (const shape of ['shared', 'staggered', 'disks', 'spine', 'scattered']) {
  for (const mib of [45, 64]) {
    test(`${shape} at ${mib} MiB loads and its zip is handed out`, () => { check(make(shape, mib)); });
  }
}

test('file bombs: what d88get leaves out is left out, the zip within the image', () => {
  for (const shape of ['bomb', 'bomb-varied']) {
    const file = make(shape, 1);
    const size = fs.statSync(file).size;
    const data = check(file);
    assert.ok(data.zip.left_out.length > 0, shape);
    assert.ok(data.zip.bytes < size, `${shape}: the zip ${data.zip.bytes} within the image ${size}`);
  }
});

test('the largest image the page takes loads; one byte more is refused with a message', () => {
  const file = make('spine', 127);
  assert.ok(fs.statSync(file).size <= kPageLimit);
  // Loaded again and again, it takes no more room than the first loads took.
  check(file, 2);
  const after = core.HEAPU8.length;
  check(make('spine', 127), 4);
  assert.equal(core.HEAPU8.length, after, 'the memory after four more loads');
  assert.ok(after <= 4 * kPageLimit, `the memory at the limit: ${after}`);
  const data = load(new Uint8Array(kPageLimit + 1));
  assert.deepEqual(data.messages.map((m) => [m.code, m.args]),
    [['too_large', { size: kPageLimit + 1, limit: kPageLimit }]]);
  assert.equal(data.report.images[0].disks.length, 0);
  // The next image loads as usual.
  check(make('full', 1));
});

test.after(() => fs.rmSync(scratch, { recursive: true, force: true }));
