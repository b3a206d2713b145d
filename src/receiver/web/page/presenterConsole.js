// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What the audience sees, and a pointer on it. The receiver sends a
// picture of its screen (a text message that describes it, then the JPEG
// itself) while this page is in front; a finger dragged over the picture
// moves a dot over the slideshow, at most one move a frame. A tap opens
// the picture full size.
const moveSlop = 8;       // pixels a finger may wander in a tap
const tapMilliseconds = 300;

function fraction(value) { return Math.min(1, Math.max(0, value)).toFixed(4); }

// signed(word): sends a word with this page's counter and MAC.
export function startConsole(signed) {
  const area = document.getElementById('pointerArea');
  const picture = document.getElementById('picture');
  const note = document.getElementById('screenNote');
  const full = document.getElementById('pictureFull');
  const fullPicture = document.getElementById('pictureFullImage');
  let described = null;
  let pictureUrl = null;
  let connected = false;
  let pending = null;
  let frameAsked = false;
  let down = null;
  let pointing = false;
  let keyPoint = [0.5, 0.5];
  let tapped = false;

  function visible() { return document.visibilityState === 'visible'; }
  function tellVisibility() {
    if (connected)
      signed(visible() ? 'visible' : 'hidden');
  }

  function sendPoint() {
    frameAsked = false;
    if (pending && connected)
      signed('point:' + fraction(pending[0]) + ',' + fraction(pending[1]));
    pending = null;
  }
  function point(x, y) {
    pending = [x, y];
    if (!frameAsked) {
      frameAsked = true;
      requestAnimationFrame(sendPoint);
    }
  }
  function lift() {
    pending = null;
    if (connected)
      signed('lift');
  }
  function where(event) {
    const box = area.getBoundingClientRect();
    return [(event.clientX - box.left) / box.width, (event.clientY - box.top) / box.height];
  }

  area.addEventListener('pointerdown', (event) => {
    area.setPointerCapture(event.pointerId);
    down = { x: event.clientX, y: event.clientY, at: event.timeStamp };
    pointing = false;
    event.preventDefault();
  });
  area.addEventListener('pointermove', (event) => {
    if (!down)
      return;
    if (!pointing && Math.hypot(event.clientX - down.x, event.clientY - down.y) < moveSlop
        && event.timeStamp - down.at < tapMilliseconds)
      return;
    pointing = true;
    const [x, y] = where(event);
    point(x, y);
  });
  function up(event, cancelled) {
    if (!down)
      return;
    const tap = !pointing && !cancelled && event.timeStamp - down.at < tapMilliseconds;
    down = null;
    if (pointing)
      lift();
    pointing = false;
    tapped = tap;
  }
  function openFull() {
    if (!pictureUrl || picture.hidden)
      return;
    fullPicture.src = pictureUrl;
    fullPicture.alt = picture.alt;
    full.showModal();
  }
  // Opened by the click that follows the tap, so that this click does not
  // land on the picture opened and close it again.
  area.addEventListener('click', () => {
    if (tapped)
      openFull();
    tapped = false;
  });
  area.addEventListener('pointerup', (event) => up(event, false));
  area.addEventListener('pointercancel', (event) => up(event, true));
  // From a keyboard: the arrows move the dot, Enter opens the picture,
  // Escape takes the dot away.
  area.addEventListener('keydown', (event) => {
    const step = { ArrowLeft: [-0.02, 0], ArrowRight: [0.02, 0], ArrowUp: [0, -0.02], ArrowDown: [0, 0.02] };
    if (step[event.key]) {
      keyPoint = [Math.min(1, Math.max(0, keyPoint[0] + step[event.key][0])),
        Math.min(1, Math.max(0, keyPoint[1] + step[event.key][1]))];
      point(keyPoint[0], keyPoint[1]);
      event.preventDefault();
    } else if (event.key === 'Escape') {
      lift();
    } else if (event.key === 'Enter') {
      openFull();
    }
  });
  full.addEventListener('click', () => full.close());
  document.addEventListener('visibilitychange', tellVisibility);

  return {
    // Paired and ready: the receiver may send pictures from now on.
    ready() {
      connected = true;
      tellVisibility();
    },
    closed() {
      connected = false;
      down = null;
    },
    // True when the message was the console's.
    message(message) {
      if (message.screen === 'none') {
        document.getElementById('console').hidden = true;
        return true;
      }
      if (message.screen === 'off') {
        note.hidden = false;
        picture.hidden = true;
        area.classList.add('blank');
        return true;
      }
      if (message.picture && typeof message.picture === 'object') {
        described = message.picture;
        return true;
      }
      return false;
    },
    // The JPEG that the last description announced.
    binary(data) {
      if (!described)
        return;
      const url = URL.createObjectURL(new Blob([data], { type: 'image/jpeg' }));
      const old = pictureUrl;
      picture.onload = () => { if (old) URL.revokeObjectURL(old); };
      pictureUrl = url;
      picture.src = url;
      picture.alt = String(described.alt || 'The screen');
      picture.dataset.number = String(described.n);
      if (described.w && described.h)
        area.style.aspectRatio = described.w + ' / ' + described.h;
      note.hidden = true;
      picture.hidden = false;
      area.classList.remove('blank');
      described = null;
    },
  };
}
