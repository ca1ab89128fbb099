// The virtual PC in a web page: canvas, keys and sound through the page.
#include "platform/host/browser/browser_front_end.h"
#include "platform/host/browser/web_keys.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/host/machine.h"
#include "platform/host/text_screen.h"

// The page's side (page.js): Module.showPicture, Module.playSound and
// Module.stopRequested.
EM_JS(void, js_show_picture, (const uint32_t* pixels, int width, int height), {
  if (Module.showPicture) Module.showPicture(HEAPU8.buffer, pixels, width, height);
});
EM_JS(void, js_play_sound, (const uint8_t* samples, int count, int rate_hz), {
  if (Module.playSound) Module.playSound(HEAPU8.subarray(samples, samples + count), rate_hz);
});
EM_JS(int, js_stop_requested, (), { return Module.stopRequested ? 1 : 0; });
// Whether the keyboard's focus is on one of the page's controls rather than
// on the screen (or nowhere in particular).
EM_JS(int, js_focus_on_page_control, (), {
  var focused = document.activeElement;
  return focused && focused.matches('button, input, select, textarea, a[href]') ? 1 : 0;
});
// Back to the page's event loop for one turn: a message to ourselves, which
// (unlike a timer of 0 ms, held back to 4 ms once timers nest) comes back
// as soon as the page has drawn and handled its events.
EM_JS(void, js_yield, (), {
  Asyncify.handleSleep(function(wake_up) {
    if (!Module.yieldChannel) Module.yieldChannel = new MessageChannel();
    Module.yieldChannel.port1.onmessage = function() { wake_up(); };
    Module.yieldChannel.port2.postMessage(0);
  });
});

// A key wait's sleep: back after `ms` or as soon as a key comes, whichever
// is first. The key's handler runs inside the program, so it wakes the
// sleep only once it has returned (a microtask).
EM_JS(void, js_await_key, (int ms), {
  Asyncify.handleSleep(function(wake_up) {
    var timer = 0;
    var done = function() {
      if (Module.keyCame !== done) return;
      Module.keyCame = null;
      clearTimeout(timer);
      wake_up();
    };
    Module.keyCame = done;
    timer = setTimeout(done, ms);
  });
});
EM_JS(void, js_key_came, (), {
  var wake = Module.keyCame;
  if (wake) Promise.resolve().then(wake);
});

namespace host {
namespace {

constexpr double FrameIntervalMs = 1000.0 / 60;
constexpr uint64_t RetraceWindowNs = 4'000'000;
constexpr double ScriptedYieldMs = 50;
constexpr size_t SoundBatchSamples = 512;
// A page's timers fire about 4 ms late once they nest (and a turn of the
// page's own work may come on top).
constexpr uint32_t PauseOvershootUs = 5000;
// A key wait wakes this long after the retrace that follows a blink phase
// change, so that Present (which draws just after a retrace) shows it.
constexpr uint64_t AfterRetraceNs = 1'000'000;
// Where CanvasScreen's state holds which parts of the picture blink
// (mode 13h: none).
constexpr size_t BlinkingPartsAt = 10;

struct WebKey {
  uint16_t code;  // 0: the break key
};

// Keys arrive from the page's event handler while the program is paused;
// PollInput hands them to the BIOS in order.
std::deque<WebKey> pending_keys;
std::vector<uint8_t> pending_sound;
uint32_t pending_sound_rate = 0;

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
  const std::string key = event->key;
  // A key typed at one of the page's buttons is the button's (Enter and
  // Space press it), as are the browser's own keys.
  if (js_focus_on_page_control() ||
      IsBrowserWebKey(key, event->ctrlKey, event->altKey, event->shiftKey, event->metaKey)) {
    return EM_FALSE;
  }
  if (IsBreakWebKey(key, event->ctrlKey)) {
    pending_keys.push_back(WebKey{0});
    js_key_came();
    return EM_TRUE;
  }
  const uint16_t code = BiosCodeOfWebKey(key, event->ctrlKey, event->altKey);
  if (code == 0) return EM_FALSE;  // the browser's own keys stay the browser's
  pending_keys.push_back(WebKey{code});
  js_key_came();
  return EM_TRUE;  // F1, F5 and the rest do not reach the browser
}

std::vector<uint8_t> ReadWholeFile(const char* path) {
  std::vector<uint8_t> data;
  FILE* file = std::fopen(path, "rb");
  if (!file) return data;
  uint8_t chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) data.insert(data.end(), chunk, chunk + got);
  std::fclose(file);
  return data;
}

void FlushSound() {
  if (pending_sound.empty()) return;
  js_play_sound(pending_sound.data(), static_cast<int>(pending_sound.size()),
                static_cast<int>(pending_sound_rate));
  pending_sound.clear();
}

}  // namespace

CanvasScreen::CanvasScreen() {
  std::string error;
  if (!ParsePsfFont(ReadWholeFile("/fonts/8x16.psf"), "8x16 font", fonts_.font16, error)) {
    std::fprintf(stderr, "virtual PC: text shows without glyphs: %s\n", error.c_str());
  }
  if (!ParsePsfFont(ReadWholeFile("/fonts/8x8.psf"), "8x8 font", fonts_.font8, error)) {
    fonts_.font8 = BitmapFont{};
  }
  CompleteFonts(fonts_);
}

