/*
 * Runs a PosixTerminal on one end of a pseudo-terminal while the test types and reads at the
 * other. The bytes it writes go either into exact comparisons or through a VtermScreen, which
 * turns them into the cells and cursor a user would see. Each pty.Output() hands over what has
 * come since the last call, so the calls divide the output into phases such as start, frame and
 * ending. Signals that the program survives are raised in the test process itself; those that stop
 * or end it go to a forked child. Only one PosixTerminal may be alive per process, so several
 * tests put it in a block and check afterwards what its destructor left.
 */
#include "screen/posix_terminal.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "support/pty.hpp"
#include "support/scan_code.hpp"
#include "support/vterm_screen.hpp"

namespace zormel::screen {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::Pty;
using testing::ScanCode;
using testing::VtermScreen;

// Long enough never to be reached when the key is there; only a broken terminal waits it out.
constexpr seconds kPatience{10};

// The message up to the blank before "has", 65 characters long: on 70 columns "has" still fits in
// the first row and leaves two blanks.
const std::string kTooSmall = "ZORMEL needs a terminal of at least 80 x 24 characters; this one ";
const std::string kPasteOn = "\x1b[?2004h";
const std::string kPasteOff = "\x1b[?2004l";

// UTF-8 glyphs, so that the box characters of Frame reach the emulator as the Unicode characters
// ExpectShowsFrame looks for.
TerminalCapabilities Capabilities() { return AnsiCapabilities(GlyphSet::kUtf8); }

// A frame with something recognisable at its corners and a framed word in the middle.
CellScreen Frame(char mark) {
  CellScreen screen;
  // Both corners carry the mark, so a frame that is cut off or shifted is noticed. The one at row
  // 25 also means that row 25 counts as used when the cursor is placed at the end.
  screen.At(1, 1) = {static_cast<std::uint8_t>(mark), 0x1E};
  screen.At(25, 80) = {static_cast<std::uint8_t>(mark), 0x1E};
  const std::string word = "\xDA\xC4\xBF\x10";
  for (std::size_t at = 0; at < word.size(); ++at) {
    // The top bit of attribute 0x9B is blink, which ExpectShowsFrame checks in the last cell of
    // the word.
    screen.At(12, 40 + static_cast<int>(at)) = {static_cast<std::uint8_t>(word[at]), 0x9B};
  }
  return screen;
}

// Needs a terminal of at least 25 rows and 80 columns, and an ASCII mark, since the char is
// widened to a code point as it is.
void ExpectShowsFrame(const VtermScreen& terminal, char mark) {
  EXPECT_EQ(terminal.CharAt(1, 1), static_cast<char32_t>(mark));
  EXPECT_EQ(terminal.CharAt(25, 80), static_cast<char32_t>(mark));
  EXPECT_EQ(terminal.CharAt(12, 40), U'┌');
  EXPECT_EQ(terminal.CharAt(12, 41), U'─');
  EXPECT_EQ(terminal.CharAt(12, 43), U'►');
  EXPECT_TRUE(terminal.CellAt(12, 43).attrs.blink);
}

// Throws instead of using an assertion, because ASSERT_ macros work only in functions returning
// void.
termios ModesOf(int fd) {
  termios modes{};
  if (tcgetattr(fd, &modes) != 0) throw std::runtime_error("tcgetattr failed");
  return modes;
}

// Compares field by field rather than as raw memory: padding cannot cause a false difference, and
// a failure shows which field differs.
void ExpectSameModes(const termios& expected, const termios& actual) {
  EXPECT_EQ(actual.c_iflag, expected.c_iflag);
  EXPECT_EQ(actual.c_oflag, expected.c_oflag);
  EXPECT_EQ(actual.c_cflag, expected.c_cflag);
  EXPECT_EQ(actual.c_lflag, expected.c_lflag);
  EXPECT_TRUE(
      std::equal(std::begin(actual.c_cc), std::end(actual.c_cc), std::begin(expected.c_cc)));
  EXPECT_EQ(cfgetispeed(&actual), cfgetispeed(&expected));
  EXPECT_EQ(cfgetospeed(&actual), cfgetospeed(&expected));
}

TEST(PosixTerminalTest, HoldsRawModeAndRestoresTheModesExactly) {
  const Pty pty(80, 25);
  const termios before = ModesOf(pty.slave());
  {
    PosixTerminal terminal(pty.slave(), pty.slave(), Capabilities());
    const termios held = ModesOf(pty.slave());
    // Without ISIG Ctrl+C arrives as the byte 3 instead of raising SIGINT, and without ICANON
    // bytes arrive before Enter is pressed.
    EXPECT_EQ(held.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    // ICRNL would turn the "\r" of Enter into "\n", and IXON would swallow Ctrl+S and Ctrl+Q.
    EXPECT_EQ(held.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_EQ(held.c_oflag & OPOST, 0u);
    EXPECT_EQ(held.c_cc[VMIN], 1);
  }
  ExpectSameModes(before, ModesOf(pty.slave()));
}

TEST(PosixTerminalTest, TypedKeysComeOutDecoded) {
  // Typed bytes on the left, the key expected on the right. Escape followed by "f" is written as
  // two literals because f is a hexadecimal digit and would otherwise become part of the \x
  // escape.
  const std::vector<std::pair<std::string, Key>> cases = {
      {"x", "x"},
      {"\r", "\r"},
      {"\x7f", "\b"},
      {"é", "\x82"},
      {"\x1b[A", ExtendedKey(ScanCode::kUp)},
      {"\x1bOP", ExtendedKey(ScanCode::kF1)},
      {"\x1b[3~", ExtendedKey(ScanCode::kDelete)},
      {"\x1b"
       "f",
       ExtendedKey(33)},
      {"\x1b", "\x1b"},  // alone: the Esc key, once the input has been quiet a moment
  };
  const Pty pty(80, 25);
  PosixTerminal terminal(pty.slave(), pty.slave(), Capabilities());
  for (const auto& [typed, key] : cases) {
    pty.Type(typed);
    EXPECT_EQ(terminal.ReadKey(kPatience), key);
  }
  // With nothing typed, a timeout of zero and a short one both end in the empty key, and neither
  // may be mistaken for a break.
  EXPECT_EQ(terminal.ReadKey(milliseconds(0)), "");
  EXPECT_EQ(terminal.ReadKey(milliseconds(20)), "");
  EXPECT_FALSE(terminal.BreakPressed());
  pty.Type("q");
  // The longest possible timeout: added to the current time without care it would overflow into a
  // deadline long past, and "q" could be missed.
  EXPECT_EQ(terminal.ReadKey(Terminal::Clock::duration::max()), "q");
}

TEST(PosixTerminalTest, CtrlCIsBreakAndNoKey) {
  const Pty pty(80, 25);
  PosixTerminal terminal(pty.slave(), pty.slave(), Capabilities());
  EXPECT_FALSE(terminal.BreakPressed());
  // Ctrl+C comes first, so ReadKey has to pass over it to reach "a"; the break is remembered and
  // shows up afterwards in BreakPressed.
  pty.Type(
      "\x03"
      "a");
  EXPECT_EQ(terminal.ReadKey(kPatience), "a");
  EXPECT_TRUE(terminal.BreakPressed());
}

TEST(PosixTerminalTest, CtrlCCountsBeforeAnyKeyIsRead) {
  const Pty pty(80, 25);
  PosixTerminal terminal(pty.slave(), pty.slave(), Capabilities());
  pty.Type("b\x03");
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  // BreakPressed takes in waiting input itself, so the first check can already succeed with "b"
  // still unread. ReadKey only bridges the time until the bytes arrive, and the deadline keeps a
  // failure from hanging.
  while (!terminal.BreakPressed() && std::chrono::steady_clock::now() < give_up) {
    terminal.ReadKey(milliseconds(1));
  }
  EXPECT_TRUE(terminal.BreakPressed());
}

TEST(PosixTerminalTest, SigintIsBreakWhileHeldAndItsActionComesBackAfter) {
  struct sigaction before {};
  sigaction(SIGINT, nullptr, &before);
  const Pty pty(80, 25);
  {
    PosixTerminal terminal(pty.slave(), pty.slave(), Capabilities());
    // raise returns only after the handler has run, so the break can be expected at once. Under
    // the default action this line would end the test program.
    raise(SIGINT);
    EXPECT_TRUE(terminal.BreakPressed());
    EXPECT_EQ(terminal.ReadKey(milliseconds(0)), "");
  }
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(PosixTerminalTest, FrameStaysInViewWithTheCursorBelowIt) {
  // 30 rows leave room below the frame: its corner mark uses row 25, so the cursor must end on row
  // 26, which exists without scrolling.
  Pty pty(80, 30);
  VtermScreen screen(30, 80);
  {
    PosixTerminal terminal(pty.slave(), pty.slave(), Capabilities());
    terminal.Present(Frame('A'));
    terminal.Beep();
    // Read before the block ends, so that the frame and the bell are kept apart from what the
    // destructor writes.
    const std::string output = pty.Output();
    EXPECT_TRUE(output.starts_with("\x1b[?25l"));
    EXPECT_TRUE(output.ends_with("\a"));
    screen.Feed(output);
    ExpectShowsFrame(screen, 'A');
  }
  const std::string ending = pty.Output();
  EXPECT_NE(ending.find("\x1b[?25h"), std::string::npos);
  screen.Feed(ending);
  ExpectShowsFrame(screen, 'A');
  EXPECT_EQ(screen.Cursor(), std::make_pair(26, 1));
}

TEST(PosixTerminalTest, NothingDrawnLeavesTheCursorWhereItWas) {
  Pty pty(80, 30);
  { PosixTerminal terminal(pty.slave(), pty.slave(), Capabilities()); }
  // The exact bytes show that no cursor movement is sent: with no frame on show, the ending only
  // turns paste off, resets the colours and shows the cursor again.
  EXPECT_EQ(pty.Output(), "\x1b[?25l" + kPasteOn + kPasteOff + "\x1b[0m\x1b[?25h");
}

// Every write() on a SOCK_SEQPACKET socket arrives as one record of its own.
std::vector<std::string> Records(int socket) {
  std::vector<std::string> records;
  // A record longer than the buffer would be cut short, so the buffer holds 128 KiB, far more than
  // a frame needs.
  std::vector<char> record(1 << 17);
  for (;;) {
    const ssize_t size = recv(socket, record.data(), record.size(), MSG_DONTWAIT);
    // MSG_DONTWAIT makes recv fail when no record is waiting, which ends the loop. A closed peer
    // gives 0 instead, so call this only while the writing end is open.
    if (size < 0) return records;
    records.emplace_back(record.data(), static_cast<std::size_t>(size));
  }
}

TEST(PosixTerminalTest, PresentWritesOnlyTheChangesInOneWrite) {
  const Pty pty(80, 25);
  std::array<int, 2> sockets{};
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets.data()), 0);
  {
    // The output is a socket and has no window size, so the 80 x 25 comes from the input side.
    PosixTerminal terminal(pty.slave(), sockets[0], Capabilities());
    // Drops what the constructor wrote, so that the next records come from Present alone.
    Records(sockets[1]);
    const ScreenWriter writer(Capabilities());

    const CellScreen first = Frame('A');
    terminal.Present(first);
    // One element in the vector means one write(). The expected bytes come from a separate
    // ScreenWriter, where nullptr stands for no earlier frame and gives the full drawing.
    EXPECT_EQ(Records(sockets[1]), std::vector<std::string>{writer.Frame(first, nullptr)});

    CellScreen second = first;
    second.At(12, 41).code = 0xCD;
    terminal.Present(second);
    const std::vector<std::string> records = Records(sockets[1]);
    EXPECT_EQ(records, std::vector<std::string>{writer.Frame(second, &first)});
    ASSERT_EQ(records.size(), 1u);
    // One changed cell must cost only a few bytes; a full redraw would be far longer than this.
    EXPECT_LT(records[0].size(), 40u);

    terminal.Present(second);
    // An unchanged frame causes no write at all, not even an empty one, which would arrive as a
    // record of length zero.
    EXPECT_TRUE(Records(sockets[1]).empty());
  }
  // Closed only after the block, because the destructor still writes its ending to this socket.
  close(sockets[0]);
  close(sockets[1]);
}

TEST(PosixTerminalTest, TooSmallTerminalGetsAMessageUntilItFits) {
  Pty pty(70, 20);
  VtermScreen screen(20, 70);
  PosixTerminal terminal(pty.slave(), pty.slave(), Capabilities());
  terminal.Present(Frame('A'));
  screen.Feed(pty.Output());
  // Broken at a blank, not inside the size.
  EXPECT_EQ(screen.RowText(1), kTooSmall + "has" + std::string(2, ' '));
  EXPECT_EQ(screen.RowText(2),
            "70 x 20. Make it larger, or press Ctrl+C to leave." + std::string(20, ' '));

  // A new frame while it is still too small changes nothing on the terminal.
  terminal.Present(Frame('B'));
  EXPECT_EQ(pty.Output(), "");

  // Still too small, but a different size, so the message is wrapped afresh. raise delivers
  // SIGWINCH to this process directly, and the ReadKey after it is where the new size is acted on.
  pty.Resize(40, 22);
  raise(SIGWINCH);
  terminal.ReadKey(milliseconds(0));
  screen.Resize(22, 40);
  screen.Feed(pty.Output());
  EXPECT_EQ(screen.RowText(1), "ZORMEL needs a terminal of at least     ");
  EXPECT_EQ(screen.RowText(2), "80 x 24 characters; this one has        ");
  // This row is exactly 40 characters long, so it fills the width and must neither wrap nor leave
  // a blank at the start of the next row.
  EXPECT_EQ(screen.RowText(3), "40 x 22. Make it larger, or press Ctrl+C");
  EXPECT_EQ(screen.RowText(4), "to leave." + std::string(31, ' '));

  pty.Resize(80, 25);
  raise(SIGWINCH);
  terminal.ReadKey(milliseconds(0));
  screen.Resize(25, 80);
  screen.Feed(pty.Output());
  // The frame that appears is 'B', presented while the message was up: Present keeps the latest
  // frame even when it cannot draw it.
  ExpectShowsFrame(screen, 'B');
  // Column 2 of row 1 held the "O" of the message, so a blank here proves that the message was
  // cleared.
  EXPECT_EQ(screen.CharAt(1, 2), U' ');
}

TEST(PosixTerminalTest, KeysTypedWhileTooSmallAreDroppedButCtrlCStillBreaks) {
  // One column short of the minimum, with enough rows, so the width alone decides.
  Pty pty(79, 25);
  PosixTerminal terminal(pty.slave(), pty.slave(), Capabilities());
  terminal.Present(Frame('A'));
  // Ctrl+C comes behind the keys, so once it counts they have all been read.
  pty.Type("xa\x1b[A\x03");
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  while (!terminal.BreakPressed() && std::chrono::steady_clock::now() < give_up) {
    EXPECT_EQ(terminal.ReadKey(milliseconds(1)), "");
  }
  EXPECT_TRUE(terminal.BreakPressed());
  EXPECT_EQ(terminal.ReadKey(milliseconds(0)), "");
}

TEST(PosixTerminalTest, TheEndLeavesTheCursorOnRow25WithoutScrolling) {
  struct EndCase {
    const char* name;
    int rows;
    bool row_25_used;
    std::pair<int, int> cursor;
  };
  const EndCase cases[] = {
      {"a terminal of 25 rows", 25, false, {25, 1}},
      {"a taller terminal", 30, false, {25, 1}},
      {"something shown on row 25", 30, true, {26, 1}},
  };
  for (const EndCase& end_case : cases) {
    SCOPED_TRACE(end_case.name);
    Pty pty(80, end_case.rows);
    VtermScreen screen(end_case.rows, 80);
    {
      PosixTerminal terminal(pty.slave(), pty.slave(), Capabilities());
      CellScreen frame = Frame('A');
      // Frame puts its mark in this cell, which would make every case count as using row 25.
      // Blanking it leaves the choice to row_25_used.
      frame.At(25, 80) = {' ', 0x07};
      frame.At(1, 80) = {'Z', 0x1E};
      if (end_case.row_25_used) frame.At(25, 3) = {'x', 0x07};
      terminal.Present(frame);
    }
    screen.Feed(pty.Output());
    EXPECT_EQ(screen.CharAt(1, 1), U'A');
    EXPECT_EQ(screen.CharAt(1, 80), U'Z');
    EXPECT_EQ(screen.CharAt(12, 40), U'┌');
    EXPECT_EQ(screen.Cursor(), end_case.cursor);
  }
}

// 24 rows show rows 1 to 24 of the frame; the end goes below them, scrolling the terminal by a
// line only when its last row shows something.
TEST(PosixTerminalTest, TwentyFourRowsShowTheFrameAndTheEndGoesBelowIt) {
  for (const bool last_row_used : {true, false}) {
    SCOPED_TRACE(last_row_used ? "row 24 used" : "row 24 blank");
    Pty pty(80, 24);
    VtermScreen screen(24, 80);
    {
      PosixTerminal terminal(pty.slave(), pty.slave(), Capabilities());
      CellScreen frame = Frame('A');
      if (last_row_used) frame.At(24, 5) = {'L', 0x1E};
      // Row 25 never reaches a terminal of 24 rows, where it would land on row 24.
      frame.At(25, 5) = {'R', 0x1E};
      terminal.Present(frame);
      // Reads the frame alone; the second Output after the block then holds only the ending, so
      // the rows can be compared before and after a scroll.
      screen.Feed(pty.Output());
      EXPECT_EQ(screen.CharAt(1, 1), U'A');
      EXPECT_EQ(screen.CharAt(12, 40), U'┌');
      EXPECT_EQ(screen.CharAt(24, 5), last_row_used ? U'L' : U' ');
    }
    screen.Feed(pty.Output());
    EXPECT_EQ(screen.Cursor(), std::make_pair(24, 1));
    // One line up when row 24 had to be kept, else nothing moved.
    const int scrolled = last_row_used ? 1 : 0;
    // With row 24 in use, the box drawn on row 12 ends up on row 11; otherwise it stays on row 12.
    EXPECT_EQ(screen.CharAt(12 - scrolled, 40), U'┌');
    if (last_row_used) {
      EXPECT_EQ(screen.CharAt(23, 5), U'L');
    }
    EXPECT_EQ(screen.RowText(24), std::string(80, ' '));
  }
}

TEST(PosixTerminalTest, CtrlLRedrawsTheWholeFrameAndIsNoKey) {
  Pty pty(80, 25);
  PosixTerminal terminal(pty.slave(), pty.slave(), Capabilities());
  terminal.Present(Frame('A'));
  // Discards the first drawing, so that whatever is read later can only come from Ctrl+L.
  pty.Output();
  pty.Type("\x0cq");
  EXPECT_EQ(terminal.ReadKey(kPatience), "q");
  VtermScreen screen(25, 80);
  // The stray text is fed to the emulator ahead of the redraw. An update with changes alone would
  // leave it standing, for example its "h" at column 2, which is checked below.
  screen.Feed("what another program wrote over the screen");
  screen.Feed(pty.Output());
  ExpectShowsFrame(screen, 'A');
  EXPECT_EQ(screen.CharAt(1, 2), U' ');
}

TEST(PosixTerminalTest, BracketedPasteIsOnWhileHeldAndComesAsOneKey) {
  Pty pty(80, 25);
  PosixTerminal terminal(pty.slave(), pty.slave(), Capabilities());
  EXPECT_EQ(pty.Output(), "\x1b[?25l" + kPasteOn);
  pty.Type(
      "\x1b[200~a\x03"
      "b\x1b[201~");
  EXPECT_EQ(terminal.ReadKey(kPatience), PastedKey("ab"));
  // Ctrl+C inside a paste is text left out, no break.
  EXPECT_FALSE(terminal.BreakPressed());
  terminal.Restore();
  EXPECT_TRUE(pty.Output().starts_with(kPasteOff));
}

TEST(PosixTerminalTest, TheEscapeDelayIsTheCapabilities) {
  TerminalCapabilities capabilities = Capabilities();
  capabilities.escape_delay = std::chrono::milliseconds(2000);
  Pty pty(80, 25);
  PosixTerminal terminal(pty.slave(), pty.slave(), capabilities);
  pty.Type("\x1b");
  // The default delay would long have made it the Esc key.
  EXPECT_EQ(terminal.ReadKey(milliseconds(300)), "");
  // Completes the sequence within the two seconds. The Esc has to survive the ReadKey that timed
  // out, or "[" and "A" would come out as separate keys.
  pty.Type("[A");
  EXPECT_EQ(terminal.ReadKey(kPatience), ExtendedKey(ScanCode::kUp));
}

// Reads what the terminal side writes into `screen` until `shown` holds; the bytes read.
std::string FeedUntil(Pty& pty, VtermScreen& screen, const std::function<bool()>& shown) {
  std::string bytes;
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  // At the deadline the loop ends quietly; the checks that follow in the caller report what is
  // missing.
  while (!shown() && std::chrono::steady_clock::now() < give_up) {
    const std::string more = pty.Output();
    screen.Feed(more);
    bytes += more;
  }
  return bytes;
}

// Kills and reaps a child that a failed assertion would leave behind, stopped or waiting.
struct ChildReaper {
  explicit ChildReaper(pid_t pid) : child(pid) {}
  ~ChildReaper() {
    // kill with -1 would signal every process the user may reach, and with 0 the test's own
    // process group, so neither may get through.
    if (child <= 0) return;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  ChildReaper(const ChildReaper&) = delete;
  ChildReaper& operator=(const ChildReaper&) = delete;

  // Set to -1 once the test has reaped the child itself, since its process number may then belong
  // to another process.
  pid_t child;
};

// The terminal is held by a child of its own process group, as a shell starts a job, so that
// SIGTSTP can stop it; the test plays the shell.
TEST(PosixTerminalTest, StopGivesTheTerminalBackAndContinueTakesItAndRedraws) {
  Pty pty(80, 25);
  const termios before = ModesOf(pty.slave());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // POSIX ignores a terminal stop in an orphaned process group. A group of its own, with its
    // parent in the same session but another group, is not orphaned.
    setpgid(0, 0);
    // Signals ignored by the parent stay ignored after fork, so the default actions are set before
    // the terminal installs its own handling.
    signal(SIGTSTP, SIG_DFL);
    signal(SIGCONT, SIG_DFL);
    {
      PosixTerminal terminal(pty.slave(), pty.slave(), Capabilities());
      terminal.Present(Frame('A'));
      while (terminal.ReadKey(std::nullopt) != "q") {
      }
    }
    // _exit runs no destructors, which is why the terminal sits in an inner block. It also keeps
    // the child from running the exit handlers and flushing the output buffers copied from the
    // test program.
    _exit(0);
  }
  ChildReaper reaper(child);
  VtermScreen screen(25, 80);
  FeedUntil(pty, screen, [&] { return screen.CharAt(25, 80) == U'A'; });
  ExpectShowsFrame(screen, 'A');

  kill(child, SIGTSTP);
  int status = 0;
  // WUNTRACED makes waitpid report a stopped child as well; without it this would wait for an exit
  // that does not come.
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  ExpectSameModes(before, ModesOf(pty.slave()));
  // Everything was written before the stop.
  const std::string stopping = pty.Output();
  // Row 25 is in use and is the terminal's last row, so the cursor goes there and the line break
  // scrolls up a fresh line for the shell.
  EXPECT_TRUE(stopping.ends_with("\x1b[?25h\x1b[25;1H\r\n")) << stopping;

  // What the shell writes meanwhile is drawn over when the program goes on.
  screen.Feed(stopping + "\x1b[2J[1]+  Stopped\r\n$ fg\r\n");
  kill(child, SIGCONT);
  const std::string continuing =
      FeedUntil(pty, screen, [&] { return screen.CharAt(25, 80) == U'A'; });
  EXPECT_TRUE(continuing.starts_with("\x1b[?25l")) << continuing;
  ExpectShowsFrame(screen, 'A');
  EXPECT_EQ(screen.CharAt(1, 2), U' ');
  // Raw again: no signal keys, so Ctrl+Z typed is a key, never a stop.
  const termios held = ModesOf(pty.slave());
  EXPECT_EQ(held.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);

  pty.Type("q");
  ASSERT_EQ(waitpid(child, &status, 0), child);
  reaper.child = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ExpectSameModes(before, ModesOf(pty.slave()));
}

TEST(PosixTerminalTest, ResizeRedrawsTheWholeFrame) {
  Pty pty(80, 25);
  PosixTerminal terminal(pty.slave(), pty.slave(), Capabilities());
  terminal.Present(Frame('A'));
  pty.Output();
  pty.Resize(100, 40);
  raise(SIGWINCH);
  terminal.ReadKey(milliseconds(0));
  VtermScreen screen(40, 100);
  screen.Feed("left over from before the resize");
  screen.Feed(pty.Output());
  ExpectShowsFrame(screen, 'A');
  EXPECT_EQ(screen.CharAt(1, 2), U' ');
}

TEST(PosixTerminalTest, RestoreGivesTheTerminalBackOnceAndDrawsNoMore) {
  Pty pty(80, 30);
  const termios before = ModesOf(pty.slave());
  PosixTerminal terminal(pty.slave(), pty.slave(), Capabilities());
  terminal.Present(Frame('A'));
  pty.Output();
  terminal.Restore();
  ExpectSameModes(before, ModesOf(pty.slave()));
  // The line break after the move to row 25 is there because the frame's corner mark occupies that
  // row. Neither the second Restore nor the Present before it may add to these bytes.
  EXPECT_EQ(pty.Output(), kPasteOff + "\x1b[0m\x1b[?25h\x1b[25;1H\r\n");
  terminal.Present(Frame('B'));
  terminal.Restore();
  EXPECT_EQ(pty.Output(), "");
}

TEST(PosixTerminalTest, EndingSignalsRestoreTheTerminalAndStillEndTheProgram) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGABRT}) {
    SCOPED_TRACE(strsignal(signal_number));
    Pty pty(80, 30);
    const termios before = ModesOf(pty.slave());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Several of these signals dump core by default; a limit of zero keeps the test from leaving
      // core files behind.
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      signal(signal_number, SIG_DFL);
      PosixTerminal terminal(pty.slave(), pty.slave(), Capabilities());
      terminal.Present(Frame('A'));
      raise(signal_number);
      // Reached only if the signal fails to end the child; the parent then sees a normal exit, and
      // WIFSIGNALED fails.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The child must die of the very signal it was sent, so that a parent process such as a shell
    // still learns the true cause.
    EXPECT_EQ(WTERMSIG(status), signal_number);
    ExpectSameModes(before, ModesOf(pty.slave()));
    VtermScreen screen(30, 80);
    screen.Feed(pty.Output());
    ExpectShowsFrame(screen, 'A');
    EXPECT_EQ(screen.Cursor(), std::make_pair(26, 1));
  }
}

TEST(PosixTerminalTest, HungUpTerminalCountsAsBreak) {
  Pty pty(80, 25);
  PosixTerminal terminal(pty.slave(), pty.slave(), Capabilities());
  pty.CloseMaster();
  // No timeout is given, so this returns only because the end of input is noticed.
  EXPECT_EQ(terminal.ReadKey(std::nullopt), "");
  EXPECT_TRUE(terminal.BreakPressed());
}

TEST(PosixTerminalTest, RefusesWhatItCannotHold) {
  std::array<int, 2> pipe_ends{};
  ASSERT_EQ(pipe(pipe_ends.data()), 0);
  EXPECT_THROW(PosixTerminal(pipe_ends[0], pipe_ends[1], Capabilities()), std::system_error);
  close(pipe_ends[0]);
  close(pipe_ends[1]);

  const Pty pty(80, 25);
  // Can be built only if the failed attempt on the pipe left no terminal registered as alive.
  const PosixTerminal holder(pty.slave(), pty.slave(), Capabilities());
  EXPECT_THROW(PosixTerminal(pty.slave(), pty.slave(), Capabilities()), std::logic_error);
}

}  // namespace
}  // namespace zormel::screen
