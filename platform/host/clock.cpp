// The machine's clock: the wall clock for a person, or virtual time that
// moves only when the program waits, so a scripted run is fast and repeats.
#include <algorithm>
#include <chrono>

#include "platform/host/devices/sound_blaster.h"
#include "platform/host/internal.h"

namespace host {
namespace {

struct ClockState {
  ClockKind kind = ClockKind::Virtual;
  uint64_t virtual_ns = 0;
  std::chrono::steady_clock::time_point real_start;
  // The front end is offered a frame and input once per millisecond of
  // machine time, not at every retrace poll.
  uint64_t next_front_end_ns = 0;
  bool idling = false;
  // On the wall clock, idle polls read the clock only every `poll_stride`
  // calls: a program polling the keyboard after every byte it draws must not
  // pay a clock read per byte. The stride follows the program's pace: it
  // grows (up to MaxPollStride) while the reads come well within
  // ClockReadPeriodNs and drops back to 1 at the first read that comes late,
  // so a program that slows down waits at most MaxPollStride of its polls
  // for the timer and the front end.
  uint32_t poll_stride = 1;
  uint64_t last_clock_read_ns = 0;
  // On the wall clock, the time by which what the program owes is over:
  // its waits at their virtual cost while the sound card plays (see
  // PaceWait), its work at its pace (see ChargeWork).
  uint64_t owed_until_ns = 0;
  bool paying = false;
  Pace pace;
  uint64_t work_ns = 0;  // work charged, not yet owed
};

constexpr uint64_t ClockReadPeriodNs = 20'000;
constexpr uint32_t MaxPollStride = 1024;

ClockState clock_state;

}  // namespace

uint32_t polls_until_clock_read = 1;

namespace {

constexpr uint64_t FrontEndPeriodNs = 1'000'000;
// Shorter pauses are not worth a sleep: they are added up until they are.
constexpr uint64_t MinPauseNs = 1'000'000;
// How far a program's work may lag behind its pace and still catch up.
constexpr uint64_t PaceCatchUpNs = 20'000'000;

}  // namespace

void ResetClock(ClockKind kind) {
  clock_state = ClockState{};
  polls_until_clock_read = 1;
  clock_state.kind = kind;
  clock_state.real_start = std::chrono::steady_clock::now();
}

void SetPace(const Pace& pace) { clock_state.pace = pace; }

ClockKind CurrentClock() { return clock_state.kind; }

uint64_t NowNs() {
  if (clock_state.kind == ClockKind::Virtual) return clock_state.virtual_ns;
  auto elapsed = std::chrono::steady_clock::now() - clock_state.real_start;
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
}

void PauseIfReal(uint32_t us) {
  if (clock_state.kind == ClockKind::Real) {
    CurrentFrontEnd().Pause(us);
    // After a real pause the next idle call looks at the clock at once.
    polls_until_clock_read = 1;
  }
}

// Longest sleep of a key wait: the machine looks at the clock this often
// however long nothing falls due.
constexpr uint32_t MaxKeyWaitUs = 100'000;

void AwaitKeyIfReal() {
  if (clock_state.kind != ClockKind::Real) return;
  uint32_t idle_us = KeyWaitStepCostUs;
  if (!SoundBlasterPlaying()) {
    const uint64_t now = NowNs(), tick = TimerNextTickNs();
    const uint64_t until_us = tick > now ? (tick - now) / 1000 : 0;
    idle_us = static_cast<uint32_t>(until_us < MaxKeyWaitUs ? until_us : MaxKeyWaitUs);
  }
  CurrentFrontEnd().AwaitKey(idle_us);
  polls_until_clock_read = 1;
}

namespace {

// How much a front end's pause may oversleep.
uint64_t PauseOvershootNs() { return uint64_t{CurrentFrontEnd().PauseOvershootUs()} * 1000; }

// `ns` more of wall time the program owes, against one deadline; slept off
// once at least MinPauseNs (or the front end's pause overshoot times
// `overshoots`, if longer) is owed, in steps of about that much with the
// machine idling between them, so keys and frames go on during a long one.
// A program more than `catch_up_ns` behind its deadline (a loaded host, a
// stop) goes on from now, with no burst to catch up; within that, what a
// sleep overslept is taken off the next, so the average holds.
void Owe(uint64_t ns, uint64_t catch_up_ns, uint64_t overshoots = 1) {
  const uint64_t now = NowNs();
  if (clock_state.owed_until_ns + catch_up_ns < now) clock_state.owed_until_ns = now;
  clock_state.owed_until_ns += ns;
  const uint64_t overshoot_ns = PauseOvershootNs();
  const uint64_t step_ns = std::max(overshoot_ns * overshoots, MinPauseNs);
  if (clock_state.owed_until_ns < now + step_ns || clock_state.paying) return;
  clock_state.paying = true;
  for (uint64_t at = now; at + overshoot_ns / 2 < clock_state.owed_until_ns; at = NowNs()) {
    const uint64_t left_ns = clock_state.owed_until_ns - at;
    PauseIfReal(static_cast<uint32_t>((left_ns < step_ns ? left_ns : step_ns) / 1000));
    Idle();
  }
  clock_state.paying = false;
}

// A program that plays sound waits on the wall clock as long as its waits
// cost on the virtual clock: a loop that checks the keyboard between
// frames (1 ms a check) then sleeps instead of spinning a host core, and
// the card's pace, not the host's, sets how often it runs. Time the
// program spends on its own work is not owed again. Such a program only
// watches the card move on, a block of samples at a time, so on a front
// end whose pauses oversleep (each one a turn of a page's event loop) it
// sleeps in steps of twice the overshoot, half as often; a step and its
// overshoot stay under the card's MaxCatchUpNs.
constexpr uint64_t PaceWaitOvershoots = 2;
void PaceWait(uint32_t cost_us) { Owe(uint64_t{cost_us} * 1000, 0, PaceWaitOvershoots); }

}  // namespace

const Pace& CurrentPace() { return clock_state.pace; }

// A delay on the wall clock: owed after the work charged before it, on the
// same deadline, so that it comes on top of the work's pace. It lasts at
// least its time from now, less what the pause before it overslept (a
// front end whose pauses oversleep much, a web page, would otherwise
// stretch every short delay): delays catch up with nothing else.
void OweDelay(uint64_t ns) {
  if (ns == 0) return Idle();
  const uint64_t work = clock_state.work_ns;
  clock_state.work_ns = 0;
  Owe(work + ns, PauseOvershootNs());
  Idle();
}

void ChargeWork(uint64_t ns) {
  if (ns == 0 || clock_state.kind != ClockKind::Real) return;
  // Added up first: the clock is read once a millisecond of work, not at
  // every charge.
  clock_state.work_ns += ns;
  if (clock_state.work_ns < MinPauseNs) return;
  const uint64_t work = clock_state.work_ns;
  clock_state.work_ns = 0;
  Owe(work, PaceCatchUpNs);
}

void Wait(uint32_t cost_us) {
  if (clock_state.kind == ClockKind::Virtual) {
    clock_state.virtual_ns += uint64_t{cost_us} * 1000;
  } else if (SoundBlasterPlaying()) {
    PaceWait(cost_us);
  }
  Idle();
}

namespace {

// The wall clock's next read: the stride doubles while the reads come more
// often than twice a period, and is back to 1 once they come less often.
void PlanNextClockRead(uint64_t now) {
  const uint64_t since = now - clock_state.last_clock_read_ns;
  clock_state.last_clock_read_ns = now;
  if (since < ClockReadPeriodNs / 2) {
    if (clock_state.poll_stride < MaxPollStride) clock_state.poll_stride *= 2;
  } else if (since > ClockReadPeriodNs) {
    clock_state.poll_stride = 1;
  }
  polls_until_clock_read = clock_state.poll_stride;
}

// The part of an idle call that looks at the clock: due interrupts, then
// the front end once per millisecond of machine time.
[[gnu::noinline]] void IdleStep() {
  uint64_t now = NowNs();
  if (clock_state.kind == ClockKind::Real) PlanNextClockRead(now);
  TimerAdvance(now);
  SoundBlasterAdvance(now);
  DeliverInterrupts();
  // A front end that calls back into a wait (a key push that beeps) must not
  // recurse into itself.
  if (clock_state.idling || now < clock_state.next_front_end_ns) return;
  clock_state.idling = true;
  clock_state.next_front_end_ns = now + FrontEndPeriodNs;
  FrontEnd& front_end = CurrentFrontEnd();
  front_end.PollInput();
  front_end.Present(false);
  clock_state.idling = false;
}

}  // namespace

void Idle() {
  if (clock_state.kind == ClockKind::Real && --polls_until_clock_read != 0) return;
  IdleStep();
}

}  // namespace host

namespace pc {

// The host's delay counts machine time itself: nothing to calibrate.
void CalibrateDelay() { host::Idle(); }

void DelayMs(uint16_t ms) {
  if (host::CurrentClock() == host::ClockKind::Virtual) {
    for (uint16_t i = 0; i < ms; ++i) host::Wait(1000);
    return;
  }
  host::OweDelay(uint64_t{ms} * 1'000'000);
}

}  // namespace pc
