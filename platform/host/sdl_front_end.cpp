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

// The VGA attribute controller's palette after a text mode set: colour 6
// is brown (DAC 14h), 8-15 the bright ones (38h-3Fh).
constexpr uint8_t AttributePalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                          0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

constexpr uint8_t BlinkEnabled = 0x20;  // 0040:0065 bit 5
// VGA blinks the cursor every 16 frames and blinking text every 32 (70 Hz).
constexpr uint64_t CursorPhaseNs = 16 * 1'000'000'000ull / 70;
constexpr uint64_t TextBlinkPhaseNs = 32 * 1'000'000'000ull / 70;

uint32_t DacColour(const uint8_t* dac, uint8_t index) {
  auto eight = [](uint8_t v) { return static_cast<uint32_t>((v << 2) | (v >> 4)) & 0xFF; };
  const uint8_t* e = dac + 3 * index;
  return 0xFF000000u | eight(e[0]) << 16 | eight(e[1]) << 8 | eight(e[2]);
}

// An 8-row glyph from a 16-row one: each pair of rows merged.
void SqueezeGlyph(const uint8_t* sixteen, uint8_t* eight) {
  for (int row = 0; row < 8; ++row) {
    eight[row] = static_cast<uint8_t>(sixteen[2 * row] | sixteen[2 * row + 1]);
  }
}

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
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(data[at] | data[at + 1] << 8 | data[at + 2] << 16 |
                                 uint32_t{data[at + 3]} << 24);
  };
  size_t header = 0, glyph_bytes = 0, count = 0;
  int height = 0;
  if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) {  // PSF1
    header = 4;
    height = data[3];
    glyph_bytes = static_cast<size_t>(height);
    count = data[2] & 0x01 ? 512 : 256;
  } else if (data.size() >= 32 && data[0] == 0x72 && data[1] == 0xB5 && data[2] == 0x4A &&
             data[3] == 0x86) {  // PSF2
    header = u32(8);
    count = u32(16);
    glyph_bytes = u32(20);
    height = static_cast<int>(u32(24));
    if (u32(28) > 8 || glyph_bytes != static_cast<size_t>(height)) {
      error = std::string(path) + ": glyphs wider than 8 pixels";
      return false;
    }
  } else {
    error = std::string(path) + ": not a PSF font";
    return false;
  }
  if (height < 1 || height > 32 || count < 256 || header > data.size() ||
      (data.size() - header) / glyph_bytes < 256) {
    error = std::string(path) + ": truncated or odd font";
    return false;
  }
  font.height = height;
  font.glyphs.assign(data.begin() + static_cast<ptrdiff_t>(header),
                     data.begin() + static_cast<ptrdiff_t>(header + 256 * glyph_bytes));
  return true;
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
  const uint8_t mode = BdaByte(bda::VideoMode) & 0x7F;
  if (mode > 3 && mode != 7) return false;
  int columns = BdaWord(bda::Columns);
  int rows = BdaByte(bda::RowsMinus1) + 1;
  if (columns < 1 || columns > 132) columns = 80;
  const uint16_t segment = mode == 7 ? 0xB000 : 0xB800;
  const uint16_t page_start = BdaWord(bda::PageStart);
  for (int cell = 0; cell < columns * rows; ++cell) {
    const auto offset = static_cast<uint16_t>(page_start + cell * 2);
    const uint8_t character = Memory()[pc::FarPtr{segment, offset}.Linear()];
    const uint8_t attribute =
        Memory()[pc::FarPtr{segment, static_cast<uint16_t>(offset + 1)}.Linear()];
    const bool blank = character == 0x00 || character == 0x20 || character == 0xFF;
    if (!blank || (attribute & 0x70) != 0) return false;
  }
  return true;
}

std::string TextAboveCursor(ColourDepth depth) {
  const uint8_t mode = BdaByte(bda::VideoMode) & 0x7F;
  if (mode > 3 && mode != 7) return std::string();
  ScreenImage screen;
  screen.monochrome = mode == 7;
  const uint16_t columns = BdaWord(bda::Columns);
  screen.columns = columns != 0 && columns <= 132 ? static_cast<uint8_t>(columns) : 80;
  const int rows = BdaByte(bda::RowsMinus1) + 1;
  const uint16_t position = BdaWord(bda::CursorPositions + (BdaByte(bda::ActivePage) & 7) * 2);
  int shown = (position >> 8) + ((position & 0xFF) != 0 ? 1 : 0);
  if (shown > rows) shown = rows;
  screen.rows = static_cast<uint8_t>(shown);
  const uint16_t segment = screen.monochrome ? 0xB000 : 0xB800;
  screen.cells = Memory() + pc::FarPtr{segment, BdaWord(bda::PageStart)}.Linear();
  screen.dac = DacEntries();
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
  if (!LoadPsfFont(Font8x16Path, font16_, font_error) || font16_.height != 16) {
    std::fprintf(stderr, "virtual PC: text shows without glyphs: %s (package console-data)\n",
                 font_error.empty() ? Font8x16Path : font_error.c_str());
    font16_.height = 16;
    font16_.glyphs.assign(256 * 16, 0);
  }
  // No installed 8x8 font is CP437 throughout: this one differs at 9Bh,
  // 9Dh and AFh, which come from the 8x16 font, squeezed.
  if (!LoadPsfFont(Font8x8Path, font8_, font_error) || font8_.height != 8) {
    font8_.height = 8;
    font8_.glyphs.assign(256 * 8, 0);
    for (int c = 0; c < 256; ++c) SqueezeGlyph(&font16_.glyphs[c * 16], &font8_.glyphs[c * 8]);
  } else {
    for (int c : {0x9B, 0x9D, 0xAF}) SqueezeGlyph(&font16_.glyphs[c * 16], &font8_.glyphs[c * 8]);
  }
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
  uint8_t mode = BdaByte(bda::VideoMode);
  if (mode == 0x13) {
    DrawGraphics();
  } else {
    DrawText(mode);
  }
}

