// Figures of the page in headless Chromium (not a test: nothing here passes or fails):
//   node web/test/measure.mjs URL [--screenshot FILE]
// prints the time to the first drawn frame and level 0's frame rate (medians of several runs)
// at a phone's size (915×412 CSS px at a pixel ratio of 2.6) and at 1280×720, and can save a
// picture of a drive at the phone's size.
import { chromium } from 'playwright-core';

const url = process.argv[2];
const shotAt = process.argv.indexOf('--screenshot');
const shot = shotAt > 0 ? process.argv[shotAt + 1] : '';
const phone = { viewport: { width: 915, height: 412 }, deviceScaleFactor: 2.6, hasTouch: true, isMobile: true };
const desk = { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 };
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

const browser = await chromium.launch({
  executablePath: process.env.LP_CHROMIUM || '/usr/bin/chromium',
  args: ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist'],
});

async function firstFrame(device) {
  const times = [];
  for (let i = 0; i < 5; ++i) {
    const context = await browser.newContext(device);
    const page = await context.newPage();
    await page.goto(new URL('index.html?level=0&mute=1', url).href);
    await page.waitForFunction(() => window.lpFirstFrameMs !== undefined, null, { timeout: 120000 });
    times.push(await page.evaluate(() => window.lpFirstFrameMs));
    await context.close();
  }
  return median(times);
}

async function frameRate(device) {
  const context = await browser.newContext(device);
  const page = await context.newPage();
  await page.goto(new URL('index.html?level=0&autopilot=1&mute=1', url).href);
  await page.waitForFunction(() => window.lpFirstFrameMs !== undefined, null, { timeout: 120000 });
  await page.waitForTimeout(2000);
  const rates = [];
  for (let i = 0; i < 5; ++i) {
    const a = await page.evaluate(() => [window.lpState().framesDrawn, performance.now()]);
    await page.waitForTimeout(2000);
    const b = await page.evaluate(() => [window.lpState().framesDrawn, performance.now()]);
    rates.push(((b[0] - a[0]) * 1000) / (b[1] - a[1]));
  }
  await context.close();
  return median(rates);
}

for (const [name, device] of [['phone 915x412 @2.6', phone], ['1280x720 @1', desk]]) {
  const ms = await firstFrame(device);
  const fps = await frameRate(device);
  console.log(`${name}: first frame ${ms.toFixed(0)} ms after the page was asked for; level 0 at ${fps.toFixed(1)} frames/s`);
}

if (shot) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  await page.goto(new URL('index.html?level=0&autopilot=1&fast=1&mute=1', url).href);
  await page.waitForFunction(() => { const d = window.lpState?.()?.drive; return d && d.driveSeconds >= 25 && d.speed > 20; },
                             null, { timeout: 300000, polling: 50 });
  await page.screenshot({ path: shot });
  console.log(`saved ${shot}`);
  await context.close();
}
await browser.close();
