// Headless Chromium over its DevTools pipe, and a static server on 127.0.0.1, with nothing but
// Node: for the page's tests and web/measure.
//   node web/browser.mjs DIR PAGE [--eval EXPR | --wait-for EXPR | --screenshot FILE]...
// serves DIR, opens PAGE in it and runs the steps in order. Each --eval prints its result as
// JSON on a line of its own (promises are awaited); --wait-for evaluates EXPR every 50 ms until
// it is true; --busy SECONDS prints the share of the page's main thread its tasks took
// over that time. With NB_DEBUG=1 in the environment, the page's console messages and uncaught
// exceptions go to stderr.
import { spawn } from 'node:child_process';
import { mkdtemp, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';
import { pathToFileURL } from 'node:url';

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.json': 'application/json', '.png': 'image/png' };

// Serves the files of dir on a free port of 127.0.0.1, and each path of `extra` from the file it
// names; resolves to { origin, close(), served }, served being the path of every file sent
// (a 304 for the version the browser has sends none).
export function serve(dir, extra = {}) {
  const served = [];
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    try {
      const file = extra[path] || join(dir, path === '/' ? 'index.html' : path);
      const body = await readFile(file);
      // As a static server does: the file's time, a tag of its version, and no body again for
      // the version the browser has.
      const { mtime, mtimeMs, size } = await stat(file);
      const validators = { 'Last-Modified': mtime.toUTCString(), ETag: `"${mtimeMs}-${size}"` };
      if (request.headers['if-none-match'] === validators.ETag) {
        response.writeHead(304, validators);
        response.end();
        return;
      }
      response.writeHead(200, { 'Content-Type': TYPES[extname(path)] || 'text/html', ...validators });
      response.end(body);
      served.push(path);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ origin: `http://127.0.0.1:${server.address().port}`,
                close: () => server.close(), served });
    });
  });
}

// Starts Chromium; resolves to { open(url), close(), pid }. A page has evaluate(expr), waitFor(expr,
// timeoutMs), screenshot(file), send(method, params) for any DevTools command, close(), and
// requests: every address it asked for.
export async function launch() {
  // A profile of its own: another Chromium running meanwhile is left alone.
  const profile = await mkdtemp(join(tmpdir(), 'numblitz-chromium-'));
  const chromium = spawn(process.env.CHROMIUM || 'chromium',
                         ['--headless=new', '--no-sandbox', '--disable-gpu',
                          `--user-data-dir=${profile}`, '--no-first-run',
                          '--remote-debugging-pipe', '--window-size=1000,700', 'about:blank'],
                         { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] });
  const toBrowser = chromium.stdio[3];
  const fromBrowser = chromium.stdio[4];
  const exited = new Promise((resolve) => chromium.on('exit', resolve));
  let nextId = 1;
  const pending = new Map();
  const listeners = [(m) => { if (process.env.NB_DEBUG && (m.method === 'Runtime.exceptionThrown' || m.method === 'Runtime.consoleAPICalled')) console.error(JSON.stringify(m.params).slice(0, 600)); }];
  let buffered = '';
  fromBrowser.on('data', (chunk) => {
    buffered += chunk.toString('utf8');
    let end;
    while ((end = buffered.indexOf('\0')) >= 0) {
      const message = JSON.parse(buffered.slice(0, end));
      buffered = buffered.slice(end + 1);
      if (message.id === undefined) {
        for (const listener of listeners) listener(message);
        continue;
      }
      const waiter = pending.get(message.id);
      pending.delete(message.id);
      if (message.error) waiter.reject(new Error(JSON.stringify(message.error)));
      else waiter.resolve(message.result);
    }
  });
  const send = (method, params = {}, sessionId = undefined) => {
    const id = nextId++;
    toBrowser.write(JSON.stringify({ id, method, params, sessionId }) + '\0');
    return new Promise((resolve, reject) => pending.set(id, { resolve, reject }));
  };

  async function open(url) {
    const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
    const page = {
      requests: [],
      send: (method, params) => send(method, params, sessionId),
      async evaluate(expression) {
        const { result, exceptionDetails } = await page.send(
            'Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
        if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.text}`);
        return result.value;
      },
      async waitFor(expression, timeoutMs = 20000) {
        const until = Date.now() + timeoutMs;
        while (!(await page.evaluate(expression))) {
          if (Date.now() > until) throw new Error(`timed out waiting for ${expression}`);
          await new Promise((r) => setTimeout(r, 50));
        }
      },
      close: () => send('Target.closeTarget', { targetId }),
      async screenshot(file) {
        const { data } = await page.send('Page.captureScreenshot', { format: 'png' });
        await writeFile(file, Buffer.from(data, 'base64'));
      },
    };
    listeners.push((message) => {
      if (message.sessionId === sessionId && message.method === 'Network.requestWillBeSent') {
        page.requests.push(message.params.request.url);
      }
    });
    await page.send('Network.enable');
    if (process.env.NB_DEBUG) await page.send('Runtime.enable');
    await page.send('Page.enable');
    await page.send('Page.navigate', { url });
    return page;
  }

  async function close() {
    chromium.kill();
    await exited;
    // The browser's helper processes may still be writing their last files for a moment.
    await rm(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
  return { open, close, pid: chromium.pid };
}

// The share of the page's main thread its tasks took over the next `seconds`.
async function busy(page, seconds) {
  await page.send('Performance.enable');
  const taskSeconds = async () => (await page.send('Performance.getMetrics')).metrics
                                      .find((m) => m.name === 'TaskDuration').value;
  const start = await taskSeconds();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  return (await taskSeconds() - start) / seconds;
}

async function main([dir, pagePath, ...rest]) {
  const site = await serve(dir);
  const browser = await launch();
  try {
    const page = await browser.open(`${site.origin}/${pagePath}`);
    for (let i = 0; i < rest.length; i += 2) {
      const [step, argument] = [rest[i], rest[i + 1]];
      if (step === '--eval') console.log(JSON.stringify(await page.evaluate(argument)));
      else if (step === '--wait-for') await page.waitFor(argument, 120000);
      else if (step === '--screenshot') await page.screenshot(argument);
      else if (step === '--busy') console.log(JSON.stringify(await busy(page, Number(argument))));
      else throw new Error(`unknown step ${step}`);
    }
  } finally {
    await browser.close();
    site.close();
  }
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  main(process.argv.slice(2)).catch((error) => {
    console.error(`browser.mjs: ${error.message}`);
    process.exitCode = 1;
  });
}
