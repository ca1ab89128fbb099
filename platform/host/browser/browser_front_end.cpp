// The virtual PC in a web page: canvas, keys and sound through the page.
#include "platform/host/browser/browser_front_end.h"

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

namespace host {
namespace {

constexpr double FrameIntervalMs = 1000.0 / 60;
constexpr uint64_t RetraceWindowNs = 4'000'000;
constexpr double ScriptedYieldMs = 50;
constexpr size_t SoundBatchSamples = 512;

struct WebKey {
  uint16_t code;  // 0: the break key
};

// Keys arrive from the page's event handler while the program is paused;
// PollInput hands them to the BIOS in order.
std::deque<WebKey> pending_keys;
std::vector<uint8_t> pending_sound;
uint32_t pending_sound_rate = 0;

struct NamedKey {
  const char* name;
  uint16_t code;
};

constexpr NamedKey NamedKeys[] = {
    {"Escape", 0x011B},  {"Enter", 0x1C0D},     {"Backspace", 0x0E08}, {"Tab", 0x0F09},
    {"ArrowUp", 0x4800}, {"ArrowDown", 0x5000}, {"ArrowLeft", 0x4B00}, {"ArrowRight", 0x4D00},
    {"Home", 0x4700},    {"End", 0x4F00},       {"PageUp", 0x4900},    {"PageDown", 0x5100},
    {"Insert", 0x5200},  {"Delete", 0x5300},    {"F1", 0x3B00},        {"F2", 0x3C00},
    {"F3", 0x3D00},      {"F4", 0x3E00},        {"F5", 0x3F00},        {"F6", 0x4000},
    {"F7", 0x4100},      {"F8", 0x4200},        {"F9", 0x4300},        {"F10", 0x4400},
    {"F11", 0x8500},     {"F12", 0x8600},
};

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
  const std::string key = event->key;
  if (IsBreakWebKey(key, event->ctrlKey)) {
    pending_keys.push_back(WebKey{0});
    return EM_TRUE;
  }
  const uint16_t code = BiosCodeOfWebKey(key, event->ctrlKey, event->altKey);
  if (code == 0) return EM_FALSE;  // the browser's own keys stay the browser's
  pending_keys.push_back(WebKey{code});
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

uint16_t BiosCodeOfWebKey(const std::string& key, bool ctrl, bool alt) {
  for (const NamedKey& named : NamedKeys) {
    if (key == named.name) return named.code;
  }
  if (key.size() != 1) return 0;  // modifiers alone, dead keys, characters beyond ASCII
  const char c = key[0];
  if (c < 0x20 || c > 0x7E) return 0;
  const uint16_t code = KeyCodeOfCharacter(c);
  if (ctrl || alt) {
    const char letter = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (letter < 'a' || letter > 'z') return 0;
    const uint16_t scan = static_cast<uint16_t>(KeyCodeOfCharacter(letter) & 0xFF00);
    return ctrl ? static_cast<uint16_t>(scan | (letter - 'a' + 1)) : scan;
  }
  return code;
}

bool IsBreakWebKey(const std::string& key, bool ctrl) {
  return ctrl && (key == "c" || key == "C" || key == "Pause" || key == "Cancel");
}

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

void CanvasScreen::Show(bool even_unchanged) {
  const ScreenImage screen = VisibleScreen();
  const bool graphics = screen.mode == 0x13;
  // What the picture depends on: the cells (or the frame), the DAC, the
  // cursor and the blink phases. A page showing a still menu repaints only
  // when the cursor or the blinking text changes phase.
  const uint64_t now = NowNs();
  const uint8_t* source = graphics ? At(pc::FarPtr{0xA000, 0}) : screen.cells;
  const size_t source_bytes = graphics ? 64000 : size_t{screen.columns} * screen.rows * 2;
  state_.assign({screen.mode, screen.columns, screen.rows, screen.cursor_column, screen.cursor_row,
                 static_cast<uint8_t>(screen.cursor_shape), static_cast<uint8_t>(screen.cursor_shape >> 8),
                 screen.char_height, screen.blink_enabled,
                 static_cast<uint8_t>(graphics ? 0 : BlinkPhases(now))});
  state_.insert(state_.end(), screen.dac, screen.dac + 768);
  state_.insert(state_.end(), source, source + source_bytes);
  if (!even_unchanged && state_ == shown_state_) return;
  std::swap(state_, shown_state_);
  if (graphics) {
    PaintGraphics(source, screen.dac, picture_);
  } else {
    PaintText(screen, fonts_, now, picture_);
  }
  js_show_picture(picture_.pixels.data(), picture_.width, picture_.height);
}

BrowserFrontEnd::BrowserFrontEnd() {
  pending_keys.clear();
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, OnKeyDown);
  listening_ = true;
}

BrowserFrontEnd::~BrowserFrontEnd() { Finish(); }

void BrowserFrontEnd::Present(bool force) {
  FlushSound();
  if (force) {
    screen_.Show(true);
    return;
  }
  // Drawing and the page's turn take milliseconds: both come just after a
  // retrace, once a frame, however busy the program is.
  static double next_turn_ms = 0;
  const double now = emscripten_get_now();
  if (now < next_turn_ms || SinceRetraceStartNs(NowNs()) > RetraceWindowNs) return;
  next_turn_ms = now + FrameIntervalMs;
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
