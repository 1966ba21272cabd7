// The page's figures on the benchmarks' full disk (40 files): the time from the file being
// chosen to its table and its map of sectors being painted, taken by the page's own performance marks, side by side
// with runs of the native `d88ls -a` on the same image (a whole process each, interleaved),
// and the page's size. Prints medians of each and their ratio; asserts nothing.
import fs from 'node:fs';
import path from 'node:path';

import { checkTools, launchBrowser, loadImage, openPage, pagePath, pageRows, run, scratchDir,
  tools } from './support.mjs';

const kRuns = 21;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

checkTools(['d88ls', 'makeFullImage']);
const dir = scratchDir('measure');
const image = path.join(dir, 'full.d88');
if (run(tools.makeFullImage, [image]).status !== 0) throw new Error('make_full_image failed');

const browser = await launchBrowser();
const { page } = await openPage(browser);
const checked = [];
const shown = [];
const native = [];
let rows = 0;
let cells = 0;
try {
  for (let i = 0; i < kRuns; i++) {
    await page.evaluate(() => performance.clearMeasures());
    await loadImage(page, image);
    await page.waitForFunction(() => performance.getEntriesByName('d88-shown').length > 0);
    shown.push(await page.evaluate(() => performance.getEntriesByName('d88-shown')[0].duration));
    checked.push(await page.evaluate(() => performance.getEntriesByName('d88-checked')[0].duration));
    rows = (await pageRows(page)).length;
    cells = await page.$$eval('rect[data-kind]', (rects) => rects.length);

    const start = process.hrtime.bigint();
    const result = run(tools.d88ls, ['-a', image], { stdio: 'ignore' });
    native.push(Number(process.hrtime.bigint() - start) / 1e6);
    if (result.status !== 0) throw new Error(`d88ls exited with ${result.status}`);
  }
} finally {
  await browser.close();
  fs.rmSync(dir, { recursive: true, force: true });
}

const pageMs = median(shown);
const nativeMs = median(native);
console.log(`full disk: ${rows} rows, ${cells} map cells; ${kRuns} runs each, interleaved`);
console.log(`page: chosen to painted  median ${pageMs.toFixed(1)} ms ` +
  `(min ${Math.min(...shown).toFixed(1)}, max ${Math.max(...shown).toFixed(1)})`);
console.log(`page: chosen to checked  median ${median(checked).toFixed(1)} ms ` +
  '(the file read, the core\'s check of it, its report parsed)');
console.log(`native d88ls -a process  median ${nativeMs.toFixed(1)} ms ` +
  `(min ${Math.min(...native).toFixed(1)}, max ${Math.max(...native).toFixed(1)})`);
console.log(`ratio page / native: ${(pageMs / nativeMs).toFixed(1)}`);
console.log(`page size: ${fs.statSync(pagePath).size} bytes`);
