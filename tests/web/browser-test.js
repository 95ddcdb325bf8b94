// The game in a real browser: serves the page build, drives Debian's
// chromium (headless, a phone's 720 x 1280 touch screen) through
// playwright-core, and plays as a player would:
//   - the world map is drawn (the canvas's pixels, from a screenshot),
//   - level 1 opens from the map (the script player's taps),
//   - the tutorial's first swipe is played by a finger (touch events),
//   - the rest of level 1 is won by the script player's steps,
//   - a reload keeps the progress: level 2 is open.
// It fails, never skips, when the browser cannot start.
//
//   node browser-test.js --build DIR --modules DIR [--shots DIR] [--figures FILE]
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const opts = { build: null, modules: null, shots: null, figures: null, server: null };
for (let i = 2; i < process.argv.length; i += 2) {
  const k = process.argv[i].replace(/^--/, '');
  if (!(k in opts) || i + 1 >= process.argv.length) { console.error(`unknown argument ${process.argv[i]}`); process.exit(2); }
  opts[k] = process.argv[i + 1];
}
if (!opts.build || !opts.modules) { console.error('usage: browser-test.js --build DIR --modules DIR [--shots DIR]'); process.exit(2); }
const { chromium } = require(path.join(opts.modules, 'playwright-core'));

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
  return ok;
}

// RGBA pixels of a PNG (8-bit RGB or RGBA, as screenshots are).
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), name = buf.toString('ascii', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (name === 'IHDR') { width = data.readUInt32BE(0); height = data.readUInt32BE(4); type = data[9]; if (data[8] !== 8) throw new Error('PNG depth'); }
    if (name === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const bpp = type === 6 ? 4 : type === 2 ? 3 : 0;
  if (!bpp) throw new Error('PNG colour type ' + type);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * bpp, out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride), p = 0;
  for (let y = 0; y < height; ++y) {
    const f = raw[p++], line = Buffer.from(raw.subarray(p, p + stride)); p += stride;
    for (let x = 0; x < stride; ++x) {
      const a = x >= bpp ? line[x - bpp] : 0, b = prev[x], c = x >= bpp ? prev[x - bpp] : 0;
      let v = 0;
      if (f === 1) v = a; else if (f === 2) v = b; else if (f === 3) v = (a + b) >> 1;
      else if (f === 4) { const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c); v = pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      line[x] = (line[x] + v) & 255;
    }
    for (let x = 0; x < width; ++x) {
      out[(y * width + x) * 4] = line[x * bpp]; out[(y * width + x) * 4 + 1] = line[x * bpp + 1];
      out[(y * width + x) * 4 + 2] = line[x * bpp + 2]; out[(y * width + x) * 4 + 3] = bpp === 4 ? line[x * bpp + 3] : 255;
    }
    prev = line;
  }
  return { width, height, pixels: out };
}

// How much of a picture is drawn: the share of pixels that are not black
// and the number of distinct colours (of 4096 buckets).
function pictureFacts(png) {
  const { width, height, pixels } = decodePng(png);
  let lit = 0;
  const colours = new Set();
  for (let i = 0; i < width * height * 4; i += 4) {
    if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 30) lit++;
    colours.add((pixels[i] >> 4) << 8 | (pixels[i + 1] >> 4) << 4 | pixels[i + 2] >> 4);
  }
  return { width, height, lit: lit / (width * height), colours: colours.size };
}

function serve() {
  return new Promise((resolve, reject) => {
    const server = spawn(process.execPath, [path.join(__dirname, '../../app/web/serve.js'), '--root', opts.build, '--port', '0', '--print-port'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    server.stdout.once('data', (d) => resolve({ server, port: Number(String(d).trim()) }));
    server.once('exit', (code) => reject(new Error('the page server ended: ' + code)));
  });
}

const kScript = [
  'map',
  'wait-file /map-seen', // the test has looked at the map
  'press 1',          // level 1 on the map
  'press 7715/1030',  // the level popup's Play
  'wait-file /finger-done',
  'play',
  '',
].join('\n');

async function state(page) {
  return JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._nocturna_state())));
}

