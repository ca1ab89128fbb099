// The terminal front end: raw mode, signals, frames and keys.
#include "platform/host/terminal/terminal_front_end.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/host/machine.h"

namespace host {

namespace {

// Alternate screen, no autowrap (so the bottom-right cell cannot scroll),
// cursor hidden until a frame shows it, screen cleared.
constexpr char EnterSequence[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J";
// Default colours, autowrap, the terminal's cursor shape, cursor shown,
// main screen back.
constexpr char LeaveSequence[] = "\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h\x1b[?1049l";

constexpr uint64_t FrameIntervalMs = 16;  // at most about 60 frames a second
constexpr uint64_t PollIntervalMs = 1;
constexpr uint64_t BlinkHalfPeriodMs = 267;  // the VGA's text blink, about 1.9 Hz

constexpr size_t HeldOutputBytes = 65536;

// What the restore path needs, in one record that signal handlers may read:
// it only calls write and tcsetattr, which are async-signal-safe.
struct TerminalState {
  int fd = -1;
  struct termios saved;
  struct termios raw;
  volatile sig_atomic_t entered = 0;   // raw mode and alternate screen in force
  volatile sig_atomic_t repaint = 0;   // resumed: contents unknown
  volatile sig_atomic_t resized = 0;   // SIGWINCH seen
  bool hold_output = false;            // standard output is this terminal
  char held[HeldOutputBytes];
  size_t held_count = 0;
  volatile sig_atomic_t held_written = 0;
};

TerminalState Terminal;

void WriteAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = write(fd, bytes, count);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;
    }
    bytes += n;
    count -= static_cast<size_t>(n);
  }
}

void EnterTerminal() {
  if (Terminal.fd < 0) return;
  tcsetattr(Terminal.fd, TCSANOW, &Terminal.raw);
  WriteAll(Terminal.fd, EnterSequence, sizeof EnterSequence - 1);
  Terminal.entered = 1;
  Terminal.repaint = 1;
}

void LeaveTerminal() {
  if (Terminal.fd < 0 || !Terminal.entered) return;
  Terminal.entered = 0;
  WriteAll(Terminal.fd, LeaveSequence, sizeof LeaveSequence - 1);
  tcsetattr(Terminal.fd, TCSADRAIN, &Terminal.saved);
}

// The terminal back as it was, then what the program wrote to standard
// output. Safe to run twice and from a signal handler.
void RestoreTerminal() {
  LeaveTerminal();
  if (!Terminal.held_written) {
    Terminal.held_written = 1;
    WriteAll(STDOUT_FILENO, Terminal.held, Terminal.held_count);
  }
}

void RestoreAtExit() { RestoreTerminal(); }

// Termination and crash signals: restore, then die of the signal as if we
// had not caught it.
void OnFatalSignal(int signal_number) {
  const int saved_errno = errno;
  RestoreTerminal();
  signal(signal_number, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
  errno = saved_errno;
}

void InstallHandler(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

void OnSuspend(int) {
  const int saved_errno = errno;
  LeaveTerminal();
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &set, nullptr);
  InstallHandler(SIGTSTP, OnSuspend, SA_RESTART);
  if (!Terminal.entered) EnterTerminal();
  errno = saved_errno;
}

// Resumed (after our own suspend or a SIGSTOP): the shell may have changed
// the terminal's modes and contents, so set up again and repaint.
void OnContinue(int) {
  const int saved_errno = errno;
  if (Terminal.fd >= 0 && !Terminal.held_written) EnterTerminal();
  errno = saved_errno;
}

void OnResize(int) { Terminal.resized = 1; }

// Every signal whose default action ends the process, SIGKILL aside.
constexpr int FatalSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGSEGV, SIGBUS,
                                SIGFPE,  SIGILL,  SIGABRT,   SIGTRAP, SIGSYS,  SIGPIPE,
                                SIGALRM, SIGUSR1, SIGUSR2,   SIGXCPU, SIGXFSZ, SIGVTALRM,
                                SIGPROF};

