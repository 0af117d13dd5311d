// End-to-end: the toolbar's microphone with the page's scripted recogniser (the web view has no
// speech recognition of its own). Without a model the installation dialog opens and takes a
// dropped archive; with it, a spoken sentence sets a locomotive's speed through the ordinary
// commands and is logged with the source "Voice". The tiny model answers the same planned reply
// to any sentence.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';

import { click, KEY, keys, press } from './input.mjs';
import { appForSuite, appReady, eventsOf, listenInPage, valueOf } from './page.mjs';
import { waitFor } from './webdriver.mjs';

const fixture = process.env.VELMORA_VOICE_FIXTURE;

// The model's reply after its opening `{"action": "`, one vocabulary entry per piece.
const speedReply = (name, speed) => ['SPEED', '", "locomotive": "', name, '", "speed": ', String(speed), '}'];

describe('voice commands from the toolbar', { timeout: 180000 }, () => {
  const app = appForSuite({ scratch: true });

  const value = (cmd, args) => valueOf(app.session, cmd, args);
  // Waits until the page answers something other than null.
  const until = (what, script, args = []) =>
    waitFor(what, () => app.session.read(script, args), { timeoutMs: 30000, intervalMs: 50 });
  const shown = (selector) => until(selector, `return document.querySelector(arguments[0]) ? true : null;`, [selector]);
  const gone = (selector) => until(`${selector} gone`, `return document.querySelector(arguments[0]) ? null : true;`, [selector]);
  const textOf = (selector) =>
    until(selector, `const e = document.querySelector(arguments[0]); return e ? e.textContent : null;`, [selector]);

  // The oval example, driven by hand in the simulation; its one locomotive is "BR 50".
  async function openOvalForDriving() {
    await value('open_example', { name: '1-oval/HO-maerklin-c' });
    const file = join(app.dir, 'oval.vlm');
    await value('save_project', { path: file });
    const document = JSON.parse(readFileSync(file, 'utf8'));
    document.interaction_mode = 'Manual';
    writeFileSync(file, JSON.stringify(document));
    await value('load_project', { path: file });
    const [id] = await value('get_locomotives');
    return { id, name: (await value('get_locomotive', { id })).name };
  }

  it('offers the installation without a model and installs a dropped archive', async () => {
    assert.ok(fixture, 'VELMORA_VOICE_FIXTURE names the tool that writes the tiny models');
    const loco = await openOvalForDriving();
    assert.equal(await value('check_voice_model_status'), false);

    await click(app.session, '[data-testid="voice-button"]');
    await shown('[data-testid="voice-missing-model-dialog"] .voice-drop-zone');

    // WebDriver cannot drag a file in from the desktop: the drop the web view hands the page
    // (the file's address in the drop's data) is dispatched in the page instead.
    const archive = join(app.dir, 'voice-command-2.0.1.zip');
    execFileSync(fixture, ['archive', archive, ...speedReply(loco.name, 60)]);
    await app.session.execute(
      `const data = new DataTransfer();
       data.setData('text/uri-list', 'file://' + encodeURI(arguments[0]));
       for (const type of ['dragenter', 'dragover', 'drop']) {
         window.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
       }`,
      [archive],
    );
    await shown('.voice-install-feedback.success');
    assert.equal(await value('check_voice_model_status'), true);
    assert.equal(existsSync(archive), false, 'the installed archive is deleted');
    const model = join(app.own.home, 'data', 'com.velmora.main', 'voice-command', 'qwen2.5-0.5b-q4');
    assert.ok(existsSync(join(model, 'model.safetensors')), `installed into ${model}`);

    await click(app.session, '[data-testid="voice-install-close"]');
    await gone('[data-testid="voice-missing-model-dialog"]');
  });

  it('sets the speed a sentence asks for and logs it with the source "Voice"', async () => {
    const [id] = await value('get_locomotives');
    const { name } = await value('get_locomotive', { id });
    await listenInPage(app.session, 'log-message');

    await click(app.session, '[data-testid="voice-button"]');
    await shown('[data-testid="voice-dialog"] .voice-instructions');
    await until('the recogniser listening', `return window.__velmoraVoice && window.__velmoraVoice.listening() ? true : null;`);
    assert.equal(await app.session.execute(`return window.__velmoraVoice.say(arguments[0]);`, ['vitesse soixante pour la BR 50']), true);

    assert.equal(await textOf('.voice-recognized-text'), '“vitesse soixante pour la BR 50”');
    assert.equal(await textOf('[data-testid="voice-command-sentence"]'), `Speed 60 for ${name}`);
    // Validate has the focus while it counts down: Enter confirms.
    await until('Validate focused', `const b = document.activeElement; return b && b.dataset.testid === 'voice-validate' && / \\(\\d s\\)$/.test(b.textContent) ? true : null;`);
    await keys(app.session, press(KEY.enter));

    const driven = await waitFor('the locomotive given its speed', async () => {
      const locomotive = await value('get_locomotive', { id });
      return locomotive.target_speed === 60 ? locomotive : null;
    }, { timeoutMs: 30000 });
    assert.equal(driven.target_speed, 60);
    // The mirror follows the back end's events.
    await until(
      'the mirror at the new speed',
      `const l = window.__velmoraMirror().locomotives.entities[arguments[0]]; return l && l.target_speed === 60 ? true : null;`,
      [String(id)],
    );

    const logged = await waitFor('the voice entry in the log', async () => {
      const entries = (await eventsOf(app.session, 'log-message')).filter((e) => e.source === 'Voice');
      return entries.length > 0 ? entries : null;
    }, { timeoutMs: 30000 });
    assert.deepEqual(
      logged.map((e) => [e.severity, e.key, e.message]),
      [['Info', 'voice.command', `Speed of ${name} set to 60`]],
    );
    await gone('[data-testid="voice-dialog"]');
  });

  // The page as users meet it: the web view's own recognition, which this engine lacks.
  it('says at once that this computer cannot listen when the engine has no recogniser, and logs it', async () => {
    await app.session.execute(`localStorage.setItem('velmora-automation-engine-recognition', 'true');`);
    try {
      await app.session.request('POST', '/refresh', {});
      await appReady(app.session);
      assert.equal(await app.session.execute(`return window.__velmoraVoice === undefined;`), true, 'no scripted recogniser');
      await click(app.session, '[data-testid="voice-button"]');
      assert.equal(await textOf('[data-testid="voice-not-supported"]'), 'Speech recognition API is not supported on this computer.');
      assert.equal(await textOf('[data-testid="voice-dialog"] .vld__title'), 'Voice Command');
      assert.equal(await app.session.execute(`return document.querySelector('.voice-instructions, [data-testid="voice-validate"]') === null;`), true, 'nothing pretends to listen');
      await until('the entry in the log panel', `return [...document.querySelectorAll('[data-testid="log-row"]')].some((r) => r.textContent.includes('Speech recognition API is not supported on this computer.')) || null;`);
      await click(app.session, '[data-testid="voice-close"]');
      await gone('[data-testid="voice-dialog"]');
    } finally {
      await app.session.execute(`localStorage.removeItem('velmora-automation-engine-recognition');`);
    }
  });
});