void SdlFrontEnd::DrawGraphics() {
  const uint8_t* dac = DacEntries();
  uint32_t palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = DacColour(dac, static_cast<uint8_t>(i));
  canvas_.resize(320 * 200);
  const uint8_t* frame = At(pc::FarPtr{0xA000, 0});
  for (int i = 0; i < 320 * 200; ++i) canvas_[i] = palette[frame[i]];
  ShowCanvas(320, 200);
}

void SdlFrontEnd::DrawText(uint8_t mode) {
  int columns = BdaWord(bda::Columns);
  int rows = BdaByte(bda::RowsMinus1) + 1;
  int char_height = BdaWord(bda::CharHeight);
  if (columns < 1 || columns > 132) columns = 80;
  if (rows < 1 || rows > 60) rows = 25;
  const BitmapFont& font = char_height <= 8 ? font8_ : font16_;
  int cell_h = char_height <= 8 ? 8 : (char_height < 16 ? char_height : 16);
  constexpr int CellW = 9;
  int width = columns * CellW, height = rows * cell_h;
  canvas_.assign(static_cast<size_t>(width) * height, 0xFF000000u);

  const uint8_t* dac = DacEntries();
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = DacColour(dac, AttributePalette[i]);
  bool blink_mode = (BdaByte(bda::ModeControl) & BlinkEnabled) != 0;
  uint64_t now = NowNs();
  bool blink_off = (now / TextBlinkPhaseNs) % 2 == 1;
  bool cursor_on = (now / CursorPhaseNs) % 2 == 0;

  uint16_t segment = mode == 7 ? 0xB000 : 0xB800;
  uint16_t page_start = BdaWord(bda::PageStart);
  const uint8_t* memory = Memory();
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      uint16_t offset = static_cast<uint16_t>(page_start + (row * columns + column) * 2);
      uint32_t linear = pc::FarPtr{segment, offset}.Linear();
      uint8_t character = memory[linear];
      uint8_t attribute = memory[pc::FarPtr{segment, static_cast<uint16_t>(offset + 1)}.Linear()];
      uint8_t fg = attribute & 0x0F;
      uint8_t bg = blink_mode ? (attribute >> 4) & 0x07 : attribute >> 4;
      if (blink_mode && (attribute & 0x80) && blink_off) fg = bg;
      uint32_t fg_colour = colours[fg], bg_colour = colours[bg];
      const uint8_t* glyph = &font.glyphs[static_cast<size_t>(character) * font.height];
      // Line graphics (C0h-DFh) repeat their eighth column into the ninth.
      bool line_graphics = character >= 0xC0 && character <= 0xDF;
      for (int y = 0; y < cell_h; ++y) {
        uint8_t bits = y < font.height ? glyph[y] : 0;
        uint32_t* out = &canvas_[static_cast<size_t>(row * cell_h + y) * width + column * CellW];
        for (int x = 0; x < 8; ++x) out[x] = bits & (0x80 >> x) ? fg_colour : bg_colour;
        out[8] = line_graphics && (bits & 1) ? fg_colour : bg_colour;
      }
    }
  }

  uint16_t cursor = BdaWord(bda::CursorPositions);
  uint16_t shape = BdaWord(bda::CursorShape);
  int cursor_column = cursor & 0xFF, cursor_row = cursor >> 8;
  int start = (shape >> 8) & 0x1F, end = shape & 0x1F;
  bool hidden = (shape & 0x2000) != 0 || start > end;
  if (end < 8 && cell_h > 8) {
    // Lines given for 8-line cells, as the BIOS keeps them: the underline
    // (6-7) sits on the two lines above the last, others scale.
    if (start >= 6) {
      start = cell_h - 3;
      end = cell_h - 2;
    } else {
      start = start * cell_h / 8;
      end = (end + 1) * cell_h / 8 - 1;
    }
  }
  if (cursor_on && !hidden && cursor_column < columns && cursor_row < rows) {
    uint16_t offset = static_cast<uint16_t>(page_start + (cursor_row * columns + cursor_column) * 2 + 1);
    uint32_t colour = colours[memory[pc::FarPtr{segment, offset}.Linear()] & 0x0F];
    for (int y = start; y <= end && y < cell_h; ++y) {
      uint32_t* out = &canvas_[static_cast<size_t>(cursor_row * cell_h + y) * width + cursor_column * CellW];
      for (int x = 0; x < CellW; ++x) out[x] = colour;
    }
  }
  ShowCanvas(width, height);
}

void SdlFrontEnd::ShowCanvas(int width, int height) {
  canvas_width_ = width;
  canvas_height_ = height;
  if (width != screen_width_ || height != screen_height_) {
    if (screen_) SDL_DestroyTexture(screen_);
    screen_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!screen_) return;
    SDL_SetTextureScaleMode(screen_, SDL_ScaleModeNearest);
    screen_width_ = width;
    screen_height_ = height;
  }
  SDL_UpdateTexture(screen_, nullptr, canvas_.data(), width * 4);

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
