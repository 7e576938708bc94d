// The rewrite of one menu file from the command line, run in process in a scratch directory.
// Exit 0: every line of MENU.MDF ends in CR LF, the lines are the input's lines in their new
// form, MENU.### holds the input and MENU.WRK is gone; a second rewrite of the result keeps that
// backup. Exit 1: MENU.MDF is unchanged and no backup is made. No other outcome.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "files/channels.hpp"
#include "rewrite/lock_patience.hpp"
#include "run/program.hpp"
#include "support/check.hpp"
#include "support/dos_lines.hpp"
#include "support/scratch_dir.hpp"

namespace {

using zormel::fuzz::Check;
using zormel::fuzz::ReadFile;

constexpr std::string_view kMenu = "MENU.MDF";
constexpr std::string_view kBackup = "MENU.###";
constexpr std::string_view kWork = "MENU.WRK";

struct Outcome {
  int exit_code;
  std::string standard_output;
  std::string standard_error;
};

Outcome RewriteMenu() {
  zormel::files::DirectoryCalls directory_calls;
  zormel::files::Channels channels(directory_calls, zormel::rewrite::kLockPatience);
  std::ostringstream out, err;
  zormel::run::Program program(
      {.channels = channels, .standard_output = out, .standard_error = err});
  const std::string_view arguments[] = {"menu"};
  const int exit_code = program.Run(arguments);
  return {exit_code, out.str(), err.str()};
}

bool Exists(std::string_view name) { return std::filesystem::exists(name); }

std::string_view Trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string_view TextOf(std::string_view line) { return Trimmed(line.substr(1)); }

// The lines of a rewritten file, each of which must end in CR LF and hold no other CR or LF.
std::vector<std::string_view> CrLfLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    Check(end != std::string_view::npos && text.substr(end, 2) == "\r\n",
          "every line of the rewritten file ends in CR LF");
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
  return lines;
}

// What can make the rewrite fail: a line over 32,767 characters, a title over 70 or an
// explanation over 50, or a selection so long that its block and its text together pass the
// text limit.
bool MayFail(const zormel::fuzz::DosLines& input) {
  if (input.overlong) return true;
  for (const std::string& line : input.lines) {
    if (line.starts_with('%') && TextOf(line).size() > 70) return true;
    if (line.starts_with('?') && TextOf(line).size() > 50) return true;
    if (line.starts_with('*') && line.size() > 16384) return true;
  }
  return false;
}

void CheckRewritten(const zormel::fuzz::DosLines& input, std::string_view rewritten) {
  const std::vector<std::string_view> lines = CrLfLines(rewritten);
  Check(lines.size() == input.lines.size(), "the rewritten file has a line for every line");
  // Selections before the first "#" line form one block per menu.
  std::map<int, std::size_t> block_lengths;
  int menu = 0;
  bool measured = true;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view in = input.lines[i];
    const std::string_view out = lines[i];
    const char kind = in.empty() ? '\0' : in.front();
    if (kind == '#') measured = false;
    if (kind != '%' && kind != '?' && kind != '*') {
      Check(out == in, "a line of any other kind is copied unchanged");
      continue;
    }
    Check(!out.empty() && out.front() == kind && TextOf(out) == TextOf(in),
          "a formatted line keeps its kind and its whole text");
    if (kind == '%') {
      ++menu;
      Check(out.size() == 71, "a title is centred in 70");
    } else if (kind == '?') {
      Check(out.size() == 51, "an explanation is centred in 50");
    } else if (measured) {
      const auto [block, first] = block_lengths.try_emplace(menu, out.size());
      Check(first || block->second == out.size(), "the selections of a menu are one block");
    }
  }
}

void RunOnce(std::string_view input) {
  for (std::string_view name : {kMenu, kBackup, kWork}) std::filesystem::remove(name);
  zormel::fuzz::WriteFile(kMenu, input);
  const zormel::fuzz::DosLines lines = zormel::fuzz::SplitDosLines(input);

  const Outcome outcome = RewriteMenu();
  if (outcome.exit_code == zormel::run::kExitFailure) {
    Check(MayFail(lines), "the rewrite fails only for a line too long for its kind");
    Check(!outcome.standard_error.empty(), "a failed rewrite says so");
    Check(ReadFile(kMenu) == input, "a failed rewrite leaves the menu file as it was");
    Check(!Exists(kBackup), "a failed rewrite makes no backup");
    return;
  }
  Check(outcome.exit_code == zormel::run::kExitNormal, "the rewrite ends with 0 or 1");
  Check(outcome.standard_output.empty() && outcome.standard_error.empty(),
        "a rewrite that works is silent");
  Check(!lines.overlong, "a line over 32,767 characters fails");
  const std::string rewritten = ReadFile(kMenu);
  CheckRewritten(lines, rewritten);
  Check(ReadFile(kBackup) == input, "the backup holds the input");
  Check(!Exists(kWork), "the work file is gone");

  // A rewritten file rewrites again, and the first backup is kept.
  Check(RewriteMenu().exit_code == zormel::run::kExitNormal, "a rewritten file rewrites again");
  CheckRewritten(zormel::fuzz::SplitDosLines(rewritten), ReadFile(kMenu));
  Check(ReadFile(kBackup) == input, "a second rewrite keeps the first backup");
  Check(!Exists(kWork), "the work file is gone after the second rewrite");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The program works in the current directory, as it does from a shell; libFuzzer's own paths
  // may be relative, so the directory is changed back after every input.
  static const int fuzzer_directory = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Check(fuzzer_directory >= 0 && ::chdir(zormel::fuzz::ScratchDir().c_str()) == 0,
        "the scratch directory can be made the current one");
  RunOnce(std::string_view(reinterpret_cast<const char*>(data), size));
  Check(::fchdir(fuzzer_directory) == 0, "the fuzzer's directory is the current one again");
  return 0;
}
