// The page in headless Chromium (SwiftShader's WebGL2) at a phone's size with touch, driven
// through the DevTools protocol. Two modes:
//
//   node tests/web/browser.js test SITE_DIR OUT_DIR      taps through the start of level 1,
//        throws, checks the screenshots' pixels, reloads and checks the stored Level and Money,
//        walks in a hub, opens the 10,000-piece level
//   node tests/web/browser.js measure SITE_DIR OUT_DIR   first frame (fresh and from the page
//        cache) and frames a second, with the CPU time a frame takes in the page and in the
//        GPU process (SwiftShader), of every shipped scene, or of the scenes or queries given
//        after ("1 4 build=/bench/levels/with-launch.json", the 10,000-piece level)
//
// Exit code 0 passes, 1 fails (each failure one line saying what was expected and seen); the
// page's console is left in OUT_DIR/console.txt (with the game's trace if SAWFIELD_WEB_TRACE=1).
"use strict";
const { spawn } = require("child_process");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const WebSocket = require(fs.existsSync("/usr/share/nodejs/ws") ? "/usr/share/nodejs/ws" : "ws");

const [mode, siteDir, outDir, ...extra] = process.argv.slice(2);
if (!["test", "measure"].includes(mode) || !siteDir || !outDir) {
  console.error("usage: node tests/web/browser.js test|measure SITE_DIR OUT_DIR");
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });
const phone = { width: 390, height: 844, deviceScaleFactor: 2, mobile: true };
const failures = [];
const check = (ok, what) => {
  if (!ok) failures.push(what);
  console.log((ok ? "ok    " : "FAIL  ") + what);
  return ok;
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// --- a static server for the site ------------------------------------------------------
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                ".data": "application/octet-stream" };
function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = path.join(path.resolve(dir), name === "/" ? "index.html" : name);
    if (!file.startsWith(path.resolve(dir)) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      return res.end();
    }
    // Cacheable, as a real host serves it: a reload may take the files from the page cache.
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream",
                         "Cache-Control": "max-age=3600" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// --- Chromium and its DevTools protocol --------------------------------------------------
function chromiumBinary() {
  for (const b of ["/usr/bin/chromium", "/usr/bin/chromium-browser"]) if (fs.existsSync(b)) return b;
  throw new Error("no chromium: install Debian's chromium (scripts/web-deps.sh does)");
}

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "sawfield-chromium-"));
  const args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--ignore-gpu-blocklist", "--remote-debugging-port=0", "--user-data-dir=" + profile,
                "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-default-apps",
                "--disable-extensions", "--disable-features=Translate,MediaRouter,OptimizationHints",
                "--metrics-recording-only", "--disable-background-timer-throttling",
                "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows",
                "about:blank"];
  if (process.getuid && process.getuid() === 0) args.unshift("--no-sandbox"); // root has no sandbox
  const proc = spawn(chromiumBinary(), args, { stdio: ["ignore", "ignore", "pipe"] });
  let said = "";
  const endpoint = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("chromium did not start in 30 s:\n" + said)), 30000);
    proc.stderr.on("data", (d) => {
      said += d;
      const m = said.match(/DevTools listening on (ws:\/\/\S+)/);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    proc.on("exit", (code) => reject(new Error("chromium exited (" + code + ") before it listened:\n" + said)));
  });
  const ws = new WebSocket(endpoint, { perMessageDeflate: false });
  await new Promise((resolve, reject) => {
    ws.once("open", resolve);
    ws.once("error", reject);
  });
  let next = 1;
  const waiting = new Map();
  const listeners = [];
  ws.on("message", (data) => {
    const msg = JSON.parse(data);
    if (msg.id && waiting.has(msg.id)) {
      const { resolve, reject, method } = waiting.get(msg.id);
      waiting.delete(msg.id);
      if (msg.error) reject(new Error(method + ": " + msg.error.message));
      else resolve(msg.result);
    } else if (msg.method) {
      for (const l of listeners) l(msg);
    }
  });
  const send = (method, params = {}, sessionId) =>
    new Promise((resolve, reject) => {
      const id = next++;
      waiting.set(id, { resolve, reject, method });
      ws.send(JSON.stringify({ id, method, params, sessionId }));
    });
  const close = async () => {
    ws.close();
    const gone = new Promise((resolve) => proc.once("exit", resolve));
    proc.kill("SIGTERM");
    await Promise.race([gone, sleep(5000)]);
    try {
      fs.rmSync(profile, { recursive: true, force: true });
    } catch (e) {} // a profile Chromium still writes to is only litter in the temporary folder
  };
  return { send, listeners, close, pid: proc.pid };
}

