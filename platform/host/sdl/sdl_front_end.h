// The SDL2 window front end: the virtual PC's screen in a window (mode 13h
// through the DAC, text modes from the system's CP437 console font), its
// keys from the window, and the sound card's samples played by SDL.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/front_end.h"
#include "platform/host/screen_pixels.h"
#include "platform/host/terminal/terminal_frame.h"

struct SDL_Window;

namespace host {

// Reads a PSF1 or PSF2 console font (gzip-compressed or not) of glyphs 8
// pixels wide; false with `error` saying why.
bool LoadPsfFont(const char* path, BitmapFont& font, std::string& error);

// The console fonts read at run time: CP437 in the order of the codes.
constexpr const char* Font8x16Path = "/usr/share/consolefonts/default8x16.psf.gz";
constexpr const char* Font8x8Path = "/usr/share/consolefonts/cp865-8x8.psf.gz";

// The BIOS code for a key from the window (SDL keycode and modifiers), or 0
// when the key gives none here (printable characters come as text input).
uint16_t BiosCodeOfKey(int32_t sdl_keycode, uint16_t sdl_modifiers);

// Whether a key pressed in the window ends the wait on the last screen: a
// key the PC's keyboard buffer would take, not a shift, control, Alt or
// lock key alone (an Alt-Tab away must not close it), nor a key's repeat.
bool KeyEndsTheLastScreen(int32_t sdl_keycode, bool repeat);

// The text screen as it stands above the DOS prompt: its rows above the
// cursor (and the cursor's row when the cursor is past its start), as
// coloured lines for a terminal's main screen. Empty in graphics modes.
std::string TextAboveCursor(ColourDepth depth);

// True in a text mode whose page holds nothing but blanks on black: a
// program that ended with only its standard output (which goes to the
// terminal) has nothing in the window worth keeping up.
bool BlankTextScreen();

// The picture (ARGB, width x height) in a window of out_width x out_height
// pixels: the largest 4:3 rectangle that fits, centred, on black. Each
// pixel is first enlarged to a whole number of pixels, then the result is
// scaled smoothly to the rectangle, so pixels stay even and sharp and a
// circle stays round. `scaler` keeps the plan between calls of one size.
struct PictureScaler {
  struct Tap {
    int a, b;  // source pixels
    int w;     // weight of b, of 256
  };
  int width = 0, height = 0, target_width = 0, target_height = 0;
  std::vector<Tap> columns, rows;
  std::vector<uint32_t> wide_rows;  // each source row across the rectangle
};
void ScalePicture(const uint32_t* picture, int width, int height, uint32_t* out, int out_width,
                  int out_height, PictureScaler& scaler);

// The window's size when it opens: 960x720 where that fits in nine tenths
// of the desktop's usable area (room for the title bar and the borders),
// else the largest 4:3 size that does; 960x720 when the area is unknown (0).
void FirstWindowSize(int usable_width, int usable_height, int& width, int& height);

class SdlFrontEnd : public FrontEnd {
 public:
  SdlFrontEnd() = default;
  ~SdlFrontEnd() override;

  // Opens the window (and SDL's video and audio); false with Error() set.
  bool Open(const char* title = "Virtual PC");
  const char* Error() const { return error_.c_str(); }

  // When set, Finish keeps the last screen up until a key or the window's
  // close (not under the dummy and offscreen video drivers, nor when it is a
  // blank text screen, nor from the destructor).
  void KeepLastScreen(bool keep) { keep_last_screen_ = keep; }
  // When set, Finish writes the last text screen's rows above the cursor to
  // standard output once the window is gone, if that is a terminal: what DOS
  // would leave above its prompt stays in the terminal.
  void LeaveTextInTerminal(bool leave) { leave_text_in_terminal_ = leave; }

  void Present(bool force) override;
  // Keys into the BIOS ring. Ctrl-Break and Ctrl-C are the break key. The
  // window's close gives the break key too, so the program ends the way it
  // ends on Ctrl-Break; a second close ends it at once (exit code 255).
  void PollInput() override;
  void Beep() override {}
  void Finish() override;
  // U8 mono at the card's rate, 512-sample buffers, about 1024 samples of
  // lead; the device opens at the first samples, after the window exists.
  void Sound(const uint8_t* samples, size_t count, uint32_t rate_hz) override;

  // The last picture drawn, before scaling: 320x200 in mode 13h, 9-pixel
  // cells in text modes; ARGB.
  const std::vector<uint32_t>& Canvas() const { return picture_.pixels; }
  int CanvasWidth() const { return picture_.width; }
  int CanvasHeight() const { return picture_.height; }

  bool AudioOpen() const { return audio_device_ != 0; }
  uint32_t AudioRate() const { return audio_rate_; }

 private:
  void DrawFrame();
  bool OpenAudio(uint32_t rate_hz);
  // The audio device cannot be had: one line on stderr, then silence.
  void NoSound();
  void FlushSound();
  void ShowCanvas();

  SDL_Window* window_ = nullptr;
  Picture picture_;
  std::vector<uint32_t> shown_;  // the picture the window shows now, at this size:
  int shown_width_ = 0, shown_height_ = 0;
  bool redraw_ = true;           // the window needs drawing whatever it shows
  PictureScaler scaler_;
  std::vector<uint32_t> frame_;  // the window's pixels, ARGB
  TextFonts fonts_;
  bool open_ = false;
  bool sdl_started_ = false;
  bool keep_last_screen_ = false;
  bool display_gone_ = false;  // ending from the destructor: no more calls into it
  bool leave_text_in_terminal_ = false;
  int closes_ = 0;
  std::chrono::steady_clock::time_point next_frame_{};
  uint32_t audio_device_ = 0;
  uint32_t audio_rate_ = 0;
  bool audio_failed_ = false;
  std::vector<uint8_t> pending_sound_;
  std::string error_;
};

}  // namespace host
