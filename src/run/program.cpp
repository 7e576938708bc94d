#include "run/program.hpp"

#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>

#include "rewrite/channel_numbers.hpp"
#include "rewrite/file_names.hpp"
#include "rewrite/menu_passes.hpp"
#include "rewrite/replacement.hpp"
#include "rewrite/textfile/failure.hpp"
#include "rewrite/textfile/text_ops.hpp"
#include "run/file_list.hpp"
#include "run/help_text.hpp"
#include "run/line_face.hpp"
#include "run/routine_call.hpp"
#include "run/screen_face.hpp"
#include "screen/terminal_capabilities.hpp"

namespace zormel::run {

using rewrite::textfile::ErrorNumber;
using rewrite::textfile::Failure;
using Directories = rewrite::textfile::NameResolver::Directories;

Program::Program(Services services, RunOptions options)
    : services_(std::move(services)),
      options_(std::move(options)),
      face_(std::make_unique<LineFace>(services_.standard_error)) {}

int Program::Run(std::span<const std::string_view> arguments) {
  arguments_ = arguments;
  Step step = Step::kStartUp;
  try {
    while (!finished_) {
      std::optional<Failure> failure;
      Step label = step;
      try {
        step = Perform(step);
      } catch (const RoutineFailure& raised) {
        failure = raised;
        label = Step::kEnd;
      } catch (const Failure& raised) {
        failure = raised;
      } catch (const std::bad_alloc&) {
        failure = Failure(ErrorNumber::kOutOfStringSpace);
      }
      if (failure) {
        step = Trap(*failure, label);
        formatting_.reset();
      }
    }
  } catch (const screen::BreakRequested&) {
    EndOnBreak();
  }
  face_->GiveBack();
  services_.channels.CloseAll();
  return exit_code_;
}

Step Program::Perform(Step step) {
  switch (step) {
    case Step::kStartUp:
      return StartUp();
    case Step::kMainPrompt:
      return MainPrompt();
    case Step::kReadWorkList:
      return ReadWorkList();
    case Step::kCloseWorkList:
      return CloseWorkList();
    case Step::kNextName:
      return NextName();
    case Step::kFileName:
      return FileNameLine();
    case Step::kDeriveNames:
      return DeriveNames();
    case Step::kOpenMenuFile:
      return OpenMenuFile();
    case Step::kMeasure:
      return Measure();
    case Step::kWriteWorkFile:
      return WriteWorkFile();
    case Step::kCloseFiles:
      return CloseFiles();
    case Step::kReplace:
      return Replace();
    case Step::kAfterFile:
      return AfterFile();
    case Step::kMoreNames:
      return MoreNames();
    case Step::kEnd:
      return End();
    case Step::kMeasureNext:
    case Step::kClearWidths:
    case Step::kTrap:
      break;
  }
  // Step 120 is pass 1's way back to the next line of step 110 and step 160 is part of step
  // 100; the trap is entered only by a failure.
  throw std::logic_error("no step of its own: " + std::to_string(LabelOf(step)));
}

Step Program::StartUp() {
  std::string tail;
  for (std::size_t i = 0; i < arguments_.size(); ++i) {
    tail = rewrite::textfile::Join(tail, i == 0 ? "" : " ");
    tail = rewrite::textfile::Join(tail, arguments_[i]);
  }
  state_.CommandTail = rewrite::textfile::RemoveBlanks(rewrite::textfile::UpperCase(tail));
  for (int i = 1; i <= ProgramState::kHelpLines; ++i) {
    state_.HelpText[static_cast<std::size_t>(i)] = kHelpLines[static_cast<std::size_t>(i - 1)];
  }
  if (options_.menu_file) {
    services_.channels.TakeDirectories(Directories::kAsSpelt);
    state_.FileName = *options_.menu_file;
    state_.RunMode = "A";
    return Step::kDeriveNames;
  }
  if (options_.all_without_dialogue) {
    state_.RunMode = "A";
    return Step::kMainPrompt;
  }
  if (!state_.CommandTail.empty()) {
    state_.FileName = CommandLineFileName(tail);
    state_.RunMode = "A";
    return Step::kDeriveNames;
  }
  if (!SetUpScreen()) {
    exit_code_ = kExitFailure;
    finished_ = true;
    return Step::kEnd;
  }
  return Step::kMainPrompt;
}

std::string Program::CommandLineFileName(std::string_view tail) {
  auto& channels = services_.channels;
  channels.TakeDirectories(Directories::kAsSpelt);
  const std::string name(rewrite::textfile::RemoveBlanks(tail));
  if (auto spelt = channels.LinuxSpelling(name)) return std::move(*spelt);
  return rewrite::DosFileName(name);
}

bool Program::SetUpScreen() {
  constexpr std::string_view kWithoutIt = "; give a menu file name to rewrite it without one\n";
  std::unique_ptr<screen::Terminal> terminal;
  try {
    if (services_.open_terminal) terminal = services_.open_terminal();
  } catch (const screen::UnsuitableTerminal& refusal) {
    services_.standard_error << "zormel: " << refusal.what() << kWithoutIt;
    return false;
  }
  if (!terminal) {
    services_.standard_error << "zormel: the full-screen dialogue needs a terminal" << kWithoutIt;
    return false;
  }
  auto screen = std::make_unique<ScreenFace>(std::move(terminal), state_, services_.standard_error);
  ScreenFace& sign_on = *screen;
  // A failure on the sign-on screen is reported on the screen.
  face_ = std::move(screen);
  sign_on.SignOn();
  return true;
}

Step Program::NextName() {
  --state_.FileCount;
  if (state_.FileCount == 0 && !RefillFileList(state_)) return Step::kMoreNames;
  state_.FileName = state_.FileList[static_cast<std::size_t>(state_.FileCount)];
  return Step::kFileName;
}

Step Program::DeriveNames() {
  rewrite::DeriveFileNames(state_.FileName, state_.WorkName, state_.BackupName);
  if (options_.work_directory) {
    const std::string_view work_name = state_.WorkName;
    state_.WorkName =
        (*options_.work_directory / work_name.substr(work_name.find_last_of("/\\") + 1)).string();
  } else if (!options_.stop_after_opening) {
    // From the first read of the menu file until its replace is durable, no other run of the
    // program works beside it.
    services_.channels.LockDirectoryFor(state_.FileName, rewrite::textfile::Reading::kMenuFile);
  }
  return Step::kOpenMenuFile;
}

Step Program::OpenMenuFile() {
  auto& channels = services_.channels;
  rewrite::OpenMenuFile(state_.FileName, state_.menus, channels);
  if (state_.RunMode == "A" &&
      !state_.files_rewritten.Insert(channels.IdentityOf(rewrite::kReadChannel))) {
    channels.CloseChannels({rewrite::kReadChannel});
    return Step::kMoreNames;
  }
  state_.rewrite_start = rewrite::NoteRewriteStart(state_.BackupName, channels);
  if (options_.stop_after_opening) {
    channels.CloseChannels({rewrite::kReadChannel});
    return Step::kAfterFile;
  }
  return Step::kMeasure;
}

Step Program::Measure() {
  rewrite::MeasureMenus(state_.menus, services_.channels);
  return Step::kWriteWorkFile;
}

Step Program::WriteWorkFile() {
  rewrite::WriteWorkFile(state_.FileName, state_.WorkName, state_.menus, services_.channels,
                         [this](const rewrite::FormatCall& call, auto&& format_menu_line) {
                           formatting_ =
                               FormattedLine{call.kind.front(), static_cast<int>(call.text.size()),
                                             call.width, call.mode};
                           CallRoutine(format_menu_line);
                           formatting_.reset();
                         });
  if (state_.RunMode == "A") {
    state_.files_rewritten.Insert(services_.channels.IdentityOf(rewrite::kWriteChannel));
  }
  return Step::kCloseFiles;
}

Step Program::CloseFiles() {
  rewrite::CloseMenuFiles(services_.channels);
  if (options_.work_directory) return Step::kAfterFile;
  try {
    rewrite::CheckNothingChanged(*state_.rewrite_start, state_.FileName, state_.BackupName,
                                 services_.channels);
  } catch (const Failure&) {
    DiscardWorkFile();
    throw;
  }
  return Step::kReplace;
}

void Program::DiscardWorkFile() noexcept {
  try {
    // The rewrite of a text that no longer stands is worth nothing to anyone.
    services_.channels.DeleteFiles(state_.WorkName);
  } catch (const Failure&) {
    // Then it stays; the menu file is as the other program left it either way.
  }
}

Step Program::Replace() {
  rewrite::ReplaceMenuFile(state_.FileName, state_.WorkName, state_.BackupName, services_.channels);
  return Step::kAfterFile;
}

Step Program::AfterFile() {
  ++files_rewritten_;
  return state_.RunMode == "S" ? Step::kFileName : Step::kMoreNames;
}

Step Program::MoreNames() const {
  return state_.RunMode == "A" && state_.FileCount > 0 ? Step::kNextName : Step::kEnd;
}

Step Program::End() {
  face_->End();
  if (options_.all_without_dialogue && files_failed_ > 0) {
    services_.standard_error << "zormel: " << files_rewritten_ << " rewritten, " << files_failed_
                             << " failed\n"
                             << std::flush;
  }
  finished_ = true;
  return Step::kEnd;
}

}  // namespace zormel::run
