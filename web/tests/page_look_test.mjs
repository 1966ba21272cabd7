// How the page looks and reads, in headless Chromium: a phone's width with no sideways
// scrolling, names whole, targets a finger can take, the contrast of every text and control
// in the light and the dark scheme, Japanese for a browser in Japanese with a switch that is
// remembered, and a screenshot at each width and scheme kept for a person to look at.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import {
  checkTools, launchBrowser, loadImage, openPage, outDir, run, scratchDir, tools,
} from './support.mjs';

let browser;
let images;
const sample = () => path.join(images, 'sample.d88');
const image = (name) => path.join(images, name);
// The images whose rows and messages are shown in every width and scheme.
const kShown = ['sample.d88', 'two-disks.d88', 'sjis-names.d88', 'marks.d88', 'layouts.d88',
  'seed-count-one.d88'];
const kPhone = { width: 390, height: 844, isMobile: true, hasTouch: true };
const kDesk = { width: 1280, height: 800 };
const kNarrowestTable = { width: 1024, height: 800 };  // 64rem: under it, rows are cards
const kMinContrast = 4.5;
const kMinTarget = 44;

before(async () => {
  checkTools(['makeSample', 'makePageImages']);
  images = scratchDir('look');
  assert.equal(run(tools.makeSample, [sample()]).status, 0);
  assert.equal(run(tools.makePageImages, [images]).status, 0);
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (images) fs.rmSync(images, { recursive: true, force: true });
});

