// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The browser remote: one WebSocket to the receiver that served this page,
// one message per press. Pairing proves that this page knows the QR code's
// secret (or the typed code) without sending it, and leaves a device key
// here and on the receiver that is never sent either: each connection
// answers the receiver's fresh challenge with it, and each press carries a
// counter and a MAC made with it.
import {
  deviceKey, fromBase64, helloMac, pairProof, pressMac, pressMacs, randomBytes, secretBytes, toBase64,
} from '/pairingCrypto.js';
import { startConsole } from '/presenterConsole.js';
import { startTalkTimer } from '/talkTimer.js';

const deviceKeyName = 'tolvane-device';
const consoleRestMilliseconds = 100;
// What an earlier version kept: a token that was sent in the clear.
const oldTokenName = 'tolvane-device-token';
const stateText = document.getElementById('state');
const pairing = document.getElementById('pairing');
const pairingWhy = document.getElementById('pairingWhy');
const pairForm = document.getElementById('pairForm');
const codeRow = document.getElementById('codeRow');
const codeField = document.getElementById('pairCode');
const nameField = document.getElementById('pairName');
const commands = Array.from(document.querySelectorAll('button.command'));

let socket = null;
let ready = false;
let unpairedReason = null;
let retryDelay = 500;
let retryTimer = null;
let challenge = null;
let counter = 0;
// The next press of each button, made while the page waits, so that a tap
// only sends: for one key, one challenge and one counter, used once.
let prepared = null;
let prepareTimer = null;
// A secret from the address (the QR code's, or the one typed) is used once,
// and taken out of the address bar and the history at once.
let pendingSecret = decodeURIComponent(location.hash.slice(1));
if (pendingSecret)
  history.replaceState(null, '', location.pathname);
// The secret of the pairing asked for now, held until the receiver answers.
let pairingSecret = '';
let pairingNonce = null;
let pairingScanned = false;

function storage(action) {
  try { return action(localStorage); } catch (e) { return null; }
}
function storedDevice() {
  const text = storage((s) => s.getItem(deviceKeyName));
  try {
    const device = JSON.parse(text);
    return device && typeof device.id === 'string' && typeof device.key === 'string'
      ? { id: device.id, key: fromBase64(device.key) } : null;
  } catch (e) { return null; }
}
function storeDevice(value) {
  storage((s) => (value
    ? s.setItem(deviceKeyName, JSON.stringify({ id: value.id, key: toBase64(value.key) }))
    : s.removeItem(deviceKeyName)));
}
let device = storedDevice();
let pairAgain = false;
if (storage((s) => s.getItem(oldTokenName))) {
  storage((s) => s.removeItem(oldTokenName));
  pairAgain = !device;
}

// What the receiver lists this phone as unless the user names it: the
// browser and the system, no more.
function browserName() {
  const agent = navigator.userAgent;
  const browser = /Edg\//.test(agent) ? 'Edge' : /Firefox\//.test(agent) ? 'Firefox'
    : /Chrome\//.test(agent) ? 'Chrome' : /Safari\//.test(agent) ? 'Safari' : 'Browser';
  const system = /Android/.test(agent) ? 'Android' : /iPhone|iPad/.test(agent) ? 'iOS'
    : /Windows/.test(agent) ? 'Windows' : /Mac OS/.test(agent) ? 'macOS'
    : /Linux/.test(agent) ? 'Linux' : 'a device';
  return browser + ' on ' + system;
}
nameField.value = browserName();

function show(state, text) {
  stateText.dataset.state = state;
  stateText.textContent = text;
  const unpaired = state === 'unpaired';
  document.body.classList.toggle('unpaired', unpaired);
  pairing.hidden = !unpaired;
  for (const button of commands)
    button.setAttribute('aria-disabled', ready ? 'false' : 'true');
}