// CPU seconds Chromium's processes have used so far, by kind ("gpu-process", "renderer", the
// browser's own as "browser"): the drawing's cost, whatever else the machine runs meanwhile.
function cpuSeconds(browserPid) {
  const tick = 100; // USER_HZ on Linux
  const stat = (pid) => {
    try {
      const f = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
      const fields = f.slice(f.lastIndexOf(")") + 2).split(" ");
      return { ppid: +fields[1], cpu: (+fields[11] + +fields[12]) / tick };
    } catch (e) {
      return null; // gone meanwhile
    }
  };
  const all = new Map();
  for (const name of fs.readdirSync("/proc")) if (/^\d+$/.test(name)) all.set(+name, stat(name));
  const ours = new Set([browserPid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, s] of all) if (s && !ours.has(pid) && ours.has(s.ppid)) ours.add(pid), (grew = true);
  }
  const byKind = {};
  for (const pid of ours) {
    const s = all.get(pid);
    if (!s) continue;
    let kind = "browser";
    try {
      const m = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8").match(/--type=([a-z-]+)/);
      if (m) kind = m[1];
    } catch (e) {}
    byKind[kind] = (byKind[kind] || 0) + s.cpu;
  }
  return byKind;
}

async function openPage(browser) {
  const { targetId } = await browser.send("Target.createTarget", { url: "about:blank" });
  const { sessionId } = await browser.send("Target.attachToTarget", { targetId, flatten: true });
  const send = (method, params) => browser.send(method, params, sessionId);
  const console_ = [];
  browser.listeners.push((msg) => {
    if (msg.sessionId !== sessionId) return;
    if (msg.method === "Runtime.consoleAPICalled")
      console_.push(msg.params.args.map((a) => a.value ?? a.description ?? "").join(" "));
    if (msg.method === "Runtime.exceptionThrown") console_.push("exception: " + msg.params.exceptionDetails.text);
  });
  await send("Runtime.enable");
  await send("Page.enable");
  await send("Emulation.setDeviceMetricsOverride", phone);
  await send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
  const evaluate = async (expression) => {
    const r = await send("Runtime.evaluate", { expression, returnByValue: true });
    if (r.exceptionDetails) throw new Error(expression + ": " + r.exceptionDetails.text);
    return r.result.value;
  };
  // Waits until `expression` is true in the page; the page's console is in the error.
  const until = async (expression, seconds, what) => {
    const end = Date.now() + seconds * 1000;
    while (Date.now() < end) {
      if (await evaluate(expression).catch(() => false)) return true;
      await sleep(100);
    }
    const shown = await evaluate("location.href + ': ' + document.getElementById('status').textContent").catch((e) => e.message);
    throw new Error(what + " within " + seconds + " s; the page shows \"" + shown + "\" and said:\n  " +
                    console_.slice(-20).join("\n  "));
  };
  const game = () => evaluate("Module.game ? JSON.stringify(Module.game) : null").then((s) => (s ? JSON.parse(s) : null));
  const tap = async (x, y, holdMs = 80) => {
    await send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y }] });
    await sleep(holdMs);
    await send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  };
  const screenshot = async (name) => {
    const { data } = await send("Page.captureScreenshot", { format: "png" });
    const png = Buffer.from(data, "base64");
    fs.writeFileSync(path.join(outDir, name), png);
    return decodePng(png);
  };
  return { send, evaluate, until, game, tap, screenshot, console: console_ };
}