uint64_t MonotonicMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

// The notice row: saved cursor and colours around it (DECSC/DECRC), so
// the frames' own cursor and colour tracking stays right.
void AppendNotice(const std::string& notice, int columns, int rows, std::string& out) {
  out += "\x1b" "7\x1b[" + std::to_string(rows) + ";1H\x1b[0;7m";
  out.append(notice, 0, static_cast<size_t>(columns));
  if (static_cast<int>(notice.size()) < columns) out.append(static_cast<size_t>(columns) - notice.size(), ' ');
  out += "\x1b[0m\x1b" "8";
}

// The rows of the last screen (left in the main screen by the leave path)
// end on the last row instead of a new line below it, so a terminal as tall
// as the screen keeps the top row in view; then the cursor goes back to
// where the program left the PC's, where DOS would print its next line.
void EndAtTheCursor(const ScreenImage& screen, std::string& lines) {
  if (lines.size() < 2 || lines.compare(lines.size() - 2, 2, "\r\n") != 0) return;
  lines.resize(lines.size() - 2);
  const int row = screen.cursor_row < screen.rows ? screen.cursor_row : screen.rows - 1;
  const int column = screen.cursor_column < screen.columns ? screen.cursor_column : screen.columns - 1;
  lines += '\r';
  if (row < screen.rows - 1) lines += "\x1b[" + std::to_string(screen.rows - 1 - row) + "A";
  if (column > 0) lines += "\x1b[" + std::to_string(column) + "C";
}

}  // namespace

std::string SizeNotice(int screen_columns, int screen_rows, int terminal_columns,
                       int terminal_rows) {
  if (terminal_columns >= screen_columns && terminal_rows >= screen_rows) return {};
  return "Terminal too small (" + std::to_string(terminal_columns) + "x" +
         std::to_string(terminal_rows) + "): enlarge it to " + std::to_string(screen_columns) +
         "x" + std::to_string(screen_rows) + " to see the whole screen";
}

TerminalFrontEnd::TerminalFrontEnd(const char* colours)
    : renderer_(ChooseColourDepth(colours, std::getenv("COLORTERM"),
                                  std::getenv("TERM"))) {}

TerminalFrontEnd::~TerminalFrontEnd() { Finish(); }

bool TerminalFrontEnd::Open() {
  if (Terminal.fd >= 0) return true;
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  if (tcgetattr(fd, &Terminal.saved) != 0) {
    const int saved_errno = errno;
    close(fd);
    errno = saved_errno;
    return false;
  }
  Terminal.raw = Terminal.saved;
  // No line editing, echo or interrupt and quit keys (Ctrl-C arrives as
  // 03h, the break key), no flow control, no CR to NL on input, no output
  // processing. The suspend key (Ctrl-Z) still stops the program, as in
  // any terminal program; the handler gives the terminal back meanwhile.
  Terminal.raw.c_lflag &= ~(ICANON | ECHO | IEXTEN);
  Terminal.raw.c_lflag |= ISIG;
  Terminal.raw.c_cc[VINTR] = _POSIX_VDISABLE;
  Terminal.raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  Terminal.raw.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
  Terminal.raw.c_oflag &= ~OPOST;
  Terminal.raw.c_cc[VMIN] = 0;  // reads return at once
  Terminal.raw.c_cc[VTIME] = 0;
  Terminal.fd = fd;
  Terminal.hold_output = isatty(STDOUT_FILENO) != 0;
  Terminal.held_count = 0;
  Terminal.held_written = 0;

  std::atexit(RestoreAtExit);
  for (int s : FatalSignals) InstallHandler(s, OnFatalSignal, 0);
  InstallHandler(SIGTSTP, OnSuspend, SA_RESTART);
  InstallHandler(SIGCONT, OnContinue, SA_RESTART);
  InstallHandler(SIGWINCH, OnResize, SA_RESTART);
  EnterTerminal();
  TakeTerminalSize();
  renderer_.Invalidate();
  return true;
}