const whyText = {
  'no-key': 'This phone is not paired with the slideshow computer yet.',
  'unknown-key': 'This phone is no longer paired with the slideshow computer.',
  'removed': 'This phone was removed from the slideshow computer\u2019s paired phones.',
  'wrong-code': 'That code is not the one the slideshow computer shows now, or it was used already. '
    + 'The code shown there still pairs: check it and type it again.',
  'not-paired': 'This phone is not paired with the slideshow computer yet.',
  'silent': 'The slideshow computer did not hear from this page in time.',
  'cannot-keep': 'The slideshow computer could not keep this pairing: its window says why.',
  'pair-again': 'This phone was paired with an earlier version of Tolvane Receiver, whose pairing '
    + 'could be copied on a shared network. Pair it once more.',
  'scanned': 'Name this phone, then press Pair.',
  'wrong-scan': 'That QR code was used already or is more than 5 minutes old: scan the one the slideshow '
    + 'computer shows now.',
};

function showUnpaired(reason, wait) {
  unpairedReason = reason;
  ready = false;
  codeRow.hidden = reason === 'scanned';
  if (reason === 'wait')
    pairingWhy.textContent = 'Too many wrong codes were tried just now: type the code again in '
      + wait + ' s, or scan the QR code, which always pairs.';
  else
    pairingWhy.textContent = whyText[reason] || whyText['no-key'];
  show('unpaired', 'Not paired: pair this phone first');
}

function send(message) {
  sendText(JSON.stringify(message));
}
function sendText(text) {
  if (socket && socket.readyState === WebSocket.OPEN)
    socket.send(text);
}

function prepare(delay) {
  clearTimeout(prepareTimer);
  prepareTimer = setTimeout(() => {
    prepareTimer = null;
    if (!ready || !device || !challenge)
      return;
    const next = counter + 1;
    const macs = pressMacs(device.key, challenge, next, commands.map((button) => button.dataset.word));
    const texts = new Map();
    for (const [word, mac] of macs)
      texts.set(word, JSON.stringify({ press: word, n: next, mac: toBase64(mac) }));
    prepared = { key: device.key, challenge, counter: next, texts };
    // Shown beside the state, for whoever checks that a tap finds it.
    stateText.dataset.prepared = String(next);
  }, delay);
}

// The text prepared for this press, or nothing when the key, the
// challenge or the counter has changed since.
function takePrepared(word) {
  const text = prepared && prepared.key === device.key && prepared.challenge === challenge
    && prepared.counter === counter ? prepared.texts.get(word) : undefined;
  prepared = null;
  return text;
}

// The receiver's challenge has come: prove the secret, or the key.
function answer() {
  if (pairingSecret) {
    pairingNonce = randomBytes(32);
    const proof = pairProof(secretBytes(pairingSecret), challenge, pairingNonce);
    send({ pair: { nonce: toBase64(pairingNonce), proof: toBase64(proof) }, name: nameField.value });
  } else if (device) {
    send({ hello: { id: device.id, mac: toBase64(helloMac(device.key, challenge)) } });
  } else {
    // Someone is here to pair: the receiver may show its code again.
    send({ ask: 'pair' });
  }
}

