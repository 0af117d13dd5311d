// A Z21 command station on loopback, enough for the track power: it answers every datagram with
// its power state, as a LAN_X broadcast, and follows the orders to switch the power.
import dgram from 'node:dgram';

const LAN_X = 0x40;
const xor = (bytes) => bytes.reduce((a, b) => a ^ b, 0);

function lanX(bytes) {
  const frame = [...bytes, xor(bytes)];
  const length = frame.length + 4;
  return Buffer.from([length & 0xff, length >> 8, LAN_X & 0xff, LAN_X >> 8, ...frame]);
}

const BROADCAST = {
  on: () => lanX([0x61, 0x01]),
  off: () => lanX([0x61, 0x00]),
  'short-circuit': () => lanX([0x61, 0x08]),
};

export async function startFakeZ21({ power = 'on' } = {}) {
  const socket = dgram.createSocket('udp4');
  const fake = { power, orders: [], port: 0 };
  socket.on('message', (packet, peer) => {
    // LAN_X_SET_TRACK_POWER: 21 81 (on) or 21 80 (off).
    if (packet.length >= 7 && packet.readUInt16LE(2) === LAN_X && packet[4] === 0x21 && (packet[5] === 0x81 || packet[5] === 0x80)) {
      fake.power = packet[5] === 0x81 ? 'on' : 'off';
      fake.orders.push(fake.power);
    }
    socket.send(BROADCAST[fake.power](), peer.port, peer.address);
  });
  await new Promise((resolve) => socket.bind(0, '127.0.0.1', resolve));
  fake.port = socket.address().port;
  fake.stop = () => new Promise((resolve) => socket.close(resolve));
  return fake;
}