void TerminalFrontEnd::TakeTerminalSize() {
  struct winsize size;
  if (Terminal.fd >= 0 && ioctl(Terminal.fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
      size.ws_row > 0) {
    columns_ = size.ws_col;
    rows_ = size.ws_row;
  }
}

void TerminalFrontEnd::Present(bool force) {
  if (!Terminal.entered) return;
  const uint64_t now = MonotonicMs();
  if (Terminal.resized) {
    Terminal.resized = 0;
    TakeTerminalSize();
    renderer_.Invalidate();
    notice_due_ = true;
    force = true;
  }
  if (Terminal.repaint) {
    Terminal.repaint = 0;
    renderer_.Invalidate();
    notice_due_ = true;
    force = true;
  }
  if (!force && presented_ && now - last_present_ms_ < FrameIntervalMs) return;
  presented_ = true;
  last_present_ms_ = now;
  frame_.clear();
  const bool blink_visible = (now / BlinkHalfPeriodMs) % 2 == 0;
  const ScreenImage screen = VisibleScreen();
  const std::string notice = SizeNotice(screen.columns, screen.rows, columns_, rows_);
  if (notice != notice_) {
    notice_ = notice;
    renderer_.Invalidate();  // the viewport has a row more or less
    notice_due_ = true;
  }
  // A terminal too small for the screen shows a viewport that follows the
  // cursor, with the notice on its last row.
  const int viewport_rows = notice_.empty() ? rows_ : rows_ - 1;
  if (viewport_rows > 0) renderer_.Render(screen, columns_, viewport_rows, blink_visible, frame_);
  // After a clear of the whole terminal the notice is drawn again.
  if (!notice_.empty() && notice_due_) AppendNotice(notice_, columns_, rows_, frame_);
  notice_due_ = false;
  if (frame_.empty()) return;
  WriteAll(Terminal.fd, frame_.data(), frame_.size());  // one write per frame
  ++frames_;
}

void TerminalFrontEnd::PollInput() {
  if (!Terminal.entered) return;
  const uint64_t now = MonotonicMs();
  if (now - last_poll_ms_ < PollIntervalMs && !decoder_.Waiting()) return;
  last_poll_ms_ = now;
  keys_.clear();
  uint8_t bytes[256];
  for (;;) {
    const ssize_t n = read(Terminal.fd, bytes, sizeof bytes);
    if (n <= 0) break;
    decoder_.Feed(bytes, static_cast<size_t>(n), now, keys_);
  }
  decoder_.Expire(now, keys_);
  for (const TerminalKey& key : keys_) {
    if (key.is_break) {
      // Ctrl-Break empties the BIOS ring; the keys typed before it go too.
      typed_ahead_.clear();
      BreakKey();
    } else {
      typed_ahead_.push_back(key.code);
    }
  }
  while (!typed_ahead_.empty() && !KeyRingFull()) {
    PushKey(typed_ahead_.front());
    typed_ahead_.pop_front();
  }
}

void TerminalFrontEnd::Beep() {
  if (Terminal.entered) WriteAll(Terminal.fd, "\a", 1);
}

void TerminalFrontEnd::Finish() {
  if (leave_screen_ && Terminal.entered) {
    leave_screen_ = false;
    const ScreenImage screen = VisibleScreen();
    std::string lines;
    renderer_.RenderLines(screen, lines);
    EndAtTheCursor(screen, lines);
    LeaveTerminal();
    WriteAll(Terminal.fd, lines.data(), lines.size());
  }
  RestoreTerminal();
}

void TerminalFrontEnd::StandardOutput(const char* bytes, size_t count) {
  if (!Terminal.hold_output || Terminal.held_written) {
    WriteAll(STDOUT_FILENO, bytes, count);
    return;
  }
  const size_t room = HeldOutputBytes - Terminal.held_count;
  const size_t taken = count < room ? count : room;
  std::memcpy(Terminal.held + Terminal.held_count, bytes, taken);
  Terminal.held_count += taken;
}

}  // namespace host
