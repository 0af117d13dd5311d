// End-to-end: the documents a layout gives. The bill of materials opened from the toolbar and
// saved as CSV through the save dialog; the plan printed at actual size on two sheets to a PDF
// file; a problem report saved as a zip archive. Under automation the save dialog answers with
// the proposed name in a directory of the suite's own, and the print goes to a PDF file there.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { click, keys, press, typeInto } from './input.mjs';
import { startApp, stopApp, valueOf } from './page.mjs';
import { waitFor, windowsOf, x11 } from './webdriver.mjs';

const ESCAPE = '\uE00C';

function run(program, args) {
  return new Promise((resolve, reject) =>
    execFile(program, args, { encoding: 'buffer', maxBuffer: 64 * 1024 * 1024 }, (error, stdout) => (error ? reject(error) : resolve(stdout))),
  );
}

// A binary greyscale picture ("P5"): its size and one byte per pixel after the header.
function readPgm(file) {
  const bytes = readFileSync(file);
  const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(bytes.subarray(0, 64).toString('latin1'));
  assert.ok(header, `${file} is a greyscale picture`);
  return { width: Number(header[1]), height: Number(header[2]), pixels: bytes.subarray(header[0].length) };
}

// The longest run of dark pixels along one row, within the rows given.
function longestDarkRun(picture, fromRow, toRow) {
  let best = 0;
  for (let y = fromRow; y < toRow; y++) {
    let run = 0;
    for (let x = 0; x < picture.width; x++) {
      run = picture.pixels[y * picture.width + x] < 128 ? run + 1 : 0;
      best = Math.max(best, run);
    }
  }
  return best;
}

