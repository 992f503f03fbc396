// The exchange's official Node.js client following the trade stream as its
// README shows: one trade subscription, a callback per update, nothing shown.
// run.py points it at its loopback server through TW_E2E_ENDPOINT (the
// WebSocket address) and TW_E2E_HTTP (the REST address the client asks for
// the stream list at start).
const BitMEXClient = require('bitmex-realtime-api');

const client = new BitMEXClient({
  endpoint: process.env.TW_E2E_ENDPOINT,
  httpEndpoint: process.env.TW_E2E_HTTP,
});
let updates = 0;
client.on('error', (e) => console.error('client error:', e));
client.addStream('XBTUSD', 'trade', () => { updates += 1; });
process.on('SIGTERM', () => {
  console.log(`updates ${updates}`);
  process.exit(0);
});
