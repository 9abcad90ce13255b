// The page in headless Chromium, as a phone shows it: a drive by the built-in driver ends as
// `locopilot drive` ends it, fingers move the lever and press a button at once, the progress
// survives a reload, and a damaged save is kept aside. Run by web/test/run (LP_PAGE_URL is the
// served page, LOCOPILOT the desktop program, LP_CHROMIUM the browser).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { chromium } from 'playwright-core';

const pageUrl = process.env.LP_PAGE_URL;
const phone = { viewport: { width: 915, height: 412 }, deviceScaleFactor: 2.6, hasTouch: true, isMobile: true };
let browser;

before(async () => {
  browser = await chromium.launch({
    executablePath: process.env.LP_CHROMIUM,
    args: ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist',
           '--autoplay-policy=no-user-gesture-required'],
  });
});
after(async () => { await browser?.close(); });

// Opens the page and waits for its first drawn frame; the page's errors fail the test.
async function open(context, query) {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  page.problems = problems;
  await goto(page, query);
  return page;
}

async function goto(page, query) {
  await page.goto(new URL(query, pageUrl).href);
  await page.waitForFunction(() => window.lpFirstFrameMs !== undefined, null, { timeout: 120000 });
  assert.deepEqual(page.problems, []);
}

const state = (page) => page.evaluate(() => window.lpState());
const until = (page, fn, arg, timeout = 60000) =>
  page.waitForFunction(fn, arg, { timeout, polling: 100 });

// Saves the page counts as kept (in IndexedDB) have caught up with what the store wrote.
async function savesKept(page) {
  await until(page, () => { const s = window.lpState().saves; return s.kept >= s.written && s.written > 0; });
  const s = (await state(page)).saves;
  assert.equal(s.failed, false, s.error);
}

function desktopDrive(level) {
  const profile = mkdtempSync(join(tmpdir(), 'lp-web-test-'));
  try {
    const out = execFileSync(process.env.LOCOPILOT,
      ['drive', '--level', String(level), '--autopilot', '--json', '--profile', profile], { encoding: 'utf8' });
    return JSON.parse(out.trim().split('\n').pop());
  } finally {
    rmSync(profile, { recursive: true, force: true });
  }
}

test('level 1 by the built-in driver ends as the desktop drive does, and its coins survive a reload', async () => {
  const want = desktopDrive(1);
  const context = await browser.newContext(phone);
  try {
    const page = await open(context, 'index.html?level=1&autopilot=1&fast=1&mute=1');
    await until(page, () => window.lpState().drive.settled, null, 900000);
    const got = (await state(page)).drive;
    for (const k of ['level', 'from', 'to', 'routeKm', 'result', 'failReason', 'accuracy', 'driveSeconds', 'stops',
                     'fuel', 'coinsBefore', 'coinsAfter', 'accEarn', 'hornEarn', 'wiperEarn'])
      assert.deepEqual(got[k], want[k], `${k}: page ${JSON.stringify(got[k])}, desktop ${JSON.stringify(want[k])}`);
    assert.equal(got.result, 'completed');

    // Kept means kept: the next visit starts from the balance the drive left.
    await savesKept(page);
    await goto(page, 'index.html?level=1&mute=1');
    const again = (await state(page)).drive;
    assert.equal(again.coinsBefore, want.coinsAfter);
    assert.equal(again.fuel, want.fuel);
    await savesKept(page);

    // A damaged save is moved aside and play starts from the backup.
    const damaged = await page.evaluate(async () => {
      for (let i = 0; i < 20; ++i) {
        Module.FS.writeFile('/profile/prefs.json', '{"TOTAL_XP": {"int": 12');
        await new Promise((r) => Module.FS.syncfs(false, r));
        // Nothing wrote over it meanwhile.
        if (Module.FS.readFile('/profile/prefs.json', { encoding: 'utf8' }).startsWith('{"TOTAL_XP": {"int": 12')) return true;
      }
      return false;
    });
    assert.ok(damaged);
    await goto(page, 'index.html?level=1&mute=1');
    const files = await page.evaluate(() => Module.FS.readdir('/profile'));
    assert.ok(files.some((f) => f.startsWith('prefs.json.damaged-')), files.join(' '));
    const fromBackup = (await state(page)).drive;
    assert.ok(fromBackup.present && fromBackup.coinsBefore > 0, JSON.stringify(fromBackup));
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
  }
});