describe('the documents of a layout', { timeout: 240000 }, () => {
  let app = {};
  let dir;
  let window;
  const pdf = () => join(dir, 'plan.pdf');

  async function menuKeys(combination) {
    const { code } = await x11(['keys', window, combination]);
    assert.equal(code, 0, `pressing ${combination}`);
  }

  before(async () => {
    dir = mkdtempSync(join(tmpdir(), 'velmora-e2e-'));
    app = await startApp({ env: { VELMORA_AUTOMATION_SAVE_DIR: dir, VELMORA_AUTOMATION_PRINT_PDF: join(dir, 'plan.pdf') } });
    const pid = await waitFor('the program started by the driver', () => app.driver.programPid());
    window = await waitFor('its window', async () => (await windowsOf(pid))[0]?.id, { timeoutMs: 60000 });
    await valueOf(app.session, 'new_project');
    await valueOf(app.session, 'update_project_metadata', { name: 'Harbour', scale: 'HO', unit: 'Mm', speedUnit: 'KmH' });
    // Four straight pieces in a row, about 400 mm: two A4 sheets across at actual size.
    for (let i = 0; i < 4; i++) {
      await valueOf(app.session, 'add_track_instance', { vendor: 'Generic', reference: '002', position: [i * 100, 0], rotation: 0 });
    }
    await waitFor('the tracks in the mirror', () =>
      app.session.read(`return Object.keys(window.__velmoraMirror().infra.tracks.entities ?? {}).length === 4 || null;`),
    { timeoutMs: 20000 });
  });

  after(async () => {
    await stopApp(app);
    if (dir) rmSync(dir, { recursive: true, force: true });
  });

  it('saves the bill of materials as CSV from the toolbar', async () => {
    await click(app.session, '[data-testid="bill-of-materials-button"]');
    await waitFor('the list', () => app.session.execute(`return document.querySelector('[data-testid="bom-table"]') ? true : null;`), { timeoutMs: 20000 });
    await click(app.session, '[data-testid="bom-export"]');
    const status = await waitFor('the saved status', async () => {
      const text = await app.session.execute(`return document.querySelector('[data-testid="bom-status"]')?.textContent ?? '';`);
      return text.startsWith('Saved to') ? text : null;
    }, { timeoutMs: 20000 });
    const file = join(dir, 'Harbour - bill of materials.csv');
    assert.equal(status, `Saved to ${file}`);
    const text = readFileSync(file, 'utf8');
    assert.ok(text.startsWith('\uFEFFManufacturer;Reference;Description;Series;Type;Quantity;Placed;Of which cut;Total length (mm);Details\r\n'), text);
    assert.ok(text.endsWith('\r\n'));
    const rows = text.slice(1).split('\r\n').slice(1, -1).map((row) => row.split(';'));
    const straight = rows.find((cells) => cells[1] === '002');
    assert.ok(straight, text);
    assert.equal(straight[5], '4', 'four pieces to buy');
    await keys(app.session, press(ESCAPE));
    await waitFor('the list closed', () => app.session.execute(`return document.querySelector('[data-testid="bom-dialog"]') ? null : true;`));
  });

  it('prints the plan at actual size on two sheets, each with its content and a true scale bar', async () => {
    await app.session.execute(`localStorage.setItem('velmora-print-options', JSON.stringify({ paper: 'A4', orientation: 'landscape', mode: 'fit' }));`);
    await app.session.execute(`document.activeElement?.blur?.();`);
    await menuKeys('Control_L+p');
    await waitFor('the print dialog', () => app.session.execute(`return document.querySelector('[data-testid="print-dialog"]') ? true : null;`), { timeoutMs: 20000 });
    await click(app.session, '[data-testid="print-mode-actual"]');
    const summary = await waitFor('the two sheets', async () => {
      const text = await app.session.execute(`return document.querySelector('[data-testid="print-summary"]')?.textContent ?? '';`);
      return text.startsWith('2 sheets') ? text : null;
    });
    assert.equal(summary, '2 sheets (2 × 1) · scale 1:1');
    await click(app.session, '[data-testid="print-print"]');
    await waitFor('the PDF written', () => {
      if (!existsSync(pdf())) return null;
      const size = statSync(pdf()).size;
      return size > 1000 && readFileSync(pdf()).subarray(-1024).toString('latin1').includes('%%EOF') ? true : null;
    }, { timeoutMs: 60000 });
    const info = (await run('pdfinfo', [pdf()])).toString();
    assert.match(info, /Pages:\s+2\b/, info);
    // A4 landscape in points.
    assert.match(info, /Page size:\s+84[12](\.\d+)? x 595(\.\d+)? pts/, info);
    // 10 pixels per millimetre.
    await run('pdftoppm', ['-r', '254', '-gray', pdf(), join(dir, 'sheet')]);
    const pages = readdirSync(dir).filter((name) => name.startsWith('sheet') && name.endsWith('.pgm')).sort();
    assert.equal(pages.length, 2);
    for (const name of pages) {
      const picture = readPgm(join(dir, name));
      const dark = picture.pixels.reduce((n, v) => n + (v < 128 ? 1 : 0), 0);
      assert.ok(dark > 5000, `${name} has content (${dark} dark pixels)`);
      // The footer lies under the frame, from 190 mm down: there the scale bar is the longest
      // dark line, 100 mm at actual size.
      const bar = longestDarkRun(picture, 1905, 1960) / 10;
      assert.ok(Math.abs(bar - 100) <= 1, `${name}: the scale bar measures ${bar} mm`);
      rmSync(join(dir, name));
    }
    await keys(app.session, press(ESCAPE));
  });

  it('saves a problem report as a zip archive with the project, the log and the capture', async () => {
    await click(app.session, '[data-testid="feedback-button"]');
    await waitFor('the feedback dialog', () => app.session.execute(`return document.querySelector('[data-testid="feedback-name"]') ? true : null;`), { timeoutMs: 20000 });
    await typeInto(app.session, '[data-testid="feedback-name"]', 'Tester');
    await typeInto(app.session, '[data-testid="feedback-email"]', 'tester@example.invalid');
    await typeInto(app.session, '[data-testid="feedback-message"]', 'The points stick');
    const captured = await app.session.execute(`return Boolean(document.querySelector('[data-testid="feedback-screenshot"]'));`);
    await click(app.session, '[data-testid="feedback-export"]');
    await waitFor('the saved report', async () => {
      const text = await app.session.execute(`return document.querySelector('[data-testid="feedback-status"]')?.textContent ?? '';`);
      return text.startsWith('Report saved') ? true : null;
    }, { timeoutMs: 30000 });
    const archive = readdirSync(dir).find((name) => /^Velmora-bug-\d{4}-\d\d-\d\d-\d\dh\d\d\.zip$/.test(name));
    assert.ok(archive, readdirSync(dir).join(', '));
    const members = (await run('unzip', ['-Z1', join(dir, archive)])).toString().trim().split('\n').sort();
    const expected = ['Harbour.vlm', 'console.log', 'report.json', 'report.txt', ...(captured ? ['screenshot.png'] : [])].sort();
    assert.deepEqual(members, expected);
  });
});