// --- PNG pixels (8-bit RGB or RGBA, not interlaced: what Chromium writes) ----------------
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), type = buf.toString("ascii", pos + 4, pos + 8);
    const body = buf.subarray(pos + 8, pos + 8 + len);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error("PNG: only 8-bit, non-interlaced pictures");
      channels = { 2: 3, 6: 4 }[body[9]];
      if (!channels) throw new Error("PNG: colour type " + body[9] + " is not RGB or RGBA");
    } else if (type === "IDAT") idat.push(body);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, out = Buffer.alloc(width * height * 3);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)], line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][f];
      line[i] = (line[i] + pred) & 255;
    }
    for (let x = 0; x < width; ++x) line.copy(out, (y * width + x) * 3, x * channels, x * channels + 3);
    prev = line;
  }
  return { width, height, at: (x, y) => [...out.subarray((y * width + x) * 3, (y * width + x) * 3 + 3)] };
}

const distance = (p, q) => Math.hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]) / 255;
const kSlate = [0.13 * 255, 0.15 * 255, 0.21 * 255]; // the renderer's background

// How much of a region differs from a colour, and how many distinct colours it holds.
function survey(picture, x0, y0, x1, y1, colour) {
  let away = 0, total = 0;
  const colours = new Set();
  for (let y = y0; y < y1; y += 4)
    for (let x = x0; x < x1; x += 4) {
      const p = picture.at(x, y);
      ++total;
      if (distance(p, colour) > 0.15) ++away;
      colours.add(p.map((v) => v >> 4).join(","));
    }
  return { away: away / total, colours: colours.size };
}

function changed(a, b) {
  let n = 0, total = 0;
  for (let y = 0; y < a.height; y += 8)
    for (let x = 0; x < a.width; x += 8, ++total) if (distance(a.at(x, y), b.at(x, y)) > 0.1) ++n;
  return n / total;
}

// --- the test ----------------------------------------------------------------------------
// The game's 1080x1920 screen pixels (origin bottom left) at the page's CSS pixels: the picture
// is fitted into the phone's screen, centred (the scene is drawn beyond it, the overlay and input not).
const kScreen = [1080, 1920];
function toPage([x, y]) {
  const scale = Math.min(phone.width / kScreen[0], phone.height / kScreen[1]);
  const left = (phone.width - kScreen[0] * scale) / 2, top = (phone.height - kScreen[1] * scale) / 2;
  return [left + x * scale, top + (kScreen[1] - y) * scale];
}

