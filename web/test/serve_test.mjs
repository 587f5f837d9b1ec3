// The page server under odd requests: each gets 400, 404, 405 or 431 and the server goes on
// serving the page. Needs only node; the page is a stand-in folder made here.
//
//   node web/test/serve_test.mjs
import { connect } from 'node:net';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startServer } from '../serve.mjs';

// One raw request, as written, so that nothing tidies its target first; resolves to the status.
function ask(port, head) {
  return new Promise((resolve, reject) => {
    const socket = connect(port, '127.0.0.1');
    let reply = '';
    socket.on('data', (chunk) => (reply += chunk.toString('latin1')));
    socket.on('error', reject);
    socket.on('close', () => resolve(Number(reply.split(' ')[1]) || 0));
    socket.write(head + '\r\nHost: page\r\nConnection: close\r\n\r\n');
  });
}

const root = mkdtempSync(join(tmpdir(), 'serve-test-'));
writeFileSync(join(root, 'index.html'), '<!doctype html><title>page</title>');
writeFileSync(join(root, 'index.js'), '// program');
writeFileSync(join(root, 'secret.txt'), 'not part of the page');
const server = await startServer({ root, port: 0 });
const port = Number(new URL(server.url).port);

const cases = [
  ['GET / HTTP/1.1', 200],
  ['GET //index.html HTTP/1.1', 400],
  ['GET // HTTP/1.1', 400],
  ['GET * HTTP/1.1', 400],
  ['GET /%zz HTTP/1.1', 404],
  ['GET /%00 HTTP/1.1', 404],
  ['GET /../secret.txt HTTP/1.1', 404],
  ['GET /icons/../../secret.txt HTTP/1.1', 404],
  ['GET /%2e%2e/secret.txt HTTP/1.1', 404],
  ['GET /%2e%2e%2fsecret.txt HTTP/1.1', 404],
  ['GET /..%5csecret.txt HTTP/1.1', 404],
  ['GET /secret.txt HTTP/1.1', 404],
  ['GET /index.html?x=%zz HTTP/1.1', 200],
  ['DELETE /index.html HTTP/1.1', 405],
  ['BREW /index.html HTTP/1.1', 400],  // not a method: node's parser answers
  ['HEAD /index.js HTTP/1.1', 200],
  ['GET /index.html HTTP/1.1\r\nX-Big: ' + 'a'.repeat(100000), 431],
  ['GET /index.html HTTP/1.1', 200],
];
let failed = 0;
for (const [head, expected] of cases) {
  const status = await ask(port, head);
  const shown = JSON.stringify(head.slice(0, 60));
  if (status === expected) {
    console.log(`ok   ${status} ${shown}`);
  } else {
    console.log(`FAIL ${status}, expected ${expected}: ${shown}`);
    failed++;
  }
}
await server.close();
rmSync(root, { recursive: true, force: true });
console.log(
  failed ? `serve_test: ${failed} of ${cases.length} failed` : `serve_test: all ${cases.length} passed`,
);
process.exit(failed ? 1 : 0);
