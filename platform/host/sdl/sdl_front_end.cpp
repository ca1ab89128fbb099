// The SDL2 window front end: screen, keys and sound of the virtual PC.
#include "platform/host/sdl/sdl_front_end.h"

#include <SDL2/SDL.h>
#include <zlib.h>

#include <dlfcn.h>
#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/headless/headless_front_end.h"
#include "platform/host/machine.h"
#include "platform/host/pc_keys.h"

namespace host {
namespace {

constexpr int FrameIntervalUs = 1'000'000 / 60;
constexpr uint32_t SoundBufferSamples = 512;
constexpr uint32_t SoundLeadSamples = 1024;
constexpr uint32_t SoundQueueLimit = 16384;  // beyond this the stream lags: start over
constexpr size_t SoundFlushSamples = 256;
constexpr uint8_t Silence = 128;

struct NamedKey {
  SDL_Keycode key;
  uint16_t code;
};

// The window's named keys, by the names the PC's key table gives them.
constexpr NamedKey NamedKeys[] = {
    {SDLK_ESCAPE, PcKeyCode("Escape")},     {SDLK_RETURN, PcKeyCode("Enter")},
    {SDLK_KP_ENTER, PcKeyCode("Enter")},    {SDLK_BACKSPACE, PcKeyCode("Backspace")},
    {SDLK_TAB, PcKeyCode("Tab")},           {SDLK_UP, PcKeyCode("ArrowUp")},
    {SDLK_DOWN, PcKeyCode("ArrowDown")},    {SDLK_LEFT, PcKeyCode("ArrowLeft")},
    {SDLK_RIGHT, PcKeyCode("ArrowRight")},  {SDLK_HOME, PcKeyCode("Home")},
    {SDLK_END, PcKeyCode("End")},           {SDLK_PAGEUP, PcKeyCode("PageUp")},
    {SDLK_PAGEDOWN, PcKeyCode("PageDown")}, {SDLK_INSERT, PcKeyCode("Insert")},
    {SDLK_DELETE, PcKeyCode("Delete")},     {SDLK_F1, PcKeyCode("F1")},
    {SDLK_F2, PcKeyCode("F2")},             {SDLK_F3, PcKeyCode("F3")},
    {SDLK_F4, PcKeyCode("F4")},             {SDLK_F5, PcKeyCode("F5")},
    {SDLK_F6, PcKeyCode("F6")},             {SDLK_F7, PcKeyCode("F7")},
    {SDLK_F8, PcKeyCode("F8")},             {SDLK_F9, PcKeyCode("F9")},
    {SDLK_F10, PcKeyCode("F10")},           {SDLK_F11, PcKeyCode("F11")},
    {SDLK_F12, PcKeyCode("F12")},
};

// ALSA writes every step of a failed open to stderr (nine lines when there
// is no card); SDL hands the failure back as one error, which is said
// instead. SDL loads ALSA at run time, so it is quietened the same way.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
  static bool done = false;
  if (done) return;
  done = true;
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);  // kept: the handler stays
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  auto set_handler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set_handler) set_handler(IgnoreAlsaError);
}

bool HeadlessVideoDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

}  // namespace

bool LoadPsfFont(const char* path, BitmapFont& font, std::string& error) {
  gzFile file = gzopen(path, "rb");  // reads plain files too
  if (!file) {
    error = std::string("cannot open ") + path;
    return false;
  }
  std::vector<uint8_t> data;
  uint8_t chunk[8192];
  int got;
  while ((got = gzread(file, chunk, sizeof chunk)) > 0) {
    data.insert(data.end(), chunk, chunk + got);
    if (data.size() > (1u << 22)) break;  // no console font is this large
  }
  gzclose(file);
  if (got < 0) {
    error = std::string("cannot read ") + path;
    return false;
  }
  return ParsePsfFont(data, path, font, error);
}