async function test(browser, base) {
  const url = base + (process.env.SAWFIELD_WEB_TRACE ? "?trace" : "");
  const page = await openPage(browser);
  const nav = await page.send("Page.navigate", { url });
  if (nav.errorText) throw new Error(url + ": " + nav.errorText);
  await page.until("Module.game && Module.game.frames > 30", 60, "the page did not draw 30 frames");
  const first = await page.game();
  check(first.width === phone.width * phone.deviceScaleFactor && first.height === phone.height * phone.deviceScaleFactor,
        `the canvas is the phone's ${phone.width * 2}x${phone.height * 2} pixels (is ${first.width}x${first.height})`);
  // The launch scene hands over to the first level.
  await page.until("Module.game.scene >= 1", 20, "the launch scene did not open a level");
  await sleep(1000);
  const level = await page.screenshot("level-start.png");
  check(level.width === phone.width * 2 && level.height === phone.height * 2,
        `the screenshot is ${phone.width * 2}x${phone.height * 2} (is ${level.width}x${level.height})`);
  // The game's 9:16 screen in a taller phone: the scene is drawn above and below it too, to
  // the screen's edges, with no black bars.
  for (const [name, y0] of [["top", 0], ["bottom", level.height - 20]]) {
    const edge = survey(level, 0, y0, level.width, y0 + 20, [0, 0, 0]);
    check(edge.away > 0.95, `the scene reaches the screen's ${name} edge (${Math.round(edge.away * 100)}% of it is not black)`);
  }
  const mid = survey(level, 0, level.height * 0.3, level.width, level.height * 0.7, kSlate);
  check(mid.away > 0.1 && mid.colours >= 4,
        `the level's pieces are drawn on the background (${Math.round(mid.away * 100)}% not background, ${mid.colours} colours)`);
  const before = await page.game();
  // Tap to start, then throw a saw every four seconds of game time (one is in the air until
  // then) where the first level's golden input throws: the lower half of the heart, whose cut
  // pieces fall to the grinder.
  await page.tap(phone.width / 2, phone.height * 0.6);
  const started = (await page.game()).time;
  const throws = [[540, 700], [400, 760], [700, 760], [540, 640]];
  for (let i = 0; i < throws.length; ++i) {
    await page.until(`Module.game.time > ${started + 0.5 + 4 * i}`, 60, "the game did not run on");
    await page.tap(...toPage(throws[i]));
  }
  // The cut pieces fall into the grinder, which pays.
  const paid = await page.until(`Module.game.money > ${before.money}`, 60, "no money").catch(() => false);
  const played = await page.screenshot("level-played.png");
  const after = await page.game();
  check(changed(level, played) > 0.02, `the picture changed after the taps (${(changed(level, played) * 100).toFixed(1)}% of it)`);
  check(paid, `the throws earned money (${before.money} before, ${after.money} after, ${after.time.toFixed(1)} s into the game)`);
  // The cues of the throws went to Web Audio, which the first tap let start. Headless
  // Chromium has no sound card, but its context runs and plays into nothing.
  const audio = () => page.evaluate(`JSON.stringify(Module.sawfieldAudio && {state: Module.sawfieldAudio.context.state,
      played: Module.sawfieldAudio.played, started: Module.sawfieldAudio.started, muted: Module.sawfieldAudio.muted})`)
    .then((s) => (s ? JSON.parse(s) : null));
  const heard = await audio();
  check(heard && heard.state === "running" && heard.started > 0 && (heard.played.throw || 0) >= throws.length,
        `the throws were played through Web Audio (${JSON.stringify(heard)})`);
  // The speaker at the middle of the top edge mutes; the page remembers it.
  await page.tap(phone.width / 2, 19);
  check((await audio()).muted === true, "a tap on the speaker mutes the sound");
  // Saved at most two seconds after the commit that wrote; wait for it, then come back.
  await sleep(3000);
  const kept = await page.game();
  await page.send("Page.reload", {});
  await sleep(500);
  await page.until("Module.game && Module.game.frames > 10", 60, "the reloaded page did not draw");
  const again = await page.game();
  check(again.level === kept.level && Math.abs(again.money - kept.money) < 0.01,
        `a reload keeps Level and Money (${kept.level}, ${kept.money} before; ${again.level}, ${again.money} after)`);
  check((await audio()).muted === true, "a reload keeps the sound muted");
  await page.tap(phone.width / 2, 19);
  check((await audio()).muted === false, "another tap on the speaker unmutes it");
  // A hub with a finger dragged up the screen: the joystick walks the player forward onto
  // the money lying before it (what the hub's golden input does first).
  const seen = page.console.length;
  await page.send("Page.navigate", { url: base + "?fresh&scene=4&trace" });
  await page.until("Module.game && Module.game.scene === 4 && Module.game.frames > 10", 60, "the hub did not draw");
  await page.tap(phone.width / 2, phone.height * 0.6);
  const hubStart = (await page.game()).time;
  const [x, y] = toPage([540, 700]);
  await page.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y }] });
  for (let i = 1; i <= 5; ++i) {
    await sleep(50);
    await page.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [{ x, y: y - 12 * i }] });
  }
  await page.until(`Module.game.time > ${hubStart + 3}`, 60, "the hub did not run on");
  const walked = await page.screenshot("hub-walked.png");
  await page.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  const hub = page.console.slice(seen).join("\n");
  check(hub.includes('"parameter": "Walk", "value": true'), "dragging a finger in the hub walks the player");
  check(hub.includes('"event": "money_collected"'), "the player walked onto money and collected it");
  check(survey(walked, 0, walked.height * 0.3, walked.width, walked.height * 0.7, kSlate).colours >= 4,
        "the hub is drawn");
  // The 10,000-piece level, from its own package, behind the launch scene: it opens and plays.
  await page.send("Page.navigate", { url: base + "?fresh&build=/bench/levels/with-launch.json" });
  await page.until("Module.game && Module.game.scene === 1 && Module.game.frames > 10", 90,
                   "the 10,000-piece level did not draw");
  const fieldStart = await page.game();
  await page.tap(phone.width / 2, phone.height * 0.6);
  await page.until(`Module.game.time > ${fieldStart.time + 1}`, 60, "the 10,000-piece level did not run on");
  const field = await page.screenshot("field-10000.png");
  const pieces = survey(field, 0, field.height * 0.3, field.width, field.height * 0.7, kSlate);
  check(pieces.away > 0.3 && pieces.colours >= 4,
        `the 10,000-piece level's pieces are drawn (${Math.round(pieces.away * 100)}% not background, ${pieces.colours} colours)`);
  fs.writeFileSync(path.join(outDir, "console.txt"), page.console.join("\n") + "\n");
  const errors = page.console.filter((l) => /error|exception|abort/i.test(l));
  check(errors.length === 0, "the page logged no error" + (errors.length ? ": " + errors.join(" | ") : ""));
}