async function waitFor(page, what, test, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const s = await state(page).catch(() => null);
    if (s && test(s)) return s;
    if (Date.now() > end) throw new Error(`waited ${seconds} s in vain for ${what}; last state ${JSON.stringify(s)}`);
    await page.waitForTimeout(50);
  }
}

// One recorded session (tests/data/golden) replayed by the simulator's
// `play` in the page prints what it prints on the desktop.
async function goldenSession(context, base) {
  const golden = path.join(__dirname, '../data/golden');
  const name = 'level-3.steps';
  const steps = fs.readFileSync(path.join(golden, name), 'utf8');
  const want = fs.readFileSync(path.join(golden, name + '.out'), 'utf8');
  const replay = /# replay: nocturna-sim play (.*)/.exec(steps)[1].split(' --swaps')[0].split(' ');
  const args = ['--levels', '/res/levels.txt', ...replay, '--events', '--swaps', '/steps.txt'];
  const page = await context.newPage();
  const out = [];
  let ended = null;
  page.on('console', (m) => {
    const t = m.text();
    const end = /^nocturna-sim-ended (\d+)/.exec(t);
    if (end) ended = Number(end[1]);
    else if (m.type() === 'log') out.push(t);
    else console.log('golden page: ' + t);
  });
  await page.route('**/golden-steps.txt', (route) => route.fulfill({ body: steps, contentType: 'text/plain' }));
  await page.goto(base + 'golden.html?steps=golden-steps.txt&args=' + encodeURIComponent(JSON.stringify(args)));
  for (let i = 0; i < 1200 && ended === null; ++i) await page.waitForTimeout(50);
  await page.close();
  const got = out.join('\n') + '\n';
  let at = 0;
  while (at < want.length && want[at] === got[at]) ++at;
  check(ended === 0 && got === want,
    `the recorded session ${name} replays in the browser as on the desktop` +
    (got === want ? '' : ` (ended ${ended}; differs at character ${at}: ${JSON.stringify(got.slice(at, at + 60))})`));
}