uint16_t BiosCodeOfKey(int32_t sdl_keycode, uint16_t sdl_modifiers) {
  bool ctrl = (sdl_modifiers & KMOD_CTRL) != 0;
  bool alt = (sdl_modifiers & KMOD_ALT) != 0;
  for (const NamedKey& key : NamedKeys) {
    if (key.key == sdl_keycode) return key.code;
  }
  if (sdl_keycode >= 'a' && sdl_keycode <= 'z' && (ctrl || alt)) {
    uint16_t scan = static_cast<uint16_t>(KeyCodeOfCharacter(static_cast<char>(sdl_keycode)) & 0xFF00);
    return ctrl ? static_cast<uint16_t>(scan | (sdl_keycode - 'a' + 1)) : scan;
  }
  if (sdl_keycode >= '0' && sdl_keycode <= '9' && alt) {
    // Alt with the top-row digits: scan codes 78h-81h, no character.
    int digit = sdl_keycode == '0' ? 10 : sdl_keycode - '1';
    return static_cast<uint16_t>((0x78 + digit) << 8);
  }
  return 0;
}

bool KeyEndsTheLastScreen(int32_t sdl_keycode, bool repeat) {
  switch (sdl_keycode) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL:
    case SDLK_LALT: case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI: case SDLK_MODE:
    case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK:
      return false;
    default:
      return !repeat;
  }
}

bool BlankTextScreen() {
  const ScreenImage screen = VisibleScreen();
  if (!screen.text) return false;
  for (int cell = 0; cell < screen.columns * screen.rows; ++cell) {
    const uint8_t character = screen.cells[cell * 2];
    const uint8_t attribute = screen.cells[cell * 2 + 1];
    const bool blank = character == 0x00 || character == 0x20 || character == 0xFF;
    if (!blank || (attribute & 0x70) != 0) return false;
  }
  return true;
}

std::string TextAboveCursor(ColourDepth depth) {
  ScreenImage screen = VisibleScreen();
  if (!screen.text) return std::string();
  int shown = screen.cursor_row + (screen.cursor_column != 0 ? 1 : 0);
  if (shown < screen.rows) screen.rows = static_cast<uint8_t>(shown);
  std::string lines;
  FrameRenderer(depth).RenderLines(screen, lines);
  return lines;
}

namespace {

// The largest 4:3 rectangle within width x height.
void LargestFourByThree(int width, int height, int& out_width, int& out_height) {
  if (width * 3 >= height * 4) {
    out_height = height;
    out_width = height * 4 / 3;
  } else {
    out_width = width;
    out_height = width * 3 / 4;
  }
}

// One axis of the scale: output position i takes source pixels a and b,
// b with weight w of 256. The picture is first enlarged k times (each pixel
// a k-wide run, k the smallest whole factor that reaches the output
// size, at least 1) and that is scaled linearly to the output size, so a
// blend appears only where two source pixels meet.
void PlanAxis(int source, int output, std::vector<PictureScaler::Tap>& taps) {
  taps.resize(static_cast<size_t>(output));
  int k = source > 0 ? (output + source - 1) / source : 1;
  if (k < 1) k = 1;
  const int64_t enlarged = int64_t{source} * k;
  for (int i = 0; i < output; ++i) {
    // The output pixel's centre in the enlarged picture, in 1/256 pixels.
    int64_t at = ((2 * int64_t{i} + 1) * enlarged * 256 / (2 * int64_t{output})) - 128;
    if (at < 0) at = 0;
    int64_t left = at >> 8;
    int w = static_cast<int>(at & 255);
    int64_t right = left + 1 < enlarged ? left + 1 : left;
    PictureScaler::Tap& tap = taps[static_cast<size_t>(i)];
    tap.a = static_cast<int>(left / k);
    tap.b = static_cast<int>(right / k);
    tap.w = tap.a == tap.b ? 0 : w;
  }
}

uint32_t Blend(uint32_t p, uint32_t q, int w) {
  if (w == 0) return p;
  const uint32_t rb = ((p & 0xFF00FFu) * static_cast<uint32_t>(256 - w) +
                       (q & 0xFF00FFu) * static_cast<uint32_t>(w)) >> 8;
  const uint32_t g = ((p & 0x00FF00u) * static_cast<uint32_t>(256 - w) +
                      (q & 0x00FF00u) * static_cast<uint32_t>(w)) >> 8;
  return 0xFF000000u | (rb & 0xFF00FFu) | (g & 0x00FF00u);
}

}  // namespace

