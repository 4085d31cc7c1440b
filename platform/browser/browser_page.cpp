#include "platform/browser/browser_page.h"

#include <emscripten.h>

#include <cstdlib>

#include "platform/browser/browser_keys.h"

// The page's key handler asks this for every key-down: -1 leaves the event to the browser, -2
// takes it without a key press, any other value is the packed key press.
extern "C" EMSCRIPTEN_KEEPALIVE int tavro_page_key(const char* key, int modifiers) {
  tavro::BrowserKeyEvent event;
  event.key = key;
  event.ctrl = (modifiers & 1) != 0;
  event.alt = (modifiers & 2) != 0;
  event.shift = (modifiers & 4) != 0;
  event.meta = (modifiers & 8) != 0;
  const tavro::BrowserKeyDown down = tavro::browserKeyDown(event);
  if (down.browsers) return -1;
  if (!down.key) return -2;
  return tavro::packedKeyPress(*down.key);
}

namespace {

// clang-format off
EM_JS(char*, tavro_js_query, (), {
  const text = location.search;
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});

// Every key the page hands on comes through Module.tavroKey(type, key, modifiers, repeat): the
// keyboard's events and the touch pad's buttons alike ("down" or "up"; `repeat` for the
// browser's own repeat of a held key). Each waits as its packed key press, 1 << 16 for up and
// 1 << 17 for a repeat; 1 << 18 alone says every key is up (the page lost the keyboard). A
// keyboard's key comes up as the press it gave going down, whatever Shift did in between. It
// answers false when the browser keeps the event.
EM_JS(void, tavro_js_take_keys, (int taking), {
  if (!Module.tavroKeys) {
    Module.tavroKeys = [];
    const keyText = _malloc(64);
    Module.tavroKey = (type, key, modifiers, repeat) => {
      stringToUTF8(key, keyText, 64);
      const packed = _tavro_page_key(keyText, modifiers);
      if (packed === -1) return false;
      if (Module.tavroTaking && packed >= 0) {
        Module.tavroKeys.push(packed | (type === "up" ? 1 << 16 : 0) | (repeat ? 1 << 17 : 0));
        // A key going down ends the pacer's wait, once this event is handled.
        if (type === "down") queueMicrotask(() => Module.tavroWake && Module.tavroWake());
      }
      return true;
    };
    const modifiersOf = (e) => {
      const altGraph = e.getModifierState && e.getModifierState("AltGraph");
      return (e.ctrlKey && !altGraph ? 1 : 0) | (e.altKey && !altGraph ? 2 : 0) |
             (e.shiftKey ? 4 : 0) | (e.metaKey ? 8 : 0);
    };
    const held = new Map();  // KeyboardEvent.code: the key and modifiers it went down with
    window.addEventListener("keydown", (e) => {
      if (!Module.tavroTaking || (e.target.closest && e.target.closest("input"))) return;
      if (!e.repeat) held.set(e.code, [e.key, modifiersOf(e)]);
      if (Module.tavroKey("down", e.key, modifiersOf(e), e.repeat)) e.preventDefault();
    });
    window.addEventListener("keyup", (e) => {
      if (!Module.tavroTaking || (e.target.closest && e.target.closest("input"))) return;
      const [key, modifiers] = held.get(e.code) ?? [e.key, modifiersOf(e)];
      held.delete(e.code);
      if (Module.tavroKey("up", key, modifiers, false)) e.preventDefault();
    });
    const allUp = () => {
      held.clear();
      if (Module.tavroTaking) Module.tavroKeys.push(1 << 18);
    };
    window.addEventListener("blur", allUp);
    document.addEventListener("visibilitychange", () => { if (document.hidden) allUp(); });
  }
  Module.tavroTaking = taking !== 0;
  if (!Module.tavroTaking) Module.tavroKeys.length = 0;
});

EM_JS(int, tavro_js_take_key, (), {
  const keys = Module.tavroKeys;
  return keys && keys.length > 0 ? keys.shift() : -1;
});

EM_JS(void, tavro_js_show, (const uint8_t* rgba, int width, int height, int left, int top,
                            int right, int bottom), {
  const canvas = Module.canvas;
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
    left = top = 0;
    right = width;
    bottom = height;
  }
  if (!Module.screenContext) {
    // Opaque: the compositor has nothing to blend. Desynchronized: each picture goes to the
    // compositor as it is drawn, without a frame of the page's own.
    Module.screenContext = canvas.getContext("2d", { alpha: false, desynchronized: true });
    // The ImageData lies over the program's own pixels: made again only when they move or the
    // memory grows (which gives the heap a new buffer).
    Module.screenImage = (at, w, h) => {
      const image = Module.screenImageMade;
      if (image && image.data.buffer === HEAPU8.buffer && Module.screenImageAt === at &&
          image.width === w && image.height === h) {
        return image;
      }
      Module.screenImageAt = at;
      return Module.screenImageMade =
          new ImageData(new Uint8ClampedArray(HEAPU8.buffer, at, w * h * 4), w, h);
    };
    // A canvas the browser dropped (to save memory while the page was hidden) comes back blank.
    canvas.addEventListener("contextrestored", () => {
      const image = Module.screenImageMade;
      if (image) Module.screenContext.putImageData(
          Module.screenImage(Module.screenImageAt, image.width, image.height), 0, 0);
    });
  }
  Module.screenContext.putImageData(Module.screenImage(rgba, width, height), 0, 0, left, top,
                                    right - left, bottom - top);
});

