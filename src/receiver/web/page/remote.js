// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The browser remote: one WebSocket to the receiver that served this page,
// one message per press. The device token that pairing gives is kept in
// this browser's storage for this page's address only.
'use strict';

const tokenKey = 'tolvane-device-token';
const stateText = document.getElementById('state');
const pairing = document.getElementById('pairing');
const pairingWhy = document.getElementById('pairingWhy');
const commands = Array.from(document.querySelectorAll('button.command'));

let socket = null;
let ready = false;
let unpairedReason = null;
let retryDelay = 500;
let retryTimer = null;
// A secret from the address (the QR code's, or the one typed) is used once,
// and taken out of the address bar and the history at once.
let pendingSecret = decodeURIComponent(location.hash.slice(1));
if (pendingSecret)
  history.replaceState(null, '', location.pathname);

function storedToken() {
  try { return localStorage.getItem(tokenKey); } catch (e) { return null; }
}
function storeToken(token) {
  try {
    if (token) localStorage.setItem(tokenKey, token); else localStorage.removeItem(tokenKey);
  } catch (e) { /* private mode: paired for this visit only */ }
}
let token = storedToken();

// What the receiver lists this phone as: the browser and the system, no more.
function deviceName() {
  const agent = navigator.userAgent;
  const browser = /Edg\//.test(agent) ? 'Edge' : /Firefox\//.test(agent) ? 'Firefox'
    : /Chrome\//.test(agent) ? 'Chrome' : /Safari\//.test(agent) ? 'Safari' : 'Browser';
  const system = /Android/.test(agent) ? 'Android' : /iPhone|iPad/.test(agent) ? 'iOS'
    : /Windows/.test(agent) ? 'Windows' : /Mac OS/.test(agent) ? 'macOS'
    : /Linux/.test(agent) ? 'Linux' : 'a device';
  return browser + ' on ' + system;
}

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
  'no-token': 'This phone is not paired with the slideshow computer yet.',
  'unknown-token': 'This phone is no longer paired with the slideshow computer.',
  'removed': 'This phone was removed from the slideshow computer\u2019s paired phones.',
  'wrong-secret': 'That pairing code is wrong or was used already; a new one is shown on the slideshow computer.',
  'not-paired': 'This phone is not paired with the slideshow computer yet.',
  'silent': 'The slideshow computer did not hear from this page in time.',
  'cannot-keep': 'The slideshow computer could not keep this pairing.',
};

function showUnpaired(reason) {
  unpairedReason = reason;
  ready = false;
  pairingWhy.textContent = whyText[reason] || whyText['no-token'];
  show('unpaired', 'Not paired: nothing you press does anything');
}

function connect() {
  clearTimeout(retryTimer);
  retryTimer = null;
  if (socket && socket.readyState <= WebSocket.OPEN)
    return;
  if (!pendingSecret && !token) {
    showUnpaired('no-token');
    return;
  }
  show('connecting', 'Connecting\u2026');
  const ws = new WebSocket('ws://' + location.host + '/ws');
  socket = ws;
  ws.onopen = () => {
    const name = deviceName();
    ws.send(JSON.stringify(pendingSecret ? { pair: pendingSecret, name } : { token, name }));
  };
  ws.onmessage = (event) => {
    let message;
    try { message = JSON.parse(event.data); } catch (e) { return; }
    if (message.paired) {
      token = message.paired;
      storeToken(token);
      pendingSecret = '';
    }
    if (message.paired || message.ready) {
      ready = true;
      unpairedReason = null;
      retryDelay = 500;
      show('connected', 'Connected to the slideshow computer');
    } else if (message.unpaired) {
      if (message.unpaired !== 'wrong-secret' || !token) {
        if (message.unpaired === 'unknown-token' || message.unpaired === 'removed') {
          token = null;
          storeToken(null);
        }
      }
      pendingSecret = '';
      showUnpaired(message.unpaired);
    }
  };
  ws.onclose = () => {
    if (socket !== ws)
      return;
    socket = null;
    ready = false;
    if (unpairedReason) {
      show('unpaired', stateText.textContent);
      return;
    }
    show('offline', 'Not connected: trying again\u2026');
    retryTimer = setTimeout(connect, retryDelay);
    retryDelay = Math.min(retryDelay * 2, 5000);
  };
}

function press(button) {
  if (navigator.vibrate)
    navigator.vibrate(15);
  button.classList.add('pressed');
  setTimeout(() => button.classList.remove('pressed'), 120);
  if (ready && socket && socket.readyState === WebSocket.OPEN)
    socket.send(JSON.stringify({ press: button.dataset.word }));
}
for (const button of commands)
  button.addEventListener('click', () => press(button));

document.getElementById('pairForm').addEventListener('submit', (event) => {
  event.preventDefault();
  const code = document.getElementById('pairCode').value.trim();
  if (!code)
    return;
  pendingSecret = code;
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
const clock = document.getElementById('clock');
const elapsed = document.getElementById('elapsed');
const timerRun = document.getElementById('timerRun');
let timerStarted = null;
let timerBefore = 0;
function twoDigits(n) { return String(n).padStart(2, '0'); }
function tick() {
  const now = new Date();
  clock.textContent = twoDigits(now.getHours()) + ':' + twoDigits(now.getMinutes());
  const ms = timerBefore + (timerStarted === null ? 0 : Date.now() - timerStarted);
  const seconds = Math.floor(ms / 1000);
  const hours = Math.floor(seconds / 3600);
  const minutes = Math.floor(seconds / 60) % 60;
  elapsed.textContent = (hours ? hours + ':' + twoDigits(minutes) : minutes) + ':' + twoDigits(seconds % 60);
}
timerRun.addEventListener('click', () => {
  if (timerStarted === null) {
    timerStarted = Date.now();
    timerRun.textContent = 'Pause timer';
  } else {
    timerBefore += Date.now() - timerStarted;
    timerStarted = null;
    timerRun.textContent = 'Start timer';
  }
  tick();
});
document.getElementById('timerReset').addEventListener('click', () => {
  timerBefore = 0;
  timerStarted = timerStarted === null ? null : Date.now();
  tick();
});
setInterval(tick, 1000);
tick();
connect();
