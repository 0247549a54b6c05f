// A phone of the phone link, written only with Node's WebCrypto and zlib, so
// what the computer seals, signs and derives is checked against an
// implementation of its own. It reads one JSON command a line on standard
// input and answers each with one JSON line.
import { deflateRawSync, inflateRawSync } from 'node:zlib';
import { createInterface } from 'node:readline';

const subtle = globalThis.crypto.subtle;
const utf8 = (text) => new TextEncoder().encode(text);
const b64 = (bytes) => Buffer.from(bytes).toString('base64');
const unb64 = (text) => new Uint8Array(Buffer.from(text, 'base64'));
const join = (...pieces) => Buffer.concat(pieces.map((piece) => Buffer.from(piece)));

// The labels both sides share.
const relayLabel = 'tavrin-relay/1\n';
const sealLabel = 'tavrin-relay-seal/1';
const commitmentLabel = 'tavrin-pair/2\ncommit\n';
const codeLabel = 'tavrin-pair/2\ncode\n';
const partLength = 60000;

const phone = {};

const header = (e) => `${relayLabel}${e.id}\n${e.op}\n${e.from}\n${e.to}`;
const sha256 = async (bytes) => new Uint8Array(await subtle.digest('SHA-256', bytes));
const hex = (bytes) => Buffer.from(bytes).toString('hex');
const signatureBase = async (e, ts, text) => utf8(`${header(e)}\n${ts}\n${hex(await sha256(utf8(text)))}`);

async function init({ macKey, macId }) {
  phone.signing = await subtle.generateKey({ name: 'ECDSA', namedCurve: 'P-256' }, false, ['sign', 'verify']);
  phone.agreement = await subtle.generateKey({ name: 'ECDH', namedCurve: 'P-256' }, false, ['deriveBits']);
  phone.id = globalThis.crypto.randomUUID();
  phone.macId = macId;
  phone.macKey = unb64(macKey);
  phone.signingKey = new Uint8Array(await subtle.exportKey('raw', phone.signing.publicKey));
  phone.agreementKey = new Uint8Array(await subtle.exportKey('raw', phone.agreement.publicKey));
  const computer = await subtle.importKey('raw', phone.macKey, { name: 'ECDH', namedCurve: 'P-256' }, false, []);
  const secret = await subtle.deriveBits({ name: 'ECDH', public: computer }, phone.agreement.privateKey, 256);
  const material = await subtle.importKey('raw', secret, 'HKDF', false, ['deriveBits']);
  const seal = await subtle.deriveBits(
    { name: 'HKDF', hash: 'SHA-256', salt: utf8(sealLabel), info: utf8(`${phone.id}|${macId}`) }, material, 256);
  phone.seal = await subtle.importKey('raw', seal, 'AES-GCM', false, ['encrypt', 'decrypt']);
  return { deviceId: phone.id, key: b64(phone.signingKey), agreementKey: b64(phone.agreementKey) };
}

async function send({ id, op, payload, seal, sign, ts }) {
  const e = { id, op, from: phone.id, to: phone.macId };
  let bytes = deflateRawSync(Buffer.from(payload, 'utf8'));
  if (seal) {
    const iv = globalThis.crypto.getRandomValues(new Uint8Array(12));
    const box = await subtle.encrypt({ name: 'AES-GCM', iv, additionalData: utf8(header(e)) }, phone.seal, bytes);
    bytes = join(iv, new Uint8Array(box));
  }
  const text = b64(bytes);
  const parts = Math.max(1, Math.ceil(text.length / partLength));
  const signed = {};
  if (sign) {
    const signature = await subtle.sign({ name: 'ECDSA', hash: 'SHA-256' }, phone.signing.privateKey,
      await signatureBase(e, ts, text));
    Object.assign(signed, { ts, sig: b64(new Uint8Array(signature)) });
  }
  const envelopes = [];
  for (let part = 0; part < parts; ++part) {
    envelopes.push({ ...e, part, parts, data: text.slice(part * partLength, (part + 1) * partLength),
      ...signed, ...(seal ? { sealed: true } : {}) });
  }
  return { envelopes };
}

async function open({ envelopes, verifyKey }) {
  const parts = [...envelopes].sort((a, b) => a.part - b.part);
  const first = parts[0];
  const text = parts.map((p) => p.data).join('');
  let verified = null;
  if (verifyKey) {
    const key = await subtle.importKey('raw', unb64(verifyKey), { name: 'ECDSA', namedCurve: 'P-256' }, false,
      ['verify']);
    verified = await subtle.verify({ name: 'ECDSA', hash: 'SHA-256' }, key, unb64(first.sig),
      await signatureBase(first, first.ts, text));
  }
  let bytes = unb64(text);
  if (first.sealed) {
    bytes = new Uint8Array(await subtle.decrypt(
      { name: 'AES-GCM', iv: bytes.slice(0, 12), additionalData: utf8(header(first)) }, phone.seal, bytes.slice(12)));
  }
  return { payload: inflateRawSync(bytes).toString('utf8'), verified };
}

// The device's nonce and its commitment, made before the computer's nonce is known.
async function commit() {
  phone.nonce = globalThis.crypto.getRandomValues(new Uint8Array(32));
  const pieces = [phone.signingKey, phone.agreementKey, phone.macKey, phone.nonce];
  return { nonce: b64(phone.nonce), commitment: b64(await sha256(join(utf8(commitmentLabel), ...pieces))) };
}

// The six digits over both sides' keys and nonces, as the phone shows them.
async function code({ macNonce }) {
  const pieces = [phone.signingKey, phone.agreementKey, phone.macKey, phone.nonce];
  const digest = await sha256(join(utf8(codeLabel), ...pieces, unb64(macNonce)));
  const digits = String(Buffer.from(digest).readUInt32BE(0) % 1000000).padStart(6, '0');
  return { code: `${digits.slice(0, 3)} ${digits.slice(3)}` };
}

async function pairing({ macNonce }) {
  return { ...(await commit()), ...(await code({ macNonce })) };
}

const commands = { init, send, open, commit, code, pairing };
for await (const line of createInterface({ input: process.stdin })) {
  const command = JSON.parse(line);
  let answer;
  try {
    answer = await commands[command.cmd](command);
  } catch (error) {
    answer = { error: String(error.message ?? error) };
  }
  process.stdout.write(`${JSON.stringify(answer)}\n`);
}
