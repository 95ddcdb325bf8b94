// Serves the browser build on the loopback interface:
//   node serve.js --root DIR [--port N] [--print-port]
// Port 0 takes a free one; --print-port prints the port on the first line
// of stdout once it listens (for scripts and tests).
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.txt': 'text/plain; charset=utf-8',
  '.png': 'image/png',
  '.json': 'application/json',
};

let root = null, port = 8060, printPort = false;
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; ++i) {
  if (argv[i] === '--root' && i + 1 < argv.length) root = path.resolve(argv[++i]);
  else if (argv[i] === '--port' && i + 1 < argv.length) port = Number(argv[++i]);
  else if (argv[i] === '--print-port') printPort = true;
  else { console.error(`serve.js: unknown argument '${argv[i]}'`); process.exit(2); }
}
if (!root || !Number.isInteger(port) || port < 0 || port > 65535) {
  console.error('usage: serve.js --root DIR [--port N] [--print-port]');
  process.exit(2);
}

const server = http.createServer((req, res) => {
  let name;
  try {
    name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
  } catch (e) {
    res.writeHead(400); res.end('bad address\n'); return;
  }
  if (name.endsWith('/')) name += 'index.html';
  const file = path.join(root, path.normalize(name));
  if (file !== root && !file.startsWith(root + path.sep)) { res.writeHead(403); res.end('outside the build\n'); return; }
  fs.stat(file, (err, st) => {
    if (err || !st.isFile()) { res.writeHead(404, { 'Content-Type': 'text/plain' }); res.end('not found\n'); return; }
    res.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Content-Length': st.size,
      'Cache-Control': 'no-cache',
    });
    if (req.method === 'HEAD') { res.end(); return; }
    fs.createReadStream(file).pipe(res);
  });
});
server.on('error', (e) => { console.error(`serve.js: ${e.message}`); process.exit(1); });
server.listen(port, '127.0.0.1', () => {
  const p = server.address().port;
  if (printPort) console.log(String(p));
  else console.log(`Nocturna in the browser: http://127.0.0.1:${p}/`);
});
for (const s of ['SIGINT', 'SIGTERM']) process.on(s, () => server.close(() => process.exit(0)));