void ScalePicture(const uint32_t* picture, int width, int height, uint32_t* out, int out_width,
                  int out_height, PictureScaler& scaler) {
  std::fill(out, out + static_cast<size_t>(out_width) * out_height, 0xFF000000u);
  if (width < 1 || height < 1 || out_width < 1 || out_height < 1) return;
  // The largest 4:3 picture that fits, centred.
  int target_w, target_h;
  LargestFourByThree(out_width, out_height, target_w, target_h);
  if (target_w < 1 || target_h < 1) return;
  const int left = (out_width - target_w) / 2, top = (out_height - target_h) / 2;
  if (scaler.width != width || scaler.height != height || scaler.target_width != target_w ||
      scaler.target_height != target_h) {
    PlanAxis(width, target_w, scaler.columns);
    PlanAxis(height, target_h, scaler.rows);
    scaler.width = width;
    scaler.height = height;
    scaler.target_width = target_w;
    scaler.target_height = target_h;
  }
  // Each source row scaled across once; output rows copy or blend two.
  scaler.wide_rows.resize(static_cast<size_t>(height) * target_w);
  for (int y = 0; y < height; ++y) {
    const uint32_t* in = picture + static_cast<size_t>(y) * width;
    uint32_t* wide = &scaler.wide_rows[static_cast<size_t>(y) * target_w];
    for (int x = 0; x < target_w; ++x) {
      const PictureScaler::Tap& c = scaler.columns[static_cast<size_t>(x)];
      wide[x] = Blend(in[c.a], in[c.b], c.w);
    }
  }
  for (int y = 0; y < target_h; ++y) {
    const PictureScaler::Tap& r = scaler.rows[static_cast<size_t>(y)];
    const uint32_t* upper = &scaler.wide_rows[static_cast<size_t>(r.a) * target_w];
    const uint32_t* lower = &scaler.wide_rows[static_cast<size_t>(r.b) * target_w];
    uint32_t* row = out + static_cast<size_t>(top + y) * out_width + left;
    if (r.w == 0) {
      std::memcpy(row, upper, static_cast<size_t>(target_w) * 4);
    } else {
      for (int x = 0; x < target_w; ++x) row[x] = Blend(upper[x], lower[x], r.w);
    }
  }
}

void FirstWindowSize(int usable_width, int usable_height, int& width, int& height) {
  width = 960;
  height = 720;
  const int room_width = usable_width * 9 / 10, room_height = usable_height * 9 / 10;
  if (room_width < 4 || room_height < 3) return;
  if (width <= room_width && height <= room_height) return;
  LargestFourByThree(room_width, room_height, width, height);
}

SdlFrontEnd::~SdlFrontEnd() {
  // Still open here, the process is being ended from elsewhere (the display
  // library ends it when the display goes away): no key can come any more,
  // and a call into a display that is gone may wait for ever, so the window
  // and the display's connection go with the process.
  keep_last_screen_ = false;
  display_gone_ = open_;
  Finish();
}