// What the picture depends on: the cells (or the frame), the DAC, the
// cursor and the blink phases it shows. A page showing a still menu
// repaints only when the cursor or the blinking text changes phase.
void CanvasScreen::TakeState(const ScreenImage& screen, uint64_t now) {
  const bool graphics = screen.mode == 0x13;
  const uint8_t* source = graphics ? At(pc::FarPtr{0xA000, 0}) : screen.cells;
  const size_t source_bytes = graphics ? 64000 : size_t{screen.columns} * screen.rows * 2;
  state_.assign({screen.mode, screen.columns, screen.rows, screen.cursor_column, screen.cursor_row,
                 static_cast<uint8_t>(screen.cursor_shape), static_cast<uint8_t>(screen.cursor_shape >> 8),
                 screen.char_height, screen.blink_enabled,
                 static_cast<uint8_t>(graphics ? 0 : BlinkPhases(now) & BlinkingParts(screen)),
                 static_cast<uint8_t>(graphics ? 0 : BlinkingParts(screen))});
  state_.insert(state_.end(), screen.dac, screen.dac + 768);
  state_.insert(state_.end(), source, source + source_bytes);
}

void CanvasScreen::Show(bool even_unchanged) {
  const ScreenImage screen = VisibleScreen();
  const uint64_t now = NowNs();
  TakeState(screen, now);
  if (!even_unchanged && state_ == shown_state_) return;
  std::swap(state_, shown_state_);
  if (screen.mode == 0x13) {
    PaintGraphics(At(pc::FarPtr{0xA000, 0}), screen.dac, picture_);
  } else {
    PaintText(screen, fonts_, now, picture_);
  }
  js_show_picture(picture_.pixels.data(), picture_.width, picture_.height);
}

uint64_t CanvasScreen::NextChangeNs(uint64_t now_ns) {
  // A screen the picture does not show yet (the frame after the program's
  // last change, a blink phase) is due at the next frame.
  TakeState(VisibleScreen(), now_ns);
  if (state_ != shown_state_) return NextRetraceStartNs(now_ns) + AfterRetraceNs;
  // Nothing but the machine changes a picture in mode 13h, or one with no
  // cursor and no blinking text.
  if (shown_state_[BlinkingPartsAt] == 0) return UINT64_MAX;
  return NextRetraceStartNs(NextBlinkChangeNs(now_ns)) + AfterRetraceNs;
}

BrowserFrontEnd::BrowserFrontEnd() {
  pending_keys.clear();
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, OnKeyDown);
  listening_ = true;
}

BrowserFrontEnd::~BrowserFrontEnd() { Finish(); }

void BrowserFrontEnd::Present(bool force) {
  if (force) {
    FlushSound();
    screen_.Show(true);
    return;
  }
  // Drawing and the page's turn take milliseconds: both come just after a
  // retrace, once a frame, however busy the program is. The sound goes
  // with them: each hand-over is a WebAudio node of its own, which costs
  // the page far more than the samples in it.
  static double next_turn_ms = 0;
  const double now = emscripten_get_now();
  if (now < next_turn_ms || SinceRetraceStartNs(NowNs()) > RetraceWindowNs) return;
  next_turn_ms = now + FrameIntervalMs;
  FlushSound();
  screen_.Show(false);
  js_yield();
}

void BrowserFrontEnd::PollInput() {
  if (js_stop_requested()) EndRun(RunTimedOut);
  while (!pending_keys.empty()) {
    const WebKey key = pending_keys.front();
    pending_keys.pop_front();
    if (key.code == 0) {
      BreakKey();
    } else {
      PushKey(key.code);
    }
  }
}

void BrowserFrontEnd::Finish() {
  FlushSound();
  if (listening_) {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, nullptr);
    listening_ = false;
  }
}

void BrowserFrontEnd::Sound(const uint8_t* samples, size_t count, uint32_t rate_hz) {
  if (rate_hz != pending_sound_rate) {
    FlushSound();
    pending_sound_rate = rate_hz;
  }
  pending_sound.insert(pending_sound.end(), samples, samples + count);
  if (pending_sound.size() >= SoundBatchSamples) FlushSound();
}

void BrowserFrontEnd::Pause(uint32_t us) { emscripten_sleep((us + 999) / 1000); }

uint32_t BrowserFrontEnd::PauseOvershootUs() const { return host::PauseOvershootUs; }

// Asleep until a key, the machine's next need or the picture's next blink,
// not a millisecond at a time: a page on the menu wakes a few times a
// second.
void BrowserFrontEnd::AwaitKey(uint32_t idle_us) {
  if (!pending_keys.empty()) return;
  const uint64_t now = NowNs();
  uint64_t until = now + uint64_t{idle_us} * 1000;
  const uint64_t change = screen_.NextChangeNs(now);
  if (change < until) until = change;
  js_await_key(static_cast<int>((until - now + 999'999) / 1'000'000));
}

void ScriptedBrowserFrontEnd::Present(bool force) {
  const double now = emscripten_get_now();
  if (force || now >= next_yield_ms_) {
    next_yield_ms_ = now + ScriptedYieldMs;
    screen_.Show(force);
    js_yield();
  }
}

}  // namespace host

// For the page's tests: the visible text screen as mode, columns, rows,
// cursor column and row, then the cells.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* web_screen() {
  static std::vector<uint8_t> out;
  const host::ScreenImage screen = host::VisibleScreen();
  out.assign({screen.mode, screen.columns, screen.rows, screen.cursor_column, screen.cursor_row});
  out.insert(out.end(), screen.cells, screen.cells + screen.columns * screen.rows * 2);
  return out.data();
}