// --- measurements ------------------------------------------------------------------------
async function measure(browser, base, scenes) {
  const page = await openPage(browser);
  // The time the page's own frame (the game and its GL calls) takes in each animation frame:
  // what is left of a frame's 16.7 ms goes to drawing (SwiftShader, in the GPU process) and
  // the compositor.
  await page.send("Page.addScriptToEvaluateOnNewDocument", { source: `
    window.sawfieldWork = { ms: 0, frames: 0 };
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (f) => request((t) => {
      const begun = performance.now();
      f(t);
      window.sawfieldWork.ms += performance.now() - begun;
      ++window.sawfieldWork.frames;
    });` });
  const firstFrame = async (url) => {
    await page.send("Page.navigate", { url });
    await page.until("Module.firstFrameAt > 0", 60, "no first frame");
    return page.evaluate("Module.firstFrameAt");
  };
  const cold = await firstFrame(base + "?fresh");
  const warm = await firstFrame(base + "?fresh&again");
  console.log(`first frame: ${Math.round(cold)} ms on the first visit, ${Math.round(warm)} ms from the page cache`);
  for (const scene of scenes) {
    // A scene's build index, or a query of its own ("build=/content/frame-demo/build.json").
    const query = String(scene).includes("=") ? scene : "scene=" + scene;
    await page.send("Page.navigate", { url: `${base}?fresh&autoplay=1&${query}` });
    await page.until("Module.game && Module.game.frames > 0", 60, "scene " + scene + " did not draw");
    await sleep(1500);
    const work = () => page.evaluate("JSON.stringify(window.sawfieldWork)").then(JSON.parse);
    const a = await page.game(), wa = await work(), ca = cpuSeconds(browser.pid), t0 = Date.now();
    await sleep(4000);
    const b = await page.game(), wb = await work(), cb = cpuSeconds(browser.pid), t1 = Date.now();
    const frames = Math.max(1, b.frames - a.frames);
    const cpu = (kind) => (((cb[kind] || 0) - (ca[kind] || 0)) * 1000 / frames).toFixed(1);
    console.log(`scene ${scene}: ${((b.frames - a.frames) / ((t1 - t0) / 1000)).toFixed(1)} frames a second; ` +
                `a frame: ${((wb.ms - wa.ms) / frames).toFixed(1)} ms in the page's frame, CPU ms ` +
                `${cpu("gpu-process")} drawing (GPU process), ${cpu("renderer")} page, ${cpu("browser")} browser`);
  }
}

(async () => {
  const server = await serve(siteDir);
  const base = `http://127.0.0.1:${server.address().port}/index.html`;
  // SAWFIELD_WEB_TRACE=1: the game's trace on the console, shown with a failure.
  let browser;
  const watchdog = setTimeout(() => {
    console.error("browser test: no end after 10 minutes");
    process.exit(1);
  }, 600000);
  try {
    browser = await launch();
    if (mode === "test") await test(browser, base);
    else {
      const shipped = path.join(__dirname, "..", "..", "content", "build.json");
      const scenes = extra.length ? extra : [...Array(JSON.parse(fs.readFileSync(shipped)).scenes.length).keys()];
      await measure(browser, base, scenes);
    }
  } catch (e) {
    failures.push(e.message);
    console.log("FAIL  " + e.message);
  } finally {
    clearTimeout(watchdog);
    if (browser) await browser.close();
    server.close();
  }
  if (failures.length) {
    console.log(`browser test: ${failures.length} failed; screenshots in ${outDir}`);
    process.exit(1);
  }
  console.log("browser test: passed");
})();
