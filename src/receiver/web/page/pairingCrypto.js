// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What the page and the receiver compute alike, so that neither the pairing
// secret nor the device key ever crosses the network. The receiver's
// PairingCrypto makes the same bytes with the same labels.
import { hkdf } from '/vendor/noble-hashes/hkdf.js';
import { hmac } from '/vendor/noble-hashes/hmac.js';
import { sha256 } from '/vendor/noble-hashes/sha2.js';

const encoder = new TextEncoder();

export const hmacSha256 = (key, message) => hmac(sha256, key, message);
export const hkdfSha256 = (ikm, salt, info, length) => hkdf(sha256, ikm, salt, info, length);

export function bytes(...parts) {
  const arrays = parts.map((part) => (typeof part === 'string' ? encoder.encode(part) : part));
  const all = new Uint8Array(arrays.reduce((sum, a) => sum + a.length, 0));
  let at = 0;
  for (const a of arrays) {
    all.set(a, at);
    at += a.length;
  }
  return all;
}

// Each value has a label of its own, so that no one value can stand for another.
function labelled(label, ...rest) {
  return bytes(label, new Uint8Array(1), ...rest);
}

// The secret as the receiver checks it: the typed code's 8 letters in
// capitals without the dash, or the QR code's text as it is.
export function secretBytes(secret) {
  const letters = secret.replace(/[-\s]/g, '');
  return encoder.encode(secret.length <= 12 && /^[A-Za-z]{8}$/.test(letters) ? letters.toUpperCase() : secret);
}

export const pairProof = (secret, challenge, nonce) => hmacSha256(secret, labelled('tolvane pair 1', challenge, nonce));
export const deviceKey = (secret, challenge, nonce) =>
  hkdfSha256(secret, bytes(challenge, nonce), encoder.encode('tolvane device key 1'), 32);
export const helloMac = (key, challenge) => hmacSha256(key, labelled('tolvane hello 1', challenge));

function counterBytes(counter) {
  const count = new Uint8Array(8);
  new DataView(count.buffer).setBigUint64(0, BigInt(counter));
  return count;
}

export function pressMac(key, challenge, counter, word) {
  return hmacSha256(key, labelled('tolvane press 1', challenge, counterBytes(counter), word));
}

// The MAC of a press of each word for one counter: the keyed hash of what
// they share is made once, and each word goes on from a copy of it.
export function pressMacs(key, challenge, counter, words) {
  const shared = hmac.create(sha256, key).update(labelled('tolvane press 1', challenge, counterBytes(counter)));
  return new Map(words.map((word) => [word, shared.clone().update(encoder.encode(word)).digest()]));
}

export function toBase64(data) {
  let text = '';
  for (const b of data)
    text += String.fromCharCode(b);
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

export function fromBase64(text) {
  const plain = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(plain, (c) => c.charCodeAt(0));
}

export function randomBytes(count) {
  return crypto.getRandomValues(new Uint8Array(count));
}
