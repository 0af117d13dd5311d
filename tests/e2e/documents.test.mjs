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
import { newProject, startApp, stopApp, valueOf } from './page.mjs';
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

// Where the longest dark run along the rows given lies: its first column and its length.
function longestDarkLine(picture, fromRow, toRow) {
  let best = { from: 0, length: 0 };
  for (let y = fromRow; y < toRow; y++) {
    let run = 0;
    for (let x = 0; x < picture.width; x++) {
      run = picture.pixels[y * picture.width + x] < 128 ? run + 1 : 0;
      if (run > best.length) best = { from: x - run + 1, length: run };
    }
  }
  return best;
}

// The centres, in pixels, of the vertical strokes crossing the rows given between two columns:
// each column weighed by how dark it is, so that a stroke's smoothed edges do not move it.
function strokeCentres(picture, fromRow, toRow, fromColumn, toColumn) {
  const profile = [];
  for (let x = fromColumn; x < toColumn; x++) {
    let ink = 0;
    for (let y = fromRow; y < toRow; y++) ink += 255 - picture.pixels[y * picture.width + x];
    profile.push(ink);
  }
  const threshold = Math.max(...profile) * 0.2;
  const centres = [];
  let weight = 0;
  let moment = 0;
  profile.forEach((ink, i) => {
    if (ink > threshold) {
      weight += ink;
      moment += ink * (fromColumn + i);
    } else if (weight > 0) {
      centres.push(moment / weight);
      weight = 0;
      moment = 0;
    }
  });
  if (weight > 0) centres.push(moment / weight);
  return centres;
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
    await newProject(app.session);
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
    await click(app.session, '[data-testid="open-bill-of-materials"]');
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

  // The paper in millimetres as the print dialog orients it.
  const PAPERS = { A4: [210, 297], A3: [297, 420], Letter: [215.9, 279.4] };

  async function printToPdf(options) {
    rmSync(pdf(), { force: true });
    await app.session.execute(`localStorage.setItem('velmora-print-options', JSON.stringify(arguments[0]));`, [options]);
    await app.session.execute(`document.activeElement?.blur?.();`);
    await menuKeys('Control_L+p');
    await waitFor('the print dialog', () => app.session.execute(`return document.querySelector('[data-testid="print-dialog"]') ? true : null;`), { timeoutMs: 20000 });
    await click(app.session, '[data-testid="print-mode-actual"]');
    const summary = await waitFor('the sheets counted', async () => {
      const text = await app.session.execute(`return document.querySelector('[data-testid="print-summary"]')?.textContent ?? '';`);
      return text.endsWith('scale 1:1') ? text : null;
    });
    await click(app.session, '[data-testid="print-print"]');
    await waitFor('the PDF written', () => {
      if (!existsSync(pdf())) return null;
      const size = statSync(pdf()).size;
      return size > 1000 && readFileSync(pdf()).subarray(-1024).toString('latin1').includes('%%EOF') ? true : null;
    }, { timeoutMs: 60000 });
    await keys(app.session, press(ESCAPE));
    await waitFor('the print dialog closed', () => app.session.execute(`return document.querySelector('[data-testid="print-dialog"]') ? null : true;`));
    return { summary, sheets: Number(/^(\d+) sheet/.exec(summary)?.[1]) };
  }

  // Each case prints the four straight pieces (about 400 mm) at actual size: one page per sheet,
  // numbered from 1 like the preview, and a 100 mm scale bar that measures 100 mm on the paper.
  for (const [paper, orientation] of [['A4', 'landscape'], ['A4', 'portrait'], ['A3', 'landscape'], ['Letter', 'portrait']]) {
    it(`prints the plan at actual size on ${paper} ${orientation}: one page per sheet, numbered, at true scale`, async () => {
      const { summary, sheets } = await printToPdf({ paper, orientation, mode: 'fit', coordinateUnit: 'mm' });
      assert.ok(sheets >= 1, summary);
      const [short, long] = PAPERS[paper];
      const [width, height] = orientation === 'landscape' ? [long, short] : [short, long];
      const info = (await run('pdfinfo', [pdf()])).toString();
      assert.match(info, new RegExp(`Pages:\\s+${sheets}\\b`), `${summary}\n${info}`);
      const size = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(info);
      assert.ok(size && Math.abs(Number(size[1]) - (width * 72) / 25.4) < 2 && Math.abs(Number(size[2]) - (height * 72) / 25.4) < 2, info);
      if (sheets > 1) {
        const text = (await run('pdftotext', [pdf(), '-'])).toString();
        const numbers = [...text.matchAll(/Sheet [A-Z]\d+ \((\d+)\/(\d+)\)/g)].map((m) => `${m[1]}/${m[2]}`);
        assert.deepEqual(numbers, Array.from({ length: sheets }, (_, i) => `${i + 1}/${sheets}`), text);
      }
      for (const name of readdirSync(dir).filter((n) => n.startsWith('sheet'))) rmSync(join(dir, name));
      // 10 pixels per millimetre.
      await run('pdftoppm', ['-r', '254', '-gray', pdf(), join(dir, 'sheet')]);
      const pages = readdirSync(dir).filter((name) => name.startsWith('sheet') && name.endsWith('.pgm')).sort();
      assert.equal(pages.length, sheets);
      for (const name of pages) {
        const picture = readPgm(join(dir, name));
        const dark = picture.pixels.reduce((n, v) => n + (v < 128 ? 1 : 0), 0);
        assert.ok(dark > 5000, `${name} has content (${dark} dark pixels)`);
        // The scale bar's base line lies 2.2 mm under the frame, the frame ending 9 mm of footer
        // above the usable area's foot: the longest dark line there, 100 mm at actual size.
        // Its ticks, every 10 mm, hang below it: the first and the last stand 100 mm apart.
        const barRow = height - 11 - 9 + 2.2;
        const line = longestDarkLine(picture, Math.round((barRow - 1.5) * 10), Math.round((barRow + 1.5) * 10));
        assert.ok(Math.abs(line.length / 10 - 100) <= 1, `${name}: the scale bar is about 100 mm long (${line.length / 10} mm)`);
        const ticks = strokeCentres(picture, Math.round((barRow + 0.6) * 10), Math.round((barRow + 1.3) * 10), line.from - 10, line.from + line.length + 10);
        assert.equal(ticks.length, 11, `${name}: ticks at ${ticks.join(', ')}`);
        const measured = (ticks[10] - ticks[0]) / 10;
        assert.ok(Math.abs(measured - 100) <= 0.1, `${name}: 100 mm on the plan measure ${measured.toFixed(2)} mm on the paper`);
        rmSync(join(dir, name));
      }
    });
  }

  it('takes the layer links by a click and keeps every option inside its column', async () => {
    await app.session.execute(`localStorage.setItem('velmora-print-options', JSON.stringify({ paper: 'A4', orientation: 'landscape', mode: 'fit', cols: 3, rows: 1 }));`);
    await app.session.execute(`document.activeElement?.blur?.();`);
    await menuKeys('Control_L+p');
    await waitFor('the print dialog', () => app.session.execute(`return document.querySelector('[data-testid="print-dialog"]') ? true : null;`), { timeoutMs: 20000 });
    const layers = () => app.session.execute(`return [...document.querySelectorAll('[data-testid^="print-layer-"]')].map((b) => b.checked);`);
    await click(app.session, '.print-links .print-link:last-child');
    await waitFor('every layer off', async () => ((await layers()).every((on) => !on) ? true : null));
    await click(app.session, '.print-links .print-link:first-child');
    await waitFor('every layer on', async () => ((await layers()).every((on) => on) ? true : null));
    const outside = await app.session.execute(`
      const column = document.querySelector('.print-options').getBoundingClientRect();
      return [...document.querySelectorAll('.print-options select, .print-options button')]
        .filter((e) => { const b = e.getBoundingClientRect(); return b.left < column.left - 0.5 || b.right > column.right + 0.5; })
        .map((e) => e.dataset.testid || e.textContent);`);
    assert.deepEqual(outside, []);
    // The focus falls to the page when the element holding it goes: Escape must still close the
    // dialog, and not be taken by the view behind it.
    await app.session.execute(`document.activeElement?.blur?.();`);
    await keys(app.session, press(ESCAPE));
    await waitFor('the print dialog closed', () => app.session.execute(`return document.querySelector('[data-testid="print-dialog"]') ? null : true;`));
  });

  it('saves a problem report as a zip archive with the project, the log and the capture', async () => {
    await click(app.session, '[data-testid="open-feedback"]');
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