bool SdlFrontEnd::Open(const char* title) {
  if (open_) return true;
  // Only the display systems the environment names are tried (SDL_VIDEODRIVER
  // still decides if set): probing one that is not there makes its library
  // complain on stderr, and SDL's headless drivers would give a window
  // nobody sees, waiting for keys that can never come.
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* x11 = std::getenv("DISPLAY");
  std::string named;
  std::string drivers;
  if (wayland && *wayland) {
    named = std::string("WAYLAND_DISPLAY=") + wayland;
    drivers = "wayland";
  }
  if (x11 && *x11) {
    named += (named.empty() ? "DISPLAY=" : " or DISPLAY=") + std::string(x11);
    drivers += drivers.empty() ? "x11" : ",x11";
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.empty() ? "KMSDRM" : drivers.c_str());
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error_ = named.empty() ? "no display to show it on (DISPLAY and WAYLAND_DISPLAY are not set)"
                           : "no display at " + named + " (" + SDL_GetError() + ")";
    return false;
  }
  sdl_started_ = true;
  // The picture is scaled here and copied to the window as it is: a GL
  // texture in between would cost a GL that draws on the CPU more than the
  // copy (the environment variable still decides if set).
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  // A window larger than the screen would show only part of the picture.
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{};
  int width, height;
  FirstWindowSize(usable.w, usable.h, width, height);
  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_ || !SDL_GetWindowSurface(window_)) {
    error_ = SDL_GetError();
    Finish();
    return false;
  }
  std::string font_error;
  if (!LoadPsfFont(Font8x16Path, fonts_.font16, font_error) || fonts_.font16.height != 16) {
    std::fprintf(stderr, "virtual PC: text shows without glyphs: %s (package console-data)\n",
                 font_error.empty() ? Font8x16Path : font_error.c_str());
  }
  if (!LoadPsfFont(Font8x8Path, fonts_.font8, font_error)) fonts_.font8 = BitmapFont{};
  CompleteFonts(fonts_);
  SDL_StartTextInput();
  open_ = true;
  closes_ = 0;
  Present(true);
  return true;
}

void SdlFrontEnd::Finish() {
  if (open_ && keep_last_screen_ && closes_ == 0 && !HeadlessVideoDriver() &&
      !BlankTextScreen()) {
    keep_last_screen_ = false;
    FlushSound();
    Present(true);
    for (bool done = false; !done;) {
      SDL_Event event;
      while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) done = true;
        if (event.type == SDL_KEYDOWN &&
            KeyEndsTheLastScreen(event.key.keysym.sym, event.key.repeat != 0)) {
          done = true;
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          Present(true);
        }
      }
      SDL_Delay(20);
    }
  }
  if (audio_device_) {
    SDL_CloseAudioDevice(audio_device_);
    audio_device_ = 0;
  }
  if (window_ && !display_gone_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  shown_width_ = shown_height_ = 0;
  if (open_ && leave_text_in_terminal_ && ::isatty(STDOUT_FILENO)) {
    leave_text_in_terminal_ = false;
    std::string lines = TextAboveCursor(
        ChooseColourDepth(nullptr, std::getenv("COLORTERM"), std::getenv("TERM")));
    // The program's own output ended its line, but the terminal may have
    // echoed keys typed into it since (a Ctrl-C shows as "^C"): the rows
    // start on a cleared line, so none is shifted or wrapped.
    if (!lines.empty()) lines.insert(0, "\r\x1b[K");
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    std::fflush(stdout);
  }
  open_ = false;
  if (sdl_started_) {
    if (!display_gone_) SDL_Quit();
    sdl_started_ = false;
  }
}

// ------------------------------------------------------------------ Screen
void SdlFrontEnd::Present(bool force) {
  if (!open_) return;
  FlushSound();
  auto now = std::chrono::steady_clock::now();
  if (!force && now < next_frame_) return;
  next_frame_ = now + std::chrono::microseconds(FrameIntervalUs);
  if (force) redraw_ = true;
  DrawFrame();
}

void SdlFrontEnd::DrawFrame() {
  const ScreenImage screen = VisibleScreen();
  if (screen.mode == 0x13) {
    PaintGraphics(At(pc::FarPtr{0xA000, 0}), screen.dac, picture_);
  } else {
    PaintText(screen, fonts_, NowNs(), picture_);
  }
  ShowCanvas();
}

void SdlFrontEnd::ShowCanvas() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  // A picture the window already shows is not drawn again: a program that
  // redraws the same screen (or a scope between two refills of its ring)
  // costs nothing.
  if (!redraw_ && surface->w == shown_width_ && surface->h == shown_height_ &&
      picture_.pixels == shown_) {
    return;
  }
  shown_ = picture_.pixels;
  shown_width_ = surface->w;
  shown_height_ = surface->h;
  redraw_ = false;
  frame_.resize(static_cast<size_t>(surface->w) * surface->h);
  ScalePicture(picture_.pixels.data(), picture_.width, picture_.height, frame_.data(), surface->w,
               surface->h, scaler_);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  SDL_ConvertPixels(surface->w, surface->h, SDL_PIXELFORMAT_ARGB8888, frame_.data(), surface->w * 4,
                    surface->format->format, surface->pixels, surface->pitch);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(window_);
}

