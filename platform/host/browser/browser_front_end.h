// The web page front end: the virtual PC compiled to WebAssembly, its
// screen in a canvas, its keys from the page, the sound card through
// WebAudio. The page's script (page.js) owns the canvas and the audio; this
// side hands it pictures and samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/host/front_end.h"
#include "platform/host/headless/headless_front_end.h"
#include "platform/host/screen_pixels.h"

namespace host {

// The screen into the page's canvas: the picture painted and handed over
// only when it changed (or `even_unchanged`).
class CanvasScreen {
 public:
  // Reads the fonts embedded at /fonts (8x16 and 8x8 PSF).
  CanvasScreen();
  void Show(bool even_unchanged);
  // When the picture should next change: at the next frame if it is not
  // what the screen shows now, else at the frame after the cursor's or the
  // text's next blink; UINT64_MAX: not by itself.
  uint64_t NextChangeNs(uint64_t now_ns);

 private:
  void TakeState(const ScreenImage& screen, uint64_t now_ns);

  TextFonts fonts_;
  Picture picture_;
  std::vector<uint8_t> state_, shown_state_;  // what the picture was painted from
};

// A person at the page, on the wall clock.
class BrowserFrontEnd : public FrontEnd {
 public:
  BrowserFrontEnd();
  ~BrowserFrontEnd() override;

  void Present(bool force) override;
  // The keys the page queued; the page's stop request ends the run.
  void PollInput() override;
  void Beep() override {}
  void Finish() override;
  void Sound(const uint8_t* samples, size_t count, uint32_t rate_hz) override;
  // Yields to the page's event loop for the time asked.
  void Pause(uint32_t us) override;
  uint32_t PauseOvershootUs() const override;
  // Sleeps until a key comes, at most `idle_us` and no longer than the
  // picture stays as it is.
  void AwaitKey(uint32_t idle_us) override;

 private:
  CanvasScreen screen_;
  bool listening_ = false;
};

// A scripted run in the page (tests): the headless front end's script and
// results, on the virtual clock, with the screen shown in the canvas and
// the page's event loop served now and then.
class ScriptedBrowserFrontEnd : public HeadlessFrontEnd {
 public:
  using HeadlessFrontEnd::HeadlessFrontEnd;
  void Present(bool force) override;

 private:
  CanvasScreen screen_;
  double next_yield_ms_ = 0;  // wall clock: the page gets a turn every 50 ms
};

}  // namespace host
