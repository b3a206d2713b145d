// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The talk timer: counts up, or down from a length the presenter sets, and
// warns at the marks chosen (minutes left) with a vibration and a colour.
// It lives on the phone alone, kept in this browser's storage with the
// wall-clock time it started, so a reload or a new connection finds it
// running where it was.
const storageName = 'tolvane-timer';
const defaultMarks = [5, 1, 0];

function twoDigits(n) { return String(n).padStart(2, '0'); }

// "1:02:03", "12:03", "-0:15" once the time is up.
export function timeText(ms) {
  const sign = ms < 0 ? '-' : '';
  const seconds = Math.floor(Math.abs(ms) / 1000);
  const hours = Math.floor(seconds / 3600);
  const minutes = Math.floor(seconds / 60) % 60;
  return sign + (hours ? hours + ':' + twoDigits(minutes) : minutes) + ':' + twoDigits(seconds % 60);
}

// "5, 1, 0" → [5, 1, 0]: minutes left, largest first, each once.
export function readMarks(text) {
  const marks = String(text).split(/[\s,;]+/).filter((t) => t !== '').map(Number)
    .filter((n) => Number.isFinite(n) && n >= 0 && n <= 600);
  return Array.from(new Set(marks)).sort((a, b) => b - a);
}

function stored() {
  try {
    const state = JSON.parse(localStorage.getItem(storageName));
    if (state && typeof state.before === 'number' && Array.isArray(state.marks))
      return state;
  } catch (e) { /* none kept, or not ours */ }
  return { length: 0, marks: defaultMarks, startedAt: null, before: 0, fired: [] };
}

export function startTalkTimer(now = () => Date.now()) {
  const group = document.getElementById('timer');
  const shown = document.getElementById('elapsed');
  const run = document.getElementById('timerRun');
  const reset = document.getElementById('timerReset');
  const length = document.getElementById('timerLength');
  const marks = document.getElementById('timerMarks');
  const clock = document.getElementById('clock');
  const awake = document.getElementById('awakeNote');
  let state = stored();
  let wakeLock = null;

  function keep() {
    try { localStorage.setItem(storageName, JSON.stringify(state)); } catch (e) { /* private mode */ }
  }
  function elapsed() { return state.before + (state.startedAt === null ? 0 : now() - state.startedAt); }

  // The screen stays on while the timer runs, where the browser lets a
  // page ask; a page on plain HTTP may not, and says so.
  async function stayAwake(on) {
    if (!('wakeLock' in navigator) || !window.isSecureContext)
      return;
    try {
      if (on && !wakeLock)
        wakeLock = await navigator.wakeLock.request('screen');
      else if (!on && wakeLock) {
        await wakeLock.release();
        wakeLock = null;
      }
    } catch (e) { wakeLock = null; }
  }
  awake.hidden = 'wakeLock' in navigator && window.isSecureContext;

  function tick() {
    const time = new Date(now());
    clock.textContent = twoDigits(time.getHours()) + ':' + twoDigits(time.getMinutes());
    const spent = elapsed();
    if (!state.length) {
      shown.textContent = timeText(spent);
      group.dataset.mark = '';
      return;
    }
    const left = state.length - spent;
    shown.textContent = timeText(left);
    // The smallest mark passed decides the colour; each mark vibrates once.
    let passed = null;
    for (const mark of state.marks) {
      if (left > mark * 60000)
        continue;
      passed = mark;
      if (!state.fired.includes(mark)) {
        state.fired.push(mark);
        keep();
        if (state.startedAt !== null && navigator.vibrate)
          navigator.vibrate(mark === 0 ? [400, 150, 400, 150, 400] : [300, 150, 300]);
      }
    }
    group.dataset.mark = passed === null ? '' : passed === 0 ? 'up' : passed <= 1 ? 'near' : 'soon';
    shown.setAttribute('aria-label', left <= 0 ? 'Time is up: ' + timeText(left)
      : timeText(left) + ' left');
  }

  function showRunning() {
    run.textContent = state.startedAt === null ? 'Start timer' : 'Pause timer';
    length.value = state.length ? String(state.length / 60000) : '';
    marks.value = state.marks.join(', ');
  }

  run.addEventListener('click', () => {
    if (state.startedAt === null) {
      state.startedAt = now();
    } else {
      state.before = elapsed();
      state.startedAt = null;
    }
    keep();
    stayAwake(state.startedAt !== null);
    showRunning();
    tick();
  });
  reset.addEventListener('click', () => {
    state.before = 0;
    state.startedAt = state.startedAt === null ? null : now();
    state.fired = [];
    keep();
    tick();
  });
  length.addEventListener('change', () => {
    const minutes = Number(length.value);
    state.length = Number.isFinite(minutes) && minutes > 0 ? Math.round(minutes * 60000) : 0;
    // Marks already behind the new length do not fire at once.
    state.fired = state.marks.filter((m) => state.length && state.length - elapsed() <= m * 60000);
    keep();
    tick();
  });
  marks.addEventListener('change', () => {
    state.marks = readMarks(marks.value);
    state.fired = state.marks.filter((m) => state.length && state.length - elapsed() <= m * 60000);
    keep();
    showRunning();
    tick();
  });
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') {
      tick();
      stayAwake(state.startedAt !== null);
    }
  });
  showRunning();
  stayAwake(state.startedAt !== null);
  setInterval(tick, 250);
  tick();
}
