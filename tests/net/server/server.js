'use strict';
// Loopback SMTP server for the SMTP client's tests and benchmark.
//
//   node server.js CONFIG.json
//
// CONFIG names the folder for received mail, the accounts, and a list of
// listeners (plain, STARTTLS or implicit TLS; AUTH mechanisms in a chosen
// order; SIZE limit; whether AUTH is required). Each listener takes a port
// the OS picks on 127.0.0.1 and is announced on standard output as
// "PORT <name> <port>"; "READY" follows when all listen. Every message is
// saved as <n>.eml (the bytes received, dots un-stuffed) and <n>.json (the
// envelope with its DSN parameters, the session facts and, unless the
// listener says otherwise, what mailparser read from it) before the final
// reply is sent, so a client that has its 250 finds both files.
// The server runs until it is sent SIGTERM.

const fs = require('fs');
const path = require('path');
const { SMTPServer } = require('smtp-server');
const { simpleParser } = require('mailparser');

const config = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));

// The package waits 100 ms after every connect before it greets, to catch
// clients that talk too soon. For the benchmark that fixed pause would
// outweigh everything the clients do, so it can be switched off there.
if (config.greetAtOnce) {
  const { SMTPConnection } = require('smtp-server/lib/smtp-connection.js');
  SMTPConnection.prototype.init = function init() {
    this._setListeners(() => this.connectionReady());
  };
}
const users = config.users || {};
let counter = 0;

// XOAUTH2: the account's entry in "users" is the access token the server
// accepts. A wrong token is refused as the large providers do it: a 334
// challenge carrying a JSON error, then 535 once the client has answered it.
function checkToken(auth, callback) {
  const expected = users[auth.username];
  if (expected !== undefined && auth.accessToken === expected) {
    return callback(null, { user: auth.username });
  }
  callback(null, {
    data: { status: '401', schemes: 'bearer', scope: 'https://mail.google.com/' },
  });
}

function checkAuth(auth, session, callback) {
  if (auth.method === 'XOAUTH2') return checkToken(auth, callback);
  const expected = users[auth.username];
  const ok =
    expected !== undefined &&
    (auth.method === 'CRAM-MD5' ? auth.validatePassword(expected) : auth.password === expected);
  if (!ok) {
    const err = new Error('Invalid username or password');
    err.responseCode = 535;
    return callback(err);
  }
  callback(null, { user: auth.username });
}

function saveMessage(listener, stream, session, callback) {
  const chunks = [];
  stream.on('data', (c) => chunks.push(c));
  stream.on('end', () => {
    if (stream.sizeExceeded) {
      const err = new Error('Message exceeds fixed maximum message size');
      err.responseCode = 552;
      return callback(err);
    }
    const raw = Buffer.concat(chunks);
    const n = ++counter;
    const base = path.join(config.outDir, String(n));
    const record = {
      listener: listener.name,
      secure: session.secure,
      servername: session.servername || null,
      user: session.user || null,
      envelope: session.envelope,
      size: raw.length,
    };
    const finish = (parsed) => {
      if (parsed) record.parsed = parsed;
      fs.writeFileSync(base + '.eml', raw);
      fs.writeFileSync(base + '.json', JSON.stringify(record));
      callback(null, 'Message queued as ' + n);
    };
    if (listener.parse === false) return finish(null);
    simpleParser(raw)
      .then((m) =>
        finish({
          subject: m.subject || '',
          from: m.from ? m.from.text : '',
          to: m.to ? m.to.text : '',
          text: m.text || '',
          attachments: (m.attachments || []).map((a) => ({
            filename: a.filename,
            contentType: a.contentType,
            size: a.size,
          })),
        })
      )
      .catch((e) => finish({ error: String(e) }));
  });
}

function makeServer(listener) {
  const options = {
    logger: false,
    banner: 'kurno test server',
    secure: !!listener.secure,
    authMethods: listener.authMethods || [],
    authOptional: listener.authOptional !== false,
    allowInsecureAuth: true,
    // Loopback has no reverse zone worth a lookup per connection.
    disableReverseLookup: true,
    hideDSN: false,
    hideENHANCEDSTATUSCODES: false,
    disabledCommands: [],
    onAuth: checkAuth,
    onData: (stream, session, cb) => saveMessage(listener, stream, session, cb),
  };
  if (listener.size) options.size = listener.size;
  if (!listener.authMethods || listener.authMethods.length === 0) {
    options.disabledCommands.push('AUTH');
  }
  if (listener.cert) {
    options.key = fs.readFileSync(listener.cert.key);
    options.cert = fs.readFileSync(listener.cert.cert);
  }
  if (!listener.secure && !listener.starttls) options.disabledCommands.push('STARTTLS');
  return new SMTPServer(options);
}

async function main() {
  fs.mkdirSync(config.outDir, { recursive: true });
  const servers = [];
  for (const listener of config.listeners) {
    const server = makeServer(listener);
    server.on('error', (e) => process.stderr.write('server error: ' + e.message + '\n'));
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    servers.push(server);
    process.stdout.write('PORT ' + listener.name + ' ' + server.server.address().port + '\n');
  }
  process.stdout.write('READY\n');
  const stop = () => {
    for (const s of servers) s.close();
    process.exit(0);
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
}

main().catch((e) => {
  process.stderr.write(String(e && e.stack ? e.stack : e) + '\n');
  process.exit(1);
});