// In the page: every text (element with text of its own, the labels the page's style sheet
// adds, the map's SVG text) and every control's edge, with its colour, the colour under it and
// their contrast by WCAG 2's formula, from getComputedStyle.
function contrasts() {
  const parse = (text) => {
    const m = text.match(/rgba?\(([\d.]+),? ([\d.]+),? ([\d.]+)(?:,? \/? ?([\d.]+))?\)/);
    if (!m) throw new Error(`colour ${text}`);
    return [Number(m[1]), Number(m[2]), Number(m[3]), m[4] === undefined ? 1 : Number(m[4])];
  };
  const over = (top, under) => {
    const a = top[3];
    return [0, 1, 2].map((i) => top[i] * a + under[i] * (1 - a)).concat(1);
  };
  // The colour an element's box is painted on: its own background and its ancestors', over the
  // root's.
  const backgroundOf = (node) => {
    const layers = [];
    for (let at = node; at; at = at.parentElement) {
      const colour = parse(getComputedStyle(at).backgroundColor);
      if (colour[3] > 0) layers.push(colour);
      if (colour[3] === 1) break;
    }
    let result = [255, 255, 255, 1];
    for (let i = layers.length - 1; i >= 0; i--) result = over(layers[i], result);
    return result;
  };
  const luminance = (rgb) => {
    const [r, g, b] = rgb.slice(0, 3).map((v) => {
      const c = v / 255;
      return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const ratio = (a, b) => {
    const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (hi + 0.05) / (lo + 0.05);
  };
  const visible = (node) => node.getClientRects().length > 0 &&
    getComputedStyle(node).visibility !== 'hidden';
  const found = [];
  const add = (node, what, colour, under) => {
    const fg = over(colour, under);
    found.push({ what: `${node.tagName.toLowerCase()}${node.className && typeof node.className === 'string' ? '.' + node.className : ''} ${what}`.slice(0, 90), ratio: ratio(fg, under) });
  };
  for (const node of document.body.querySelectorAll('*')) {
    if (!visible(node) || node.closest('[hidden]')) continue;
    const style = getComputedStyle(node);
    const own = [...node.childNodes].some((child) => child.nodeType === Node.TEXT_NODE &&
      child.textContent.trim() !== '');
    const under = backgroundOf(node);
    if (own && node.namespaceURI === 'http://www.w3.org/2000/svg') {
      add(node, `"${node.textContent.trim()}"`, parse(style.fill), backgroundOf(node.closest('svg')));
    } else if (own) {
      add(node, `"${node.textContent.trim().slice(0, 40)}"`, parse(style.color), under);
    }
    const before = getComputedStyle(node, '::before');
    if (before.content && before.content !== 'none' && before.content !== 'normal' &&
        before.display !== 'none') {
      add(node, `::before ${before.content}`, parse(before.color), under);
    }
    if (node.matches('button, .file-button')) {
      // The control's edge against what is around it: its border, or its fill where it has none.
      const around = backgroundOf(node.parentElement);
      const edge = parseFloat(style.borderTopWidth) > 0 ? parse(style.borderTopColor)
        : parse(style.backgroundColor);
      add(node, 'edge', edge, around);
    }
  }
  return found;
}

async function showEverything(page) {
  // A row chosen, its map cells marked and its bytes shown, so that they are looked at too.
  await page.evaluate(() => {
    const show = document.querySelector('[data-show]');
    if (show) show.click();
  });
}

for (const scheme of ['light', 'dark']) {
  for (const [label, viewport] of [['1280', kDesk], ['390', kPhone]]) {
    test(`${label} px, ${scheme}: every text and control at ${kMinContrast}:1, a screenshot`,
      async () => {
        const { page, noted } = await openPage(browser);
        await page.setViewport(viewport);
        await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
        assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor),
          scheme === 'light' ? 'rgb(255, 255, 255)' : 'rgb(21, 24, 28)');
        const low = (found) => found.filter((item) => item.ratio < kMinContrast)
          .map((item) => `${item.what}: ${item.ratio.toFixed(2)}`);
        assert.deepEqual(low(await page.evaluate(contrasts)), [], 'before an image');
        for (const name of kShown) {
          await loadImage(page, image(name));
          await showEverything(page);
          assert.deepEqual(low(await page.evaluate(contrasts)), [], name);
        }
        await loadImage(page, image('two-disks.d88'));
        await showEverything(page);
        await page.screenshot({ path: path.join(outDir, `page-${label}-${scheme}.png`),
          fullPage: true });
        assert.deepEqual(noted.errors, []);
        await page.close();
      });
  }
}

// The page as shown now, for the image `name`: no sideways scrolling; each row's name, status
// and Save within the width and one screen, the Save reachable; the names of the files and of
// their saves on one line, the column heads broken only between words; targets of 44 px.
async function assertLayout(page, name, where) {
  const layout = await page.evaluate(() => {
    const width = document.documentElement.clientWidth;
    const inside = (rect) => rect.left >= 0 && rect.right <= width;
    const lines = (node) => {
      const range = document.createRange();
      range.selectNodeContents(node);
      return new Set([...range.getClientRects()].map((rect) => Math.round(rect.top))).size;
    };
    return {
      width,
      scrollWidth: document.documentElement.scrollWidth,
      rows: [...document.querySelectorAll('tr[data-disk]')].map((row) => {
        const save = row.querySelector('[data-download]');
        const parts = [row.cells[0], row.querySelector('td.st'), save].filter(Boolean);
        const top = Math.min(...parts.map((p) => p.getBoundingClientRect().top));
        const bottom = Math.max(...parts.map((p) => p.getBoundingClientRect().bottom));
        return {
          name: row.cells[0].textContent,
          inside: parts.every((p) => inside(p.getBoundingClientRect())),
          together: bottom - top <= window.innerHeight,
          nameLines: lines(row.cells[0]),
          saveNameLines: row.querySelector('.save-name') ? lines(row.querySelector('.save-name')) : 1,
          save: save ? (() => {
            const rect = save.getBoundingClientRect();
            save.scrollIntoView({ block: 'center' });
            const again = save.getBoundingClientRect();
            const hit = document.elementFromPoint(again.left + again.width / 2,
              again.top + again.height / 2);
            return { width: rect.width, height: rect.height, reachable: hit === save };
          })() : null,
        };
      }),
      // The column heads as seen: on a narrow screen they are for screen readers only.
      heads: [...document.querySelectorAll('table.files th')]
        .filter((node) => getComputedStyle(node.closest('thead')).position !== 'absolute')
        .map((node) => ({ text: node.textContent, lines: lines(node) })),
      targets: [...document.querySelectorAll('button, .file-button')]
        .filter((node) => node.getClientRects().length > 0)
        .map((node) => {
          const rect = node.getBoundingClientRect();
          return { text: node.textContent, width: rect.width, height: rect.height };
        }),
    };
  });
  assert.ok(layout.scrollWidth <= layout.width, `${where}: ${layout.scrollWidth} px wide`);
  assert.ok(layout.rows.length > 0 || name === 'layouts.d88', where);
  for (const row of layout.rows) {
    const at = `${where}: ${row.name}`;
    assert.ok(row.inside, `${at}: name, status and Save within the width`);
    assert.ok(row.together, `${at}: name, status and Save within one screen`);
    assert.equal(row.nameLines, 1, `${at}: the name on one line`);
    assert.equal(row.saveNameLines, 1, `${at}: the saved name on one line`);
    if (row.save) {
      assert.ok(row.save.reachable, `${at}: Save reachable`);
      assert.ok(row.save.height >= kMinTarget && row.save.width >= kMinTarget, at);
    }
  }
  for (const head of layout.heads) {
    assert.ok(head.lines <= head.text.split(' ').length, `${where}: "${head.text}" broken in a word`);
  }
  for (const target of layout.targets) {
    assert.ok(target.height >= kMinTarget && target.width >= kMinTarget,
      `${where}: "${target.text}" is ${target.width}x${target.height}`);
  }
}

for (const [label, viewport] of [['390', kPhone], ['1024', kNarrowestTable], ['1280', kDesk]]) {
  test(`${label} px: no sideways scrolling; each row's name, status and Save seen together; ` +
    'names whole; targets of 44 px', async () => {
    const { page, noted } = await openPage(browser);
    await page.setViewport(viewport);
    for (const name of kShown) {
      await loadImage(page, image(name));
      await showEverything(page);
      await assertLayout(page, name, `${label} px: ${name}`);
    }
    assert.deepEqual(noted.errors, []);
    await page.close();
  });
}

// The texts of the page a person reads, the disk's own (its names, in elements marked lang=ja
// by the page, and numbers) aside.
function pageWords() {
  const texts = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const parent = node.parentElement;
    if (parent.closest('script, [hidden], [data-file-name], h2, .disk-name, td.name, td.pos, .save-name, ' +
      'pre, [data-left-out]')) continue;
    // The core's words where it gives no structured data for them (an older core): its English.
    if (parent.closest('[data-message]:not([data-code]), [data-summary]:not([data-args])')) continue;
    if (parent.getClientRects().length === 0) continue;
    if (node.textContent.trim() !== '') texts.push(node.textContent.trim());
  }
  for (const node of document.querySelectorAll('[data-label]')) {
    if (getComputedStyle(node, '::before').display !== 'none') texts.push(node.dataset.label);
  }
  for (const node of document.querySelectorAll('[aria-label]')) texts.push(node.getAttribute('aria-label'));
  // The names of the image, its disks and its files, where the page's words name them.
  const names = [...document.querySelectorAll('[data-file-name], h2, td.name, .save-name')]
    .map((node) => node.textContent).filter((name) => name !== '').sort((a, b) => b.length - a.length);
  return texts.map((text) => names.reduce((rest, name) => rest.split(name).join(' '), text));
}

