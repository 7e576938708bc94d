#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/channels.hpp"
#include "files/directory_calls.hpp"
#include "rewrite/lock_patience.hpp"
#include "run/program.hpp"
#include "screen/scripted_terminal.hpp"
#include "support/temp_dir.hpp"

namespace zormel::testing {

// A scripted terminal that keeps every frame it was shown, and can look around whenever the
// program shows one (at each wait), and when the terminal is given back.
class RecordingTerminal : public screen::ScriptedTerminal {
 public:
  void Present(const screen::CellScreen& screen) override {
    ScriptedTerminal::Present(screen);
    frames_.push_back(screen);
    if (on_present) on_present(screen);
  }
  void Restore() override {
    ScriptedTerminal::Restore();
    if (on_restore) on_restore();
  }

  const std::vector<screen::CellScreen>& frames() const { return frames_; }

  std::function<void(const screen::CellScreen&)> on_present;
  std::function<void()> on_restore;

 private:
  std::vector<screen::CellScreen> frames_;
};

// Cell attributes: character colour in the low four bits, background above, 0x80 for blinking.
namespace attributes {
inline constexpr std::uint8_t kGreyOnBlack = 0x07;
inline constexpr std::uint8_t kBlueOnBlue = 0x11;
inline constexpr std::uint8_t kYellowOnBlue = 0x1E;
inline constexpr std::uint8_t kBlackOnGreen = 0x20;
inline constexpr std::uint8_t kBlackOnCyan = 0x30;
inline constexpr std::uint8_t kYellowOnRed = 0x4E;
inline constexpr std::uint8_t kBlinkingYellowOnBlack = 0x8E;
inline constexpr std::uint8_t kBlinkingLightCyanOnRed = 0xCB;
}  // namespace attributes

// The attribute of every cell from first_column to last_column, or the first that differs.
inline ::testing::AssertionResult AllAttributes(const screen::CellScreen& screen, int row,
                                                int first_column, int last_column,
                                                std::uint8_t attribute) {
  for (int column = first_column; column <= last_column; ++column) {
    const std::uint8_t found = screen.At(row, column).attribute;
    if (found != attribute) {
      return ::testing::AssertionFailure()
             << "row " << row << " column " << column << ": attribute " << int{found}
             << ", expected " << int{attribute};
    }
  }
  return ::testing::AssertionSuccess();
}

// A menu file of one title, and what the rewrite makes of it: the title centred in 70.
inline const std::string kSmallMenu = "%0123456789\r\n";
inline const std::string kSmallMenuRewritten =
    "%" + std::string(30, ' ') + "0123456789" + std::string(30, ' ') + "\r\n";

inline const screen::Key kEnter = "\r";
inline const screen::Key kEsc = "\x1b";
inline const screen::Key kTab = "\t";
inline const screen::Key kBackspace = "\b";

// The whole program in a fresh temporary directory, with the full-screen dialogue on a recording
// terminal. The terminal lives as long as the test, so its frames can be looked at after the run.
class DialogueTest : public ::testing::Test {
 protected:
  int Run(std::optional<std::string> comspec = std::nullopt) {
    program_.emplace(run::Services{
        .channels = channels_,
        .standard_output = standard_output_,
        .standard_error = standard_error_,
        .wait_for_any_key = wait_for_any_key_,
        .open_terminal = [this] { return std::unique_ptr<screen::Terminal>(std::move(owned_)); },
        .comspec = std::move(comspec),
    });
    return program_->Run({});
  }

  const run::ProgramState& state() const { return program_->state(); }
  const screen::CellScreen& last_frame() const { return terminal_.last_frame(); }

  TempDir dir_;
  files::DirectoryCalls directory_calls_;
  files::Channels channels_{directory_calls_, rewrite::kLockPatience};
  std::ostringstream standard_output_;
  std::ostringstream standard_error_;
  std::function<void()> wait_for_any_key_;
  // Handed to the program when it sets up its screen; terminal_ stays usable.
  std::unique_ptr<RecordingTerminal> owned_ = std::make_unique<RecordingTerminal>();
  RecordingTerminal& terminal_ = *owned_;

 private:
  std::optional<run::Program> program_;
};

// What one run of the whole program left: its exit code, what it wrote and every frame its
// dialogue showed.
struct DialogueRun {
  int exit_code = -1;
  std::string out;
  std::string err;
  std::vector<screen::CellScreen> frames;
};

// The whole program run on the real file system with `arguments` and `options`, its dialogue on
// a recording terminal that finds `keys` typed ahead, `comspec` its command interpreter.
inline DialogueRun RunWithDialogue(const std::vector<screen::Key>& keys,
                                   const std::vector<std::string_view>& arguments = {},
                                   run::RunOptions options = {},
                                   std::optional<std::string> comspec = std::nullopt) {
  files::DirectoryCalls directory_calls;
  files::Channels channels(directory_calls, rewrite::kLockPatience);
  std::ostringstream out, err;
  auto owned = std::make_unique<RecordingTerminal>();
  RecordingTerminal& terminal = *owned;
  for (const screen::Key& key : keys) terminal.Type(key);
  run::Program program(
      {
          .channels = channels,
          .standard_output = out,
          .standard_error = err,
          .open_terminal = [&owned] { return std::unique_ptr<screen::Terminal>(std::move(owned)); },
          .comspec = std::move(comspec),
      },
      std::move(options));
  const int exit_code = program.Run(arguments);
  return {exit_code, out.str(), err.str(), terminal.frames()};
}

}  // namespace zormel::testing