// -------------------------------------------------------------------- Keys
void SdlFrontEnd::PollInput() {
  if (!open_) return;
  FlushSound();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        // Closing the window is the break key; the program ends as it does
        // on Ctrl-Break. If it does not, the second close ends it.
        if (++closes_ == 1) {
          BreakKey();
        } else {
          pc::Exit(255);
        }
        break;
      case SDL_KEYDOWN: {
        SDL_Keycode key = event.key.keysym.sym;
        uint16_t modifiers = event.key.keysym.mod;
        bool ctrl = (modifiers & KMOD_CTRL) != 0;
        if (ctrl && (key == SDLK_PAUSE || key == SDLK_SCROLLLOCK || key == SDLK_c)) {
          BreakKey();
          break;
        }
        uint16_t code = BiosCodeOfKey(key, modifiers);
        if (code != 0) PushKey(code);
        break;
      }
      case SDL_TEXTINPUT:
        for (const char* c = event.text.text; *c; ++c) {
          auto byte = static_cast<unsigned char>(*c);
          if (byte >= 0x20 && byte <= 0x7E) PushKey(KeyCodeOfCharacter(static_cast<char>(byte)));
        }
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          next_frame_ = {};  // redraw at the next chance
          redraw_ = true;
        }
        break;
      default:
        break;
    }
  }
}

// ------------------------------------------------------------------- Sound
void SdlFrontEnd::NoSound() {
  std::fprintf(stderr, "%s: no sound, playing on silently: %s\n", program_invocation_short_name,
               SDL_GetError());
  audio_failed_ = true;
}

bool SdlFrontEnd::OpenAudio(uint32_t rate_hz) {
  if (audio_device_) {
    SDL_CloseAudioDevice(audio_device_);
    audio_device_ = 0;
  }
  QuietAlsa();
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    NoSound();
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(rate_hz);
  want.format = AUDIO_U8;
  want.channels = 1;
  want.samples = SoundBufferSamples;
  want.callback = nullptr;  // samples are queued
  SDL_AudioSpec have{};
  // Any difference (the rate above all) is converted by SDL.
  audio_device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (audio_device_ == 0) {
    NoSound();
    return false;
  }
  audio_rate_ = rate_hz;
  SDL_PauseAudioDevice(audio_device_, 0);  // the window exists: Open came first
  return true;
}

void SdlFrontEnd::Sound(const uint8_t* samples, size_t count, uint32_t rate_hz) {
  if (!open_ || audio_failed_ || count == 0) return;
  if (rate_hz != audio_rate_ || audio_device_ == 0) {
    FlushSound();
    pending_sound_.clear();
    if (!OpenAudio(rate_hz)) return;
  }
  pending_sound_.insert(pending_sound_.end(), samples, samples + count);
  if (pending_sound_.size() >= SoundFlushSamples) FlushSound();
}

void SdlFrontEnd::FlushSound() {
  if (audio_device_ == 0 || pending_sound_.empty()) return;
  uint32_t queued = SDL_GetQueuedAudioSize(audio_device_);
  if (queued > SoundQueueLimit) {
    SDL_ClearQueuedAudio(audio_device_);
    queued = 0;
  }
  if (queued == 0) {
    // Starting, or after a gap: a lead of silence absorbs the machine's
    // uneven pace.
    uint8_t lead[SoundLeadSamples];
    std::memset(lead, Silence, sizeof lead);
    SDL_QueueAudio(audio_device_, lead, sizeof lead);
  }
  SDL_QueueAudio(audio_device_, pending_sound_.data(), static_cast<uint32_t>(pending_sound_.size()));
  pending_sound_.clear();
}

}  // namespace host