// Latin words that stay as they are in Japanese: the product, the formats, the media types
// and their bytes, the folder names the saves are given, and what stays the disk's own.
const kLatinInJapanese =
  /^(d88extract|D88|Shift_JIS|JIS|gzip|\.zip|zip|KiB|disk-\d+_|1D|1DD|2D|2DD|2HD|0x[0-9a-f]+|English)$/;

test('a browser in Japanese gets the page in Japanese; the switch to English is remembered',
  async () => {
    const japanese = await launchBrowser({ language: 'ja' });
    try {
      let { page, noted } = await openPage(japanese);
      assert.match(await page.evaluate(() => navigator.language), /^ja/);
      assert.equal(await page.$eval('[data-lang]', (node) => node.dataset.lang), 'ja');
      assert.equal(await page.evaluate(() => document.documentElement.lang), 'ja');
      assert.equal(await page.title(), 'd88extract');
      assert.equal(await page.$eval('#status', (node) => node.textContent),
        'イメージを選ぶと、ディスクとファイルを表示します。');
      await loadImage(page, sample());
      await showEverything(page);
      assert.equal(await page.$eval('section.disk h3', (node) => node.textContent),
        'ディスク 0（全 1 枚） “SAMPLE” · メディア種別 0x00（2D）');
      assert.deepEqual(await page.$$eval('table.files th', (cells) => cells.map((c) => c.textContent)),
        ['名前', '先頭（16進）', '末尾（16進）', 'サイズ', '読めた量', '状態', 'エラー', '削除',
          '保存名', 'ファイル']);
      assert.equal(await page.$eval('[data-download]', (node) => node.textContent), '保存');
      assert.equal(await page.$eval('[data-download-all]', (node) => node.textContent),
        'すべてのファイルを保存（.zip）');
      // The images shown everywhere, and those of every other message the core gives.
      const worded = [...kShown, 'not-an-image.gz', 'bad-write-protect.d88', 'empty.d88',
        'other-layout.d88', 'chain-disks.d88',
        ...fs.readdirSync(images).filter((name) => name.startsWith('seed-')).sort()];
      const codes = new Set();
      for (const name of worded) {
        await loadImage(page, image(name));
        await showEverything(page);
        (await page.$$eval('[data-code]', (items) => items.map((item) => item.dataset.code)))
          .forEach((code) => codes.add(code));
        const english = (await page.evaluate(pageWords)).flatMap((text) =>
          (text.match(/[\w.-]*[A-Za-z]{2,}[\w.-]*/g) || []).filter((word) => !kLatinInJapanese.test(word))
            .map((word) => `${word} in "${text}"`));
        assert.deepEqual(english, [], `${name}: no English word`);
      }
      // Each code the test images give (cannot_open, too_large and header_unread they do not).
      assert.deepEqual([...codes].sort(), ['compressed', 'cut_disk', 'directory_short',
        'no_disk', 'no_track_one', 'not_d88_image', 'other_layout', 'unformatted'],
      'the codes of the messages worded');
      // Japanese words are longer, and break otherwise: laid out as well as the English ones.
      for (const [label, viewport] of [['390', kPhone], ['1024', kNarrowestTable], ['1280', kDesk]]) {
        await page.setViewport(viewport);  // a phone's reloads the page
        for (const name of kShown) {
          await loadImage(page, image(name));
          await showEverything(page);
          await assertLayout(page, name, `Japanese, ${label} px: ${name}`);
        }
      }
      assert.deepEqual(noted.errors, []);

      // Switched to English, which the page keeps for the next visit.
      await page.click('[data-lang]');
      assert.equal(await page.$eval('[data-lang]', (node) => node.dataset.lang), 'en');
      assert.equal(await page.$eval('[data-download]', (node) => node.textContent), 'Save');
      assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
      await page.close();
      ({ page, noted } = await openPage(japanese));
      assert.equal(await page.$eval('[data-lang]', (node) => node.dataset.lang), 'en');
      assert.equal(await page.$eval('#status', (node) => node.textContent),
        'Choose an image to see its disks and files.');
      await page.click('[data-lang]');
      assert.equal(await page.$eval('[data-lang]', (node) => node.dataset.lang), 'ja');
      await page.close();
    } finally {
      await japanese.close();
    }
  });

test('a browser in English gets the page in English', async () => {
  const { page } = await openPage(browser);
  assert.match(await page.evaluate(() => navigator.language), /^en/);
  assert.equal(await page.$eval('[data-lang]', (node) => node.dataset.lang), 'en');
  assert.equal(await page.$eval('#status', (node) => node.textContent),
    'Choose an image to see its disks and files.');
  await page.close();
});
