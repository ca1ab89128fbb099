// The SDL2 window front end: screen, keys and sound of the virtual PC.
#include "platform/host/sdl_front_end.h"

#include <SDL2/SDL.h>
#include <zlib.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/headless_front_end.h"
#include "platform/host/machine.h"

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

constexpr NamedKey NamedKeys[] = {
    {SDLK_ESCAPE, 0x011B}, {SDLK_RETURN, 0x1C0D}, {SDLK_KP_ENTER, 0x1C0D},
    {SDLK_BACKSPACE, 0x0E08}, {SDLK_TAB, 0x0F09},  {SDLK_UP, 0x4800},
    {SDLK_DOWN, 0x5000},   {SDLK_LEFT, 0x4B00},   {SDLK_RIGHT, 0x4D00},
    {SDLK_HOME, 0x4700},   {SDLK_END, 0x4F00},    {SDLK_PAGEUP, 0x4900},
    {SDLK_PAGEDOWN, 0x5100}, {SDLK_INSERT, 0x5200}, {SDLK_DELETE, 0x5300},
    {SDLK_F1, 0x3B00},     {SDLK_F2, 0x3C00},     {SDLK_F3, 0x3D00},
    {SDLK_F4, 0x3E00},     {SDLK_F5, 0x3F00},     {SDLK_F6, 0x4000},
    {SDLK_F7, 0x4100},     {SDLK_F8, 0x4200},     {SDLK_F9, 0x4300},
    {SDLK_F10, 0x4400},    {SDLK_F11, 0x8500},    {SDLK_F12, 0x8600},
};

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

SdlFrontEnd::~SdlFrontEnd() { Finish(); }

bool SdlFrontEnd::Open(const char* title) {
  if (open_) return true;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error_ = SDL_GetError();
    return false;
  }
  sdl_started_ = true;
  if (HeadlessVideoDriver() && std::getenv("SDL_VIDEODRIVER") == nullptr) {
    // With no display SDL falls back to a window nobody sees, which would
    // wait for keys that can never come.
    error_ = "no display to show it on (DISPLAY and WAYLAND_DISPLAY are not set)";
    Finish();
    return false;
  }
  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (window_ && !renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!window_ || !renderer_) {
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
        if (event.type == SDL_QUIT || event.type == SDL_KEYDOWN) done = true;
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
  if (upscaled_) SDL_DestroyTexture(upscaled_);
  if (screen_) SDL_DestroyTexture(screen_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  upscaled_ = screen_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  screen_width_ = screen_height_ = upscaled_width_ = upscaled_height_ = 0;
  if (open_ && leave_text_in_terminal_ && ::isatty(STDOUT_FILENO)) {
    leave_text_in_terminal_ = false;
    const std::string lines = TextAboveCursor(ChooseColourDepth(
        std::getenv(ColourOverrideVariable), std::getenv("COLORTERM"), std::getenv("TERM")));
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    std::fflush(stdout);
  }
  open_ = false;
  if (sdl_started_) {
    SDL_Quit();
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
  const int width = picture_.width, height = picture_.height;
  if (width != screen_width_ || height != screen_height_) {
    if (screen_) SDL_DestroyTexture(screen_);
    screen_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!screen_) return;
    SDL_SetTextureScaleMode(screen_, SDL_ScaleModeNearest);
    screen_width_ = width;
    screen_height_ = height;
  }
  SDL_UpdateTexture(screen_, nullptr, picture_.pixels.data(), width * 4);

  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  // The largest 4:3 picture that fits, centred.
  SDL_Rect target;
  if (out_w * 3 >= out_h * 4) {
    target.h = out_h;
    target.w = out_h * 4 / 3;
  } else {
    target.w = out_w;
    target.h = out_w * 3 / 4;
  }
  target.x = (out_w - target.w) / 2;
  target.y = (out_h - target.h) / 2;

  // Whole-pixel scaling first (nearest: sharp pixels), then a smooth scale
  // to the 4:3 picture, so pixels are even and circles round.
  int k = height > 0 ? (target.h + height - 1) / height : 1;
  if (k < 1) k = 1;
  while (k > 1 && (width * k > 4096 || height * k > 4096)) --k;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (SDL_RenderTargetSupported(renderer_) && k > 1) {
    if (width * k != upscaled_width_ || height * k != upscaled_height_) {
      if (upscaled_) SDL_DestroyTexture(upscaled_);
      upscaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_TARGET, width * k, height * k);
      if (upscaled_) SDL_SetTextureScaleMode(upscaled_, SDL_ScaleModeLinear);
      upscaled_width_ = width * k;
      upscaled_height_ = height * k;
    }
  }
  if (upscaled_ && k > 1 && upscaled_width_ == width * k && SDL_SetRenderTarget(renderer_, upscaled_) == 0) {
    SDL_RenderCopy(renderer_, screen_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, upscaled_, nullptr, &target);
  } else {
    SDL_RenderCopy(renderer_, screen_, nullptr, &target);
  }
  SDL_RenderPresent(renderer_);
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
        }
        break;
      default:
        break;
    }
  }
}

// ------------------------------------------------------------------- Sound
bool SdlFrontEnd::OpenAudio(uint32_t rate_hz) {
  if (audio_device_) {
    SDL_CloseAudioDevice(audio_device_);
    audio_device_ = 0;
  }
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "virtual PC: no sound: %s\n", SDL_GetError());
    audio_failed_ = true;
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
    std::fprintf(stderr, "virtual PC: no sound: %s\n", SDL_GetError());
    audio_failed_ = true;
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
