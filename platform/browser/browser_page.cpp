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

// ---- Keys: down, up and the keyboard lost. ----
// Every key event waits in Module.tavroKeys as CHANGE * 65536 + the packed key press (CHANGE 0
// down, 1 up, 2 all up). Module.tavroKeyEvent is the one way in, for the keyboard here and for
// any on-page buttons, which send a key's down and up like a keyboard. A key comes up as the
// press it gave going down, whatever Shift did in between; the browser's own repeats of a held
// key are dropped unless the host's repeat was asked for.
EM_JS(void, tavro_js_take_keys, (int taking, int hostRepeats), {
  if (!Module.tavroKeys) {
    Module.tavroKeys = [];
    Module.tavroHeld = new Map();  // KeyboardEvent.code -> packed press
    Module.tavroKeyEvent = (change, packed) => {
      if (Module.tavroTaking) Module.tavroKeys.push(change * 65536 + packed);
    };
    const keyText = _malloc(64);
    window.addEventListener("keydown", (e) => {
      if (!Module.tavroTaking) return;
      const altGraph = e.getModifierState && e.getModifierState("AltGraph");
      const modifiers = (e.ctrlKey && !altGraph ? 1 : 0) | (e.altKey && !altGraph ? 2 : 0) |
                        (e.shiftKey ? 4 : 0) | (e.metaKey ? 8 : 0);
      stringToUTF8(e.key, keyText, 64);
      const packed = _tavro_page_key(keyText, modifiers);
      if (packed === -1) return;
      e.preventDefault();
      if (packed < 0) return;
      if (e.repeat && !Module.tavroHostRepeats) return;
      Module.tavroHeld.set(e.code, packed);
      Module.tavroKeyEvent(0, packed);
    });
    window.addEventListener("keyup", (e) => {
      if (!Module.tavroHeld.has(e.code)) return;
      const packed = Module.tavroHeld.get(e.code);
      Module.tavroHeld.delete(e.code);
      Module.tavroKeyEvent(1, packed);
    });
    const allUp = () => {
      Module.tavroHeld.clear();
      Module.tavroKeyEvent(2, 0);
    };
    window.addEventListener("blur", allUp);
    document.addEventListener("visibilitychange", () => { if (document.hidden) allUp(); });
  }
  Module.tavroTaking = taking !== 0;
  Module.tavroHostRepeats = hostRepeats !== 0;
  if (!Module.tavroTaking) {
    Module.tavroKeys.length = 0;
    Module.tavroHeld.clear();
  }
});

EM_JS(int, tavro_js_take_key, (), {
  const keys = Module.tavroKeys;
  return keys && keys.length > 0 ? keys.shift() : -1;
});
// ---- End of keys. ----

EM_JS(void, tavro_js_show, (const uint8_t* rgba, int width, int height, int first, int last), {
  const canvas = Module.canvas;
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
    first = 0;
    last = height - 1;
  }
  // Only the rows that changed are drawn: less for the page and the compositor to redo.
  // Opaque: the compositor has nothing to blend.
  Module.screenContext = Module.screenContext || canvas.getContext("2d", { alpha: false, desynchronized: true });
  const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  Module.screenContext.putImageData(new ImageData(pixels, width, height), 0, 0, 0, first,
                                       width, last - first + 1);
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

// The two waits that give the browser the thread (named in ASYNCIFY_IMPORTS). The program is
// taken up again as a user callback, so that its own end (exit) ends it quietly there too.
EM_JS(void, tavro_js_next_frame, (), {
  Asyncify.handleSleep((wakeUp) => requestAnimationFrame(() => callUserCallback(wakeUp)));
});

EM_JS(void, tavro_js_yield, (), {
  // A message comes back at once, where a timer would wait at least 4 ms.
  Asyncify.handleSleep((wakeUp) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => callUserCallback(wakeUp);
    channel.port2.postMessage(0);
  });
});
// clang-format on

}  // namespace

namespace tavro::page {
namespace {
// A frame of a 60 Hz display.
constexpr double kFrameMs = 1000.0 / 60;
}  // namespace

std::string query() {
  char* text = tavro_js_query();
  std::string out = text;
  std::free(text);
  return out;
}

void takeKeys(bool taking, bool hostRepeats) {
  tavro_js_take_keys(taking ? 1 : 0, hostRepeats ? 1 : 0);
}

std::optional<PageKey> takeKey() {
  const int event = tavro_js_take_key();
  if (event < 0) return std::nullopt;
  const int change = event >> 16;
  return PageKey{change == 0   ? KeyChange::down
                 : change == 1 ? KeyChange::up
                               : KeyChange::allUp,
                 event & 0xFFFF};
}

void showPicture(const uint8_t* rgba, int width, int height, int firstRow, int lastRow) {
  tavro_js_show(rgba, width, height, firstRow, lastRow);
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

void sleepFor(double ms) {
  // A short wait ends at the browser's next frame, a long one after its time: the browser wakes
  // the program about as often as it draws, and the pacer catches up on what the frame cost.
  if (ms < kFrameMs) {
    tavro_js_next_frame();
  } else {
    emscripten_sleep(static_cast<unsigned>(ms + 0.5));
  }
}

void yieldMoment() {
  tavro_js_yield();
}

}  // namespace tavro::page
