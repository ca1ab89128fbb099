// What shows the virtual PC to a person (or to a test): screen, keys, beep.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// The machine calls these from its waits (host::Idle) and from the BIOS.
// Implementations read the screen from host::Memory() and the DAC, and put
// keys into the BIOS ring with host::PushKey / host::BreakKey.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Show the screen if a frame is due (at most ~60 per second); `force`
  // shows it now (mode changes, the end of the run).
  virtual void Present(bool force) = 0;
  // Deliver the keys the person typed since the last call.
  virtual void PollInput() = 0;
  // The PC speaker was switched on.
  virtual void Beep() = 0;
  // Restore whatever the front end changed (terminal modes, windows). Safe
  // to call twice and from a signal handler's restore path.
  virtual void Finish() = 0;

  // The program asked the BIOS for a key (INT 16h 00h/01h/10h/11h) and the
  // ring was empty. A scripted front end takes its next steps here. This
  // default does nothing and says so: the machine then stops calling it, so
  // a program's key check after every byte it draws costs no call.
  virtual void KeyboardPolledEmpty() { ignores_empty_polls = true; }
  bool ignores_empty_polls = false;
  // The program has ended with `exit_code`; Finish follows. A front end that
  // shows the screen in a terminal may leave the last screen behind, as DOS
  // leaves it on the display.
  virtual void ProgramEnded(int /*exit_code*/) {}
  // The program's standard output. Default: written to the Linux stdout.
  virtual void StandardOutput(const char* bytes, size_t count);
  // The sound card played `count` unsigned 8-bit mono samples (128 is
  // silence) at `rate_hz`, the next ones in order, as machine time passed.
  // Default: not heard.
  virtual void Sound(const uint8_t* /*samples*/, size_t /*count*/, uint32_t /*rate_hz*/) {}
  // The program waits for a person on the wall clock (a key wait, a delay):
  // give the CPU back for `us` microseconds. Default: the thread sleeps. A
  // front end whose thread must keep serving its own events (a web page)
  // yields to them instead.
  virtual void Pause(uint32_t us);
  // How much longer than asked a Pause may last (a web page's timers fire
  // about 4 ms late). The machine sleeps only once it owes at least this
  // much, and a delay makes up what the pause before it overslept, up to
  // this, so that delays add up to their time. Default: none to speak of.
  virtual uint32_t PauseOvershootUs() const { return 0; }
  // The program waits for a key (INT 16h 00h/10h, nothing in the ring) on
  // the wall clock, and nothing else the machine runs falls due within
  // `idle_us`: give the CPU back until a key comes, at most that long (and
  // less if the front end's own picture changes sooner). The machine looks
  // again after it. Default: a pause of a millisecond.
  virtual void AwaitKey(uint32_t idle_us);
};

// Shows nothing, types nothing.
class NullFrontEnd : public FrontEnd {
 public:
  void Present(bool) override {}
  void PollInput() override {}
  void Beep() override {}
  void Finish() override {}
};

}  // namespace host