test('one finger holds the lever while another taps pause; the keyboard resumes; hiding the page pauses', async () => {
  const context = await browser.newContext(phone);
  try {
    const page = await open(context, 'index.html?level=0&mute=1');
    const canvas = await page.locator('#canvas').boundingBox();
    const at = (r, fx, fy) => ({ x: canvas.x + r.x + r.w * fx, y: canvas.y + r.y + r.h * fy });
    const cdp = await context.newCDPSession(page);
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });

    // The first drive's welcome panel is closed by a tap on its button.
    await until(page, () => window.lpWidget('StartTutorialOkBtn') !== null);
    const ok = at(await page.evaluate(() => window.lpWidget('StartTutorialOkBtn')), 0.5, 0.5);
    await touch('touchStart', [{ ...ok, id: 7 }]);
    await touch('touchEnd', []);
    await until(page, () => { const d = window.lpState().drive; return d.leverUp && d.driveSeconds > 0; });
    const s = (await state(page)).drive;
    const lever = await page.evaluate((n) => window.lpWidget(n), s.leverObject);
    const pause = await page.evaluate(() => window.lpWidget('PauseBtn'));
    assert.ok(lever && pause, 'the lever and the pause button are on the page');

    // Finger 1 on the lever's foot, then pushed most of the way up.
    const foot = at(lever, 0.5, 0.97), high = at(lever, 0.5, 0.25);
    await touch('touchStart', [{ ...foot, id: 1 }]);
    for (let i = 1; i <= 5; ++i)
      await touch('touchMove', [{ x: foot.x, y: foot.y + ((high.y - foot.y) * i) / 5, id: 1 }]);
    await until(page, () => window.lpState().drive.lever > 0);
    const held = (await state(page)).drive.lever;

    // Finger 2 taps pause while finger 1 stays on the lever.
    const p = at(pause, 0.5, 0.5);
    await touch('touchStart', [{ ...high, id: 1 }, { ...p, id: 2 }]);
    await touch('touchEnd', [{ ...p, id: 2 }]); // the points that lift
    await until(page, () => window.lpState().drive.paused);
    assert.equal((await state(page)).drive.lever, held, 'the lever stays where finger 1 holds it');
    assert.deepEqual((await state(page)).fingers, { down: 1, onLever: 1, pointer: false });
    await touch('touchEnd', [{ ...high, id: 1 }]);

    // Enter presses the pause panel's resume button.
    await page.keyboard.press('Enter');
    await until(page, () => !window.lpState().drive.paused);

    // Hiding the page (another app, the screen locked) pauses the drive.
    const show = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { value: h, configurable: true });
      Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await show(true);
    const frame = (await state(page)).frame;
    await page.waitForTimeout(500);
    assert.equal((await state(page)).frame, frame, 'no frames run while the page is hidden');
    await show(false);
    await until(page, () => window.lpState().drive.paused);
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
  }
});

test('without storage for the page, the game plays on and says progress is not kept', async () => {
  const context = await browser.newContext(phone);
  try {
    await context.addInitScript(() => Object.defineProperty(window, 'indexedDB', { value: undefined }));
    const page = await open(context, 'index.html?level=0&mute=1');
    const s = await state(page);
    assert.equal(s.saves.failed, true);
    assert.equal(s.saves.kept, 0);
    assert.ok(s.drive.present);
  } finally {
    await context.close();
  }
});
