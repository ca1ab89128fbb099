// The video BIOS (INT 10h) of the adapter the machine has: mode set and
// get, cursor, scrolling, character output, the DAC calls, the character
// sets, and the adapter queries programs use to tell VGA, EGA and older
// cards apart.
#include "platform/host/internal.h"

namespace host {
namespace {

struct VideoBiosState {
  Adapter adapter = Adapter::Vga;
};

VideoBiosState video;

bool IsEgaOrVga() { return video.adapter == Adapter::Vga || video.adapter == Adapter::Ega; }

bool Supports(uint8_t mode) {
  switch (video.adapter) {
    case Adapter::Vga: return mode <= 3 || mode == 7 || mode == 0x13;
    case Adapter::Ega: return mode <= 3 || mode == 7;
    case Adapter::Cga: return mode <= 3;
    case Adapter::Mda: return mode == 7;
  }
  return false;
}

uint8_t Mode() { return BdaByte(bda::VideoMode); }
bool TextMode() { return Mode() <= 3 || Mode() == 7; }
uint16_t TextSegment() { return Mode() == 7 ? 0xB000 : 0xB800; }
uint8_t Columns() { return static_cast<uint8_t>(BdaWord(bda::Columns)); }
uint8_t Rows() { return static_cast<uint8_t>(BdaByte(bda::RowsMinus1) + 1); }

// Scan lines of a text screen, which the character height divides into rows.
uint16_t TextScanLines() {
  switch (video.adapter) {
    case Adapter::Vga: return 400;
    case Adapter::Ega: return 350;
    case Adapter::Cga: return 200;
    case Adapter::Mda: return 350;
  }
  return 400;
}

uint8_t DefaultCharHeight(uint8_t mode) {
  if (mode == 0x13) return 8;
  switch (video.adapter) {
    case Adapter::Vga: return 16;
    case Adapter::Ega: return 14;
    case Adapter::Cga: return 8;
    case Adapter::Mda: return 14;
  }
  return 16;
}

// The regen length the BIOS keeps at 0040:004C: whole 256-byte blocks.
uint16_t PageBytes(uint8_t columns, uint8_t rows) {
  uint32_t bytes = uint32_t{columns} * rows * 2;
  return static_cast<uint16_t>((bytes + 0xFF) & ~0xFFu);
}

uint16_t CursorWord(uint8_t page) {
  return BdaWord(static_cast<uint16_t>(bda::CursorPositions + 2 * (page & 7)));
}
void SetCursorWord(uint8_t page, uint8_t row, uint8_t column) {
  SetBdaWord(static_cast<uint16_t>(bda::CursorPositions + 2 * (page & 7)),
             static_cast<uint16_t>(row << 8 | column));
}

pc::FarPtr CellAt(uint8_t page, uint8_t row, uint8_t column) {
  uint16_t start = static_cast<uint16_t>(BdaWord(bda::PageBytes) * (page & 7));
  return pc::FarPtr{TextSegment(),
                    static_cast<uint16_t>(start + (row * Columns() + column) * 2)};
}

uint8_t* Cell(pc::FarPtr at) { return At(at); }

void SetMode(uint8_t request) {
  uint8_t mode = request & 0x7F;
  bool keep_memory = request & 0x80;
  if (!Supports(mode)) return;
  bool text = mode != 0x13;
  uint8_t columns = mode == 0 || mode == 1 || mode == 0x13 ? 40 : 80;
  SetBdaByte(bda::VideoMode, mode);
  SetBdaWord(bda::Columns, columns);
  SetBdaWord(bda::PageBytes, mode == 0x13 ? 0x2000 : PageBytes(columns, 25));
  SetBdaWord(bda::PageStart, 0);
  for (uint8_t page = 0; page < 8; ++page) SetCursorWord(page, 0, 0);
  SetBdaByte(bda::ActivePage, 0);
  const pc::Port crtc = mode == 7 ? pc::ports::CrtcIndexMono : pc::ports::CrtcIndexColour;
  SetBdaWord(bda::CrtcPort, crtc.number);
  static constexpr uint8_t ModeControl[8] = {0x2C, 0x28, 0x2D, 0x29, 0, 0, 0, 0x29};
  SetBdaByte(bda::ModeControl, mode == 0x13 ? 0x29 : ModeControl[mode & 7]);
  SetBdaByte(bda::Palette, 0x30);
  SetBdaByte(bda::RowsMinus1, 24);
  SetBdaWord(bda::CharHeight, DefaultCharHeight(mode));
  // Lines 6-7 in CGA terms on every adapter, monochrome included (the
  // BIOS scales them to the character cell), as DOSBox reports it.
  if (text) SetBdaWord(bda::CursorShape, 0x0607);
  if (IsEgaOrVga()) {
    uint8_t info = BdaByte(bda::EgaInfo);
    SetBdaByte(bda::EgaInfo, static_cast<uint8_t>((info & 0x7F) | (keep_memory ? 0x80 : 0)));
  }
  if (!keep_memory) {
    if (text) {
      pc::Fill16Far(pc::FarPtr{TextSegment(), 0}, 0x0720, 0x4000);  // blank, grey on black
    } else {
      pc::Fill16Far(pc::FarPtr{0xA000, 0}, 0x0000, 0x8000);
    }
  }
  if (video.adapter == Adapter::Vga) DacLoadDefaults(mode);
  CurrentFrontEnd().Present(true);
}

void LoadFont(uint8_t height) {
  if (!TextMode()) return;
  if (video.adapter == Adapter::Ega && height == 16) return;  // no 8x16 set on an EGA
  uint8_t rows = static_cast<uint8_t>(TextScanLines() / height);
  SetBdaByte(bda::RowsMinus1, static_cast<uint8_t>(rows - 1));
  SetBdaWord(bda::CharHeight, height);
  // The regen length at 004Ch stays as the mode set left it.
  // The cursor goes to the two lines above the bottom one; 8x8 keeps 6-7.
  uint16_t shape = height == 8 ? 0x0607 : static_cast<uint16_t>((height - 3) << 8 | (height - 2));
  SetBdaWord(bda::CursorShape, shape);
  CurrentFrontEnd().Present(true);
}

void Scroll(const pc::Regs& regs, bool up) {
  if (!TextMode()) return;
  uint8_t page = BdaByte(bda::ActivePage);
  uint8_t top = regs.ch, left = regs.cl, bottom = regs.dh, right = regs.dl;
  if (bottom >= Rows()) bottom = static_cast<uint8_t>(Rows() - 1);
  if (right >= Columns()) right = static_cast<uint8_t>(Columns() - 1);
  if (top > bottom || left > right) return;
  uint8_t height = static_cast<uint8_t>(bottom - top + 1);
  uint8_t lines = regs.al == 0 || regs.al > height ? height : regs.al;
  uint16_t width_bytes = static_cast<uint16_t>((right - left + 1) * 2);
  uint16_t blank = static_cast<uint16_t>(regs.bh << 8 | ' ');
  for (uint8_t i = 0; i < height; ++i) {
    uint8_t row = up ? static_cast<uint8_t>(top + i) : static_cast<uint8_t>(bottom - i);
    if (i + lines < height) {
      uint8_t from = up ? static_cast<uint8_t>(row + lines) : static_cast<uint8_t>(row - lines);
      pc::MoveFar(CellAt(page, row, left), CellAt(page, from, left), width_bytes);
    } else {
      pc::Fill16Far(CellAt(page, row, left), blank, static_cast<uint16_t>(right - left + 1));
    }
  }
}

void WriteCells(const pc::Regs& regs, bool with_attribute) {
  if (!TextMode()) return;
  uint16_t cursor = CursorWord(regs.bh);
  pc::FarPtr at = CellAt(regs.bh, static_cast<uint8_t>(cursor >> 8), static_cast<uint8_t>(cursor));
  for (uint16_t i = 0; i < regs.cx; ++i) {
    pc::FarPtr cell = at + static_cast<uint16_t>(2 * i);
    Cell(cell)[0] = regs.al;
    if (with_attribute) Cell(cell)[1] = regs.bl;
  }
}

void Teletype(uint8_t character) {
  if (!TextMode()) return;
  uint8_t page = BdaByte(bda::ActivePage);
  uint16_t cursor = CursorWord(page);
  uint8_t row = static_cast<uint8_t>(cursor >> 8), column = static_cast<uint8_t>(cursor);
  switch (character) {
    case 0x07:
      CurrentFrontEnd().Beep();
      return;
    case 0x08:
      if (column > 0) --column;
      break;
    case 0x0A:
      ++row;
      break;
    case 0x0D:
      column = 0;
      break;
    default:
      Cell(CellAt(page, row, column))[0] = character;
      if (++column >= Columns()) {
        column = 0;
        ++row;
      }
      break;
  }
  if (row >= Rows()) {
    // The new line takes the attribute of the cell the cursor was on.
    row = static_cast<uint8_t>(Rows() - 1);
    pc::Regs scroll{};
    scroll.al = 1;
    scroll.bh = Cell(CellAt(page, row, column))[1];
    scroll.dh = row;
    scroll.dl = static_cast<uint8_t>(Columns() - 1);
    Scroll(scroll, true);
  }
  SetCursorWord(page, row, column);
}

void DacCalls(pc::Regs& regs) {
  if (video.adapter != Adapter::Vga) return;
  switch (regs.al) {
    case 0x03:  // blink (BL=1) or bright backgrounds (BL=0)
      SetBdaByte(bda::ModeControl, static_cast<uint8_t>((BdaByte(bda::ModeControl) & ~0x20) |
                                                        (regs.bl & 1 ? 0x20 : 0)));
      return;
    case 0x10:
      DacSet(regs.bl, regs.dh, regs.ch, regs.cl);
      return;
    case 0x12:
      for (uint16_t i = 0; i < regs.cx; ++i) {
        const uint8_t* rgb = At(pc::FarPtr{regs.es, static_cast<uint16_t>(regs.dx + 3 * i)});
        DacSet(static_cast<uint8_t>(regs.bx + i), rgb[0], rgb[1], rgb[2]);
      }
      return;
    case 0x15:
      DacGet(regs.bl, regs.dh, regs.ch, regs.cl);
      return;
    case 0x17:
      for (uint16_t i = 0; i < regs.cx; ++i) {
        uint8_t* rgb = At(pc::FarPtr{regs.es, static_cast<uint16_t>(regs.dx + 3 * i)});
        DacGet(static_cast<uint8_t>(regs.bx + i), rgb[0], rgb[1], rgb[2]);
      }
      return;
    default:
      return;
  }
}

void CharacterSets(pc::Regs& regs) {
  if (!IsEgaOrVga()) return;
  switch (regs.al) {
    case 0x11: LoadFont(14); return;
    case 0x12: LoadFont(8); return;
    case 0x14: LoadFont(16); return;
    case 0x30:  // font information
      regs.cx = BdaWord(bda::CharHeight);
      regs.dl = BdaByte(bda::RowsMinus1);
      regs.es = 0xF000;
      regs.ebp = 0xFA6E;
      return;
    default:
      return;
  }
}

void AlternateSelect(pc::Regs& regs) {
  if (!IsEgaOrVga()) return;  // older BIOSes leave every register alone
  if (regs.bl == 0x10) {  // EGA information
    regs.bh = Mode() == 7 ? 1 : 0;  // monochrome or colour addressing
    regs.bl = 3;                    // 256 KB
    regs.ch = 0;                    // feature bits
    regs.cl = 0x09;                 // switches: colour display, 350/400 lines
    return;
  }
  if (video.adapter == Adapter::Vga && regs.bl >= 0x30 && regs.bl <= 0x36) {
    regs.al = 0x12;  // function supported
  }
}

void VideoInterrupt(pc::Regs& regs) {
  switch (regs.ah) {
    case 0x00:
      SetMode(regs.al);
      return;
    case 0x01:
      SetBdaWord(bda::CursorShape, regs.cx);
      CurrentFrontEnd().Present(false);
      return;
    case 0x02:
      SetCursorWord(regs.bh, regs.dh, regs.dl);
      ChargeWork(CurrentPace().cursor_move_ns);
      return;
    case 0x03: {
      uint16_t cursor = CursorWord(regs.bh);
      regs.dh = static_cast<uint8_t>(cursor >> 8);
      regs.dl = static_cast<uint8_t>(cursor);
      regs.cx = BdaWord(bda::CursorShape);
      return;
    }
    case 0x05:
      if (regs.al < 8) {
        SetBdaByte(bda::ActivePage, regs.al);
        SetBdaWord(bda::PageStart, static_cast<uint16_t>(BdaWord(bda::PageBytes) * regs.al));
      }
      return;
    case 0x06:
    case 0x07:
      Scroll(regs, regs.ah == 0x06);
      return;
    case 0x08: {
      if (!TextMode()) return;
      uint16_t cursor = CursorWord(regs.bh);
      const uint8_t* cell = Cell(CellAt(regs.bh, static_cast<uint8_t>(cursor >> 8),
                                        static_cast<uint8_t>(cursor)));
      regs.al = cell[0];
      regs.ah = cell[1];
      return;
    }
    case 0x09:
    case 0x0A:
      WriteCells(regs, regs.ah == 0x09);
      return;
    case 0x0E:
      Teletype(regs.al);
      return;
    case 0x0F:
      regs.al = static_cast<uint8_t>(Mode() | (BdaByte(bda::EgaInfo) & 0x80));
      regs.ah = Columns();
      regs.bh = BdaByte(bda::ActivePage);
      return;
    case 0x10:
      DacCalls(regs);
      return;
    case 0x11:
      CharacterSets(regs);
      return;
    case 0x12:
      AlternateSelect(regs);
      return;
    case 0x1A:  // display combination
      if (video.adapter == Adapter::Vga && regs.al == 0x00) {
        regs.ax = 0x001A;
        regs.bl = Mode() == 7 ? 0x07 : 0x08;  // VGA with mono or colour display
        regs.bh = 0x00;
      }
      return;
    case 0x1C:  // save/restore video state
      if (video.adapter == Adapter::Vga && regs.al <= 2) {
        if (regs.al == 0) regs.bx = 0x000F;  // 64-byte blocks for the state asked in CX
        regs.al = 0x1C;
      }
      return;
    default:
      return;
  }
}

}  // namespace

void ResetVideoBios(Adapter adapter) {
  video = VideoBiosState{};
  video.adapter = adapter;
  SetRomRoutine(0x10, VideoInterrupt);
  if (IsEgaOrVga()) {
    SetBdaByte(bda::EgaInfo, 0x60);   // 256 KB, EGA/VGA active
    SetBdaByte(bda::EgaSwitches, 0x09);
  }
  if (adapter == Adapter::Vga) {
    SetBdaByte(bda::VgaFlags, 0x51);  // 400 lines, display switching, VGA active
    SetBdaByte(bda::DisplayCombination, 0x0B);
  }
  SetMode(adapter == Adapter::Mda ? 0x07 : 0x03);
}

}  // namespace host

namespace pc::bios {

namespace {

// A program hooked INT 10h: the call goes through its vector.
[[gnu::noinline]] void SetCursorPositionThroughVector(uint8_t row, uint8_t column) {
  Regs r{};
  r.ah = 0x02;
  r.bh = 0;  // page 0
  r.dx = static_cast<uint16_t>(row << 8 | column);  // DH row, DL column
  Interrupt(0x10, r);
}

}  // namespace

// INT 10h 02h on page 0, straight to the routine while the vector leads to it.
// Inlined into the programs' loops at link time; GCC, compiling this file
// alone, cannot promise that and says so.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
[[gnu::always_inline]] void SetCursorPosition(uint8_t row, uint8_t column) {
  if (!host::RomVectorInPlace(0x10)) return SetCursorPositionThroughVector(row, column);
  host::SetCursorWord(0, row, column);
  host::ChargeWorkIfPaced(host::CurrentPace().cursor_move_ns);
}
#pragma GCC diagnostic pop

}  // namespace pc::bios