// Online: the page against our development service (nocturna-server on
// loopback, answering the page's origin): the configuration document turns
// the web service on, the token and the device report go through the
// browser's fetch, and nothing is left queued as failed.
async function online(context, base) {
  const dir = fs.mkdtempSync(path.join(require('os').tmpdir(), 'nocturna-web-online-'));
  const config = path.join(dir, 'config.json');
  const service = spawn(opts.server, ['--port', '0', '--db', path.join(dir, 'server.sqlite'), '--config', config,
    '--allow-origin', base.replace(/\/$/, '')], { stdio: ['ignore', 'pipe', 'pipe'] });
  const requests = [];
  service.stderr.on('data', (d) => requests.push(...String(d).split('\n').filter(Boolean)));
  try {
    const sport = await new Promise((resolve, reject) => {
      service.stdout.once('data', (d) => resolve(Number(String(d).trim())));
      service.once('exit', (code) => reject(new Error('nocturna-server ended: ' + code)));
    });
    fs.writeFileSync(config, JSON.stringify({ iwso: true, sa: `http://127.0.0.1:${sport}` }));
    const page = await context.newPage();
    const log = [];
    page.on('console', (m) => log.push(m.text()));
    await page.route('**/test-online.txt', (route) => route.fulfill({ body: 'map\nonline-idle\n', contentType: 'text/plain' }));
    await page.goto(base + `?config=http://127.0.0.1:${sport}&script=test-online.txt`);
    for (let i = 0; i < 1200 && !log.some((t) => t.includes('done: online-idle')); ++i) await page.waitForTimeout(50);
    const s = await state(page);
    await page.close();
    check(log.some((t) => t.includes('done: online-idle')), 'the page goes online and its calls end');
    check(requests.some((r) => /GET \/Nocturna\/Android\/161\/data\.json 200/.test(r)), 'the configuration comes from the service');
    check(requests.some((r) => /\/oauth\/token.* 200/.test(r)), 'the page gets a token through fetch');
    check(requests.some((r) => /POST \/statistics\/devices 200/.test(r)), 'the device report reaches the service');
    check(s.webServiceOn === true && s.failedCalls === 0, `the web service is on and no call is queued as failed (${JSON.stringify(s)})`);
  } finally {
    service.kill();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

async function main() {
  const { server, port } = await serve();
  const base = `http://127.0.0.1:${port}/`;
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--headless=new'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  let browser;
  try {
    browser = await chromium.launch({ executablePath: process.env.NOCTURNA_CHROMIUM || '/usr/bin/chromium', headless: true, args, timeout: 60000 });
  } catch (e) {
    server.kill();
    console.error('FAIL the browser did not start: ' + e.message);
    process.exit(1);
  }
  const figures = {};
  try {
    const context = await browser.newContext({ viewport: { width: 720, height: 1280 }, hasTouch: true, isMobile: true, deviceScaleFactor: 1 });
    if (opts.server) {
      await online(context, base);
      await context.close();
      return;
    }
    await goldenSession(context, base);
    const page = await context.newPage();
    const log = [];
    page.on('console', (m) => {
      const t = m.text();
      log.push(t);
      if (/^nocturna-(script|timing|ended)|^nocturna: /.test(t)) console.log('page: ' + t);
      const timing = /^nocturna-timing (\S+) ([0-9.]+)/.exec(t);
      if (timing) figures[timing[1]] = Number(timing[2]);
    });
    page.on('pageerror', (e) => { log.push('pageerror ' + e.message); console.log('page error: ' + e.message); });
    await page.route('**/test-level1.txt', (route) => route.fulfill({ body: kScript, contentType: 'text/plain' }));

    await page.goto(base + '?seed=5&script=test-level1.txt');
    await page.waitForFunction(() => window.Module && Module.nocturnaMapShown === true, null, { timeout: 60000 });
    await page.waitForTimeout(300);
    const mapShot = await page.screenshot();
    if (opts.shots) fs.writeFileSync(path.join(opts.shots, 'browser-map.png'), mapShot);
    const map = pictureFacts(mapShot);
    check(map.width === 720 && map.height === 1280, `the canvas fills the 720x1280 window (${map.width}x${map.height})`);
    check(map.lit > 0.9 && map.colours > 500, `the map is drawn (${Math.round(map.lit * 100)} % lit, ${map.colours} colours)`);
    await page.evaluate(() => Module.FS.writeFile('/map-seen', ''));

    // The script opens level 1; its tutorial teaches a swipe.
    const taught = await waitFor(page, 'the tutorial\'s swipe in level 1', (s) => s.scene === 3 && s.swipe, 60);
    check(taught.level === 1, 'level 1 is open');
    await page.waitForTimeout(300);
    const levelShot = await page.screenshot();
    if (opts.shots) fs.writeFileSync(path.join(opts.shots, 'browser-level1.png'), levelShot);
    const level = pictureFacts(levelShot);
    check(level.lit > 0.75 && level.colours > 500, `level 1 is drawn (${Math.round(level.lit * 100)} % lit, ${level.colours} colours)`);

    // A finger plays the taught swipe: touch events on the canvas.
    const cdp = await context.newCDPSession(page);
    const [fx, fy] = taught.swipe.from, [tx, ty] = taught.swipe.to;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: fx, y: fy }] });
    for (let i = 1; i <= 8; ++i) {
      await page.waitForTimeout(16);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: fx + (tx - fx) * i / 8, y: fy + (ty - fy) * i / 8 }] });
    }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    const moved = await waitFor(page, 'the swipe to be played', (s) => s.movesLeft < taught.movesLeft, 20);
    check(moved.movesLeft === taught.movesLeft - 1, `the finger's swipe is a move (${taught.movesLeft} -> ${moved.movesLeft} moves left)`);

    // The script player wins the rest of the level.
    await page.evaluate(() => Module.FS.writeFile('/finger-done', ''));
    await page.waitForTimeout(3000);
    const playing = await state(page);
    figures['level1-fps'] = playing.fps;
    figures['level1-work-ms'] = playing.workMs;
    const won = await waitFor(page, 'level 1 won', (s) => s.won, 180);
    check(won.open[1] === true, 'winning level 1 opens level 2');
    // The save reaches the browser's storage, then the page is reloaded.
    // (The game writes when the level ends; the page copies the file to
    // IndexedDB in the same frame and says so.)
    const wonAt = log.length;
    await waitFor(page, 'the saved game stored', () => log.slice(wonAt).includes('nocturna-saved'), 10).catch(() => {});
    await page.evaluate(() => history.replaceState(null, '', '/'));
    await page.reload();
    await page.waitForFunction(() => window.Module && Module.nocturnaMapShown === true, null, { timeout: 60000 });
    const again = await state(page);
    check(again.open[0] && again.open[1] && !again.open[2], `after a reload levels 1 and 2 are open, 3 is not (${JSON.stringify(again.open)})`);
    // The canvas follows the window, and the browser's back button and
    // Escape are the back key: on the bare map it offers to quit, and
    // then closes that offer again.
    await page.setViewportSize({ width: 600, height: 900 });
    const resized = await waitFor(page, 'the frame to follow the window', (s) => s.frame[0] === 600 && s.frame[1] === 900, 10)
      .catch(() => null);
    check(resized !== null, 'the canvas follows a resized window (600x900)');
    await page.setViewportSize({ width: 720, height: 1280 });
    await waitFor(page, 'the frame back at 720x1280', (s) => s.frame[0] === 720 && s.frame[1] === 1280, 10).catch(() => {});
    await page.waitForTimeout(1500);
    await page.goBack();
    const asked = await waitFor(page, 'the quit popup', (s) => s.quitOpen, 10).catch(() => null);
    check(asked !== null, 'the browser\'s back button is the back key (the map offers to quit)');
    await page.waitForTimeout(1000);
    await page.keyboard.press('Escape');
    const closed = await waitFor(page, 'the quit popup closed', (s) => !s.quitOpen, 10).catch(() => null);
    check(closed !== null, 'Escape is the back key (it closes the quit popup)');
    const mapNow = await state(page);
    figures['map-fps'] = mapNow.fps;
    figures['map-work-ms'] = mapNow.workMs;
    figures['heap-bytes'] = mapNow.heapBytes;

    // A second tab on the same profile plays, saves nothing and says so.
    const second = await context.newPage();
    const secondLog = [];
    second.on('console', (m) => secondLog.push(m.text()));
    await second.route('**/test-second.txt', (route) => route.fulfill({ body: 'map\nwait 7726\n', contentType: 'text/plain' }));
    await second.goto(base + '?script=test-second.txt');
    await second.waitForFunction(() => window.Module && Module.nocturnaMapShown === true, null, { timeout: 60000 });
    const told = await (async () => {
      for (let i = 0; i < 100; ++i) {
        if (secondLog.some((t) => t.includes('line 2 done: wait 7726'))) return true;
        await second.waitForTimeout(50);
      }
      return false;
    })();
    check(told && secondLog.some((t) => t.includes('progress will not be saved')), 'a second tab says it cannot save');
    check(!secondLog.includes('nocturna-saved'), 'the second tab leaves the browser\'s storage alone');
    await second.close();
    check(!log.some((t) => t.startsWith('pageerror')), 'no error in the page');
    await context.close();
  } catch (e) {
    check(false, e.message);
  } finally {
    await browser.close();
    server.kill();
  }
  // What a phone downloads: the page, the program and the pictures of its
  // class (iphone4; a 720-pixel window takes ipad).
  for (const cls of ['iphone4', 'ipad']) {
    let raw = 0, gz = 0;
    for (const f of ['index.html', 'nocturna.js', 'nocturna.wasm', 'res-common.js', 'res-common.data', `res-${cls}.js`, `res-${cls}.data`]) {
      const b = fs.readFileSync(path.join(opts.build, f));
      raw += b.length;
      gz += zlib.gzipSync(b).length;
    }
    figures[`download-${cls}-bytes`] = raw;
    figures[`download-${cls}-gzip-bytes`] = gz;
  }
  console.log('figures: ' + JSON.stringify(figures));
  if (opts.figures) fs.writeFileSync(opts.figures, JSON.stringify(figures, null, 2) + '\n');
  process.exit(failures ? 1 : 0);
}

main();