EM_JS(void, tavro_js_set_state, (const char* state), {
  Module.canvas.dataset.state = UTF8ToString(state);
});

EM_JS(void, tavro_js_set_passes, (double passes), {
  Module.canvas.dataset.passes = String(passes);
});

EM_JS(void, tavro_js_say, (const char* line), {
  const status = document.getElementById("status");
  if (status) status.textContent = UTF8ToString(line);
});

EM_JS(void, tavro_js_progress, (double shown, double total), {
  const bar = document.getElementById("progress");
  if (!bar) return;
  bar.hidden = total < 0;
  if (total >= 0) {
    bar.max = total;
    bar.value = shown;
  }
});

EM_JS(void, tavro_js_offer_link, (const char* query), {
  Module.tavroLink = UTF8ToString(query);
  if (Module.onTavroLink) Module.onTavroLink(Module.tavroLink);
});

EM_JS(void, tavro_js_offer_gif, (const uint8_t* bytes, int size, double passes, int speed), {
  const gif = HEAPU8.slice(bytes, bytes + size);
  if (Module.onTavroGif) Module.onTavroGif(gif, passes, speed);
});

EM_JS(int, tavro_js_take_choice, (), {
  const choice = Module.tavroChoice || 0;
  Module.tavroChoice = 0;
  return choice;
});

// The two waits that give the browser the thread (named in ASYNCIFY_IMPORTS). The program is
// taken up again as a user callback, so that its own end (exit) ends it quietly there too.
EM_JS(void, tavro_js_next_frame, (), {
  Asyncify.handleSleep((wakeUp) => requestAnimationFrame(() => callUserCallback(wakeUp)));
});

// The pacer's wait for a refresh: a timer, which a key going down ends early (1; the timer's
// end is 0).
EM_JS(int, tavro_js_sleep_unless_key, (double ms), {
  return Asyncify.handleSleep((wakeUp) => {
    const wake = (keyed) => {
      if (Module.tavroWake !== onKey) return;  // woken already
      Module.tavroWake = null;
      clearTimeout(timer);
      callUserCallback(() => wakeUp(keyed));
    };
    const onKey = () => wake(1);
    const timer = setTimeout(() => wake(0), ms);
    Module.tavroWake = onKey;
  });
});

EM_JS(int, tavro_js_hidden, (), {
  return document.hidden ? 1 : 0;
});

EM_JS(void, tavro_js_yield, (), {
  // A message comes back at once, where a timer would wait at least 4 ms. In a hidden tab the
  // run waits for the next frame, which comes when the tab is shown again: held still, as a
  // paced run is there, rather than taking a whole core for nobody.
  Asyncify.handleSleep((wakeUp) => {
    if (document.hidden) {
      requestAnimationFrame(() => callUserCallback(wakeUp));
      return;
    }
    const channel = new MessageChannel();
    channel.port1.onmessage = () => callUserCallback(wakeUp);
    channel.port2.postMessage(0);
  });
});
// clang-format on

}  // namespace

namespace tavro::page {
std::string query() {
  char* text = tavro_js_query();
  std::string out = text;
  std::free(text);
  return out;
}

void takeKeys(bool taking) {
  tavro_js_take_keys(taking ? 1 : 0);
}

std::optional<KeyEvent> takeKey() {
  const int event = tavro_js_take_key();
  if (event < 0) return std::nullopt;
  return KeyEvent{event & 0xFFFF, (event & (1 << 16)) != 0, (event & (1 << 17)) != 0,
                  (event & (1 << 18)) != 0};
}

void showPicture(const uint8_t* rgba, int width, int height, int left, int top, int right,
                 int bottom) {
  tavro_js_show(rgba, width, height, left, top, right, bottom);
}

void setState(const char* state) {
  tavro_js_set_state(state);
}

void setPasses(uint64_t passes) {
  tavro_js_set_passes(static_cast<double>(passes));
}

void say(const std::string& line) {
  tavro_js_say(line.c_str());
}

void showProgress(double shown, double total) {
  tavro_js_progress(shown, total);
}

void hideProgress() {
  tavro_js_progress(0, -1);
}

void offerLink(const std::string& query) {
  tavro_js_offer_link(query.c_str());
}

void offerGif(const std::vector<uint8_t>& gif, uint64_t passes, uint32_t speed) {
  tavro_js_offer_gif(gif.data(), static_cast<int>(gif.size()), static_cast<double>(passes),
                     static_cast<int>(speed));
}

Choice takeChoice() {
  switch (tavro_js_take_choice()) {
    case 1:
      return Choice::share;
    case 2:
      return Choice::flyOn;
    case 3:
      return Choice::flyAgain;
    case 4:
      return Choice::saveGif;
    default:
      return Choice::none;
  }
}

void sleepFor(double ms) {
  // The pacer sleeps once a refresh, until the refresh's moment, and a timer wakes it then (a
  // frame's wait would end anywhere in the refresh period, and keys would wait longer). A hidden
  // page waits for its next frame instead, which does not come until it is seen again: the run
  // pauses while nobody can see it.
  if (tavro_js_hidden() != 0) {
    tavro_js_next_frame();
  } else {
    emscripten_sleep(static_cast<unsigned>(ms));  // timers fire late rather than early
  }
}

bool sleepUnlessKey(double ms) {
  // As sleepFor, but a key going down ends the timer's wait.
  if (tavro_js_hidden() != 0) {
    tavro_js_next_frame();
    return false;
  }
  return tavro_js_sleep_unless_key(ms) != 0;
}

void yieldMoment() {
  tavro_js_yield();
}

}  // namespace tavro::page
