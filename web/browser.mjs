// Drives headless Chromium over its DevTools pipe, with nothing but Node: opens a page,
// evaluates expressions in it and takes screenshots.
//   node web/browser.mjs URL [--eval EXPR]... [--screenshot FILE] [--wait-for EXPR]
// Each --eval prints its JSON result on a line of its own; promises are awaited. --wait-for
// evaluates EXPR every 50 ms until it is true (at most 20 s).
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';

const [url, ...rest] = process.argv.slice(2);
const steps = [];
for (let i = 0; i < rest.length; i += 2) steps.push([rest[i], rest[i + 1]]);

const chromium = spawn(process.env.CHROMIUM || 'chromium',
                       ['--headless=new', '--no-sandbox', '--disable-gpu', '--remote-debugging-pipe',
                        '--window-size=1000,700', 'about:blank'],
                       { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] });
const toBrowser = chromium.stdio[3];
const fromBrowser = chromium.stdio[4];

let nextId = 1;
const pending = new Map();
let buffered = '';
fromBrowser.on('data', (chunk) => {
  buffered += chunk.toString('utf8');
  let end;
  while ((end = buffered.indexOf('\0')) >= 0) {
    const message = JSON.parse(buffered.slice(0, end));
    buffered = buffered.slice(end + 1);
    const waiter = pending.get(message.id);
    if (waiter === undefined) continue;
    pending.delete(message.id);
    if (message.error) waiter.reject(new Error(JSON.stringify(message.error)));
    else waiter.resolve(message.result);
  }
});
function send(method, params = {}, sessionId = undefined) {
  const id = nextId++;
  toBrowser.write(JSON.stringify({ id, method, params, sessionId }) + '\0');
  return new Promise((resolve, reject) => pending.set(id, { resolve, reject }));
}

async function main() {
  const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
  const page = (method, params) => send(method, params, sessionId);
  await page('Page.enable');
  await page('Page.navigate', { url });
  const evaluate = async (expression) => {
    const { result, exceptionDetails } = await page('Runtime.evaluate',
                                                    { expression, awaitPromise: true,
                                                      returnByValue: true });
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.text}`);
    return result.value;
  };
  for (const [step, argument] of steps) {
    if (step === '--eval') {
      console.log(JSON.stringify(await evaluate(argument)));
    } else if (step === '--wait-for') {
      const until = Date.now() + 20000;
      while (!(await evaluate(argument))) {
        if (Date.now() > until) throw new Error(`timed out waiting for ${argument}`);
        await new Promise((r) => setTimeout(r, 50));
      }
    } else if (step === '--screenshot') {
      const { data } = await page('Page.captureScreenshot', { format: 'png' });
      writeFileSync(argument, Buffer.from(data, 'base64'));
    } else {
      throw new Error(`unknown step ${step}`);
    }
  }
}

main().then(
  () => { chromium.kill(); },
  (error) => {
    console.error(`browser.mjs: ${error.message}`);
    chromium.kill();
    process.exitCode = 1;
  });
