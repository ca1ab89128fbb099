// Text cells and mode 13h frames painted into pixels.
#include "platform/host/screen_pixels.h"

namespace host {
namespace {

// VGA blinks the cursor every 16 frames and blinking text every 32 (70 Hz).
constexpr uint64_t CursorPhaseNs = 16 * 1'000'000'000ull / 70;
constexpr uint64_t TextBlinkPhaseNs = 32 * 1'000'000'000ull / 70;
constexpr uint16_t CursorOffBit = 0x2000;
constexpr int CellWidth = 9;

// An 8-row glyph from a 16-row one: each pair of rows merged.
void SqueezeGlyph(const uint8_t* sixteen, uint8_t* eight) {
  for (int row = 0; row < 8; ++row) {
    eight[row] = static_cast<uint8_t>(sixteen[2 * row] | sixteen[2 * row + 1]);
  }
}

}  // namespace

bool ParsePsfFont(const std::vector<uint8_t>& data, const char* name, BitmapFont& font,
                  std::string& error) {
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
      error = std::string(name) + ": glyphs wider than 8 pixels";
      return false;
    }
  } else {
    error = std::string(name) + ": not a PSF font";
    return false;
  }
  if (height < 1 || height > 32 || count < 256 || header > data.size() ||
      (data.size() - header) / glyph_bytes < 256) {
    error = std::string(name) + ": truncated or odd font";
    return false;
  }
  font.height = height;
  font.glyphs.assign(data.begin() + static_cast<ptrdiff_t>(header),
                     data.begin() + static_cast<ptrdiff_t>(header + 256 * glyph_bytes));
  return true;
}

void CompleteFonts(TextFonts& fonts) {
  if (fonts.font16.height != 16 || fonts.font16.glyphs.size() != 256 * 16) {
    fonts.font16.height = 16;
    fonts.font16.glyphs.assign(256 * 16, 0);
  }
  const uint8_t* sixteen = fonts.font16.glyphs.data();
  if (fonts.font8.height != 8 || fonts.font8.glyphs.size() != 256 * 8) {
    fonts.font8.height = 8;
    fonts.font8.glyphs.assign(256 * 8, 0);
    for (int c = 0; c < 256; ++c) SqueezeGlyph(&sixteen[c * 16], &fonts.font8.glyphs[c * 8]);
  } else {
    for (int c : {0x9B, 0x9D, 0xAF}) SqueezeGlyph(&sixteen[c * 16], &fonts.font8.glyphs[c * 8]);
  }
}

uint32_t DacColour(const uint8_t* dac, uint8_t index) {
  auto eight = [](uint8_t v) { return static_cast<uint32_t>((v << 2) | (v >> 4)) & 0xFF; };
  const uint8_t* e = dac + 3 * index;
  return 0xFF000000u | eight(e[0]) << 16 | eight(e[1]) << 8 | eight(e[2]);
}

void PaintGraphics(const uint8_t* frame, const uint8_t* dac, Picture& picture) {
  uint32_t palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = DacColour(dac, static_cast<uint8_t>(i));
  picture.width = 320;
  picture.height = 200;
  picture.pixels.resize(320 * 200);
  for (int i = 0; i < 320 * 200; ++i) picture.pixels[i] = palette[frame[i]];
}

unsigned BlinkPhases(uint64_t now_ns) {
  return static_cast<unsigned>((now_ns / CursorPhaseNs) % 2 | ((now_ns / TextBlinkPhaseNs) % 2) << 1);
}

unsigned BlinkingParts(const ScreenImage& screen) {
  if (!screen.text || screen.cells == nullptr) return 0;
  const uint16_t shape = screen.cursor_shape;
  const bool cursor_hidden = (shape & CursorOffBit) != 0 || ((shape >> 8) & 0x1F) > (shape & 0x1F) ||
                             screen.cursor_column >= screen.columns || screen.cursor_row >= screen.rows;
  unsigned parts = cursor_hidden ? 0 : 1;
  if (screen.blink_enabled) {
    const size_t cells = size_t{screen.columns} * screen.rows;
    for (size_t i = 0; i < cells; ++i) {
      if (screen.cells[i * 2 + 1] & 0x80) return parts | 2;
    }
  }
  return parts;
}

uint64_t NextBlinkChangeNs(uint64_t now_ns) {
  // The text blinks at every second turn of the cursor.
  return (now_ns / CursorPhaseNs + 1) * CursorPhaseNs;
}

void PaintText(const ScreenImage& screen, const TextFonts& fonts, uint64_t now_ns, Picture& picture) {
  const int columns = screen.columns, rows = screen.rows;
  const BitmapFont& font = screen.char_height <= 8 ? fonts.font8 : fonts.font16;
  const int cell_h = screen.char_height <= 8 ? 8 : (screen.char_height < 16 ? screen.char_height : 16);
  const int width = columns * CellWidth, height = rows * cell_h;
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(static_cast<size_t>(width) * height, 0xFF000000u);
  if (!screen.text || screen.cells == nullptr) return;

  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = DacColour(screen.dac, screen.palette[i] & 0x3F);
  const bool blink_mode = screen.blink_enabled;
  const unsigned phases = BlinkPhases(now_ns);
  const bool blink_off = (phases & 2) != 0;
  const bool cursor_on = (phases & 1) == 0;

  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const uint8_t* cell = screen.cells + (row * columns + column) * 2;
      const uint8_t character = cell[0], attribute = cell[1];
      uint8_t fg = attribute & 0x0F;
      const uint8_t bg = blink_mode ? (attribute >> 4) & 0x07 : attribute >> 4;
      if (blink_mode && (attribute & 0x80) && blink_off) fg = bg;
      const uint32_t fg_colour = colours[fg], bg_colour = colours[bg];
      const uint8_t* glyph = &font.glyphs[static_cast<size_t>(character) * font.height];
      const bool line_graphics = character >= 0xC0 && character <= 0xDF;
      for (int y = 0; y < cell_h; ++y) {
        const uint8_t bits = y < font.height ? glyph[y] : 0;
        uint32_t* out = &picture.pixels[static_cast<size_t>(row * cell_h + y) * width + column * CellWidth];
        for (int x = 0; x < 8; ++x) out[x] = bits & (0x80 >> x) ? fg_colour : bg_colour;
        out[8] = line_graphics && (bits & 1) ? fg_colour : bg_colour;
      }
    }
  }

  const uint16_t shape = screen.cursor_shape;
  const int cursor_column = screen.cursor_column, cursor_row = screen.cursor_row;
  int start = (shape >> 8) & 0x1F, end = shape & 0x1F;
  const bool hidden = (shape & CursorOffBit) != 0 || start > end;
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
    const uint8_t attribute = screen.cells[(cursor_row * columns + cursor_column) * 2 + 1];
    const uint32_t colour = colours[attribute & 0x0F];
    for (int y = start; y <= end && y < cell_h; ++y) {
      uint32_t* out = &picture.pixels[static_cast<size_t>(cursor_row * cell_h + y) * width + cursor_column * CellWidth];
      for (int x = 0; x < CellWidth; ++x) out[x] = colour;
    }
  }
}

}  // namespace host