// Asking: only to tell the receiver that someone is here to pair.
function connect(asking) {
  clearTimeout(retryTimer);
  retryTimer = null;
  if (socket && socket.readyState <= WebSocket.OPEN)
    return;
  if (!asking && !pairingSecret && !device && unpairedReason)
    return;
  if (!asking)
    show('connecting', 'Connecting\u2026');
  const ws = new WebSocket('ws://' + location.host + '/ws');
  ws.binaryType = 'arraybuffer';
  socket = ws;
  challenge = null;
  ws.onmessage = (event) => {
    if (typeof event.data !== 'string') {
      presenter.binary(event.data);
      return;
    }
    let message;
    try { message = JSON.parse(event.data); } catch (e) { return; }
    if (ready && presenter.message(message))
      return;
    if (typeof message.challenge === 'string' && !challenge) {
      challenge = fromBase64(message.challenge);
      counter = 0;
      prepared = null;
      delete stateText.dataset.prepared;
      answer();
      return;
    }
    if (message.paired && pairingSecret) {
      device = { id: message.paired.id, key: deviceKey(secretBytes(pairingSecret), challenge, pairingNonce) };
      storeDevice(device);
      pairingSecret = '';
    }
    if (message.paired || message.ready) {
      ready = true;
      unpairedReason = null;
      retryDelay = 500;
      show('connected', 'Connected to the slideshow computer');
      presenter.ready();
      prepare(0);
    } else if (message.unpaired) {
      if (message.unpaired === 'unknown-key' || message.unpaired === 'removed') {
        device = null;
        storeDevice(null);
      }
      pairingSecret = '';
      // What the page already says stays, when the receiver says no more.
      if (message.unpaired === 'wrong-code' && pairingScanned)
        showUnpaired('wrong-scan');
      else if (message.unpaired !== 'no-key' || !unpairedReason)
        showUnpaired(message.unpaired, message.wait);
    }
  };
  ws.onclose = () => {
    if (socket !== ws)
      return;
    socket = null;
    ready = false;
    presenter.closed();
    if (unpairedReason) {
      show('unpaired', stateText.textContent);
      return;
    }
    show('offline', 'Not connected: trying again\u2026');
    retryTimer = setTimeout(connect, retryDelay);
    retryDelay = Math.min(retryDelay * 2, 5000);
  };
}

// The word leaves first; the buzz and the pushed look come in a task of
// their own after it, as asking for a vibration costs a trip to the browser
// that would hold the word back.
function press(button, word) {
  if (ready && device && challenge) {
    counter += 1;
    sendText(takePrepared(word)
      || JSON.stringify({ press: word, n: counter, mac: toBase64(pressMac(device.key, challenge, counter, word)) }));
    delete stateText.dataset.prepared;
  }
  setTimeout(() => {
    if (navigator.vibrate)
      navigator.vibrate(15);
    button.classList.add('pressed');
    setTimeout(() => button.classList.remove('pressed'), 120);
  }, 0);
  // After the pushed look: the next press is made while the thumb lifts.
  if (ready && device && challenge)
    prepare(0);
}
for (const button of commands) {
  const word = button.dataset.word;
  button.addEventListener('click', () => press(button, word));
}

// The pointer's moves and whether this page is in front, signed as the
// presses are, with the same counter.
const presenter = startConsole((word) => {
  if (!ready || !device || !challenge)
    return;
  counter += 1;
  send({ console: word, n: counter, mac: toBase64(pressMac(device.key, challenge, counter, word)) });
  // A finger on the picture sends a move a frame: the presses are made
  // again once it rests.
  prepare(consoleRestMilliseconds);
});

pairForm.addEventListener('submit', (event) => {
  event.preventDefault();
  pairingScanned = codeRow.hidden;
  const secret = pairingScanned ? pendingSecret : codeField.value.trim();
  if (!secret)
    return;
  pendingSecret = '';
  pairingSecret = secret;
  unpairedReason = null;
  if (socket)
    socket.close();
  socket = null;
  connect();
});

// A phone that wakes, or a network that comes back, connects again at once.
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'visible' && !unpairedReason) {
    retryDelay = 500;
    connect();
  }
});
window.addEventListener('online', () => {
  if (!unpairedReason) {
    retryDelay = 500;
    connect();
  }
});
window.addEventListener('pageshow', () => { if (!unpairedReason) connect(); });

// The clock and the talk timer live on the phone alone.
startTalkTimer();
if (pendingSecret) {
  // Scanned or typed into the address bar: name the phone, then pair.
  showUnpaired('scanned');
  nameField.focus();
} else if (!device) {
  showUnpaired(pairAgain ? 'pair-again' : 'no-key');
  connect(true);
} else {
  connect();
}
