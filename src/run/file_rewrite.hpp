#pragma once

#include <memory>
#include <optional>

#include "files/channels.hpp"
#include "files/pending_sync.hpp"
#include "rewrite/format_line.hpp"
#include "run/look_ahead.hpp"
#include "run/program_state.hpp"
#include "run/run_options.hpp"
#include "run/step.hpp"

namespace zormel::run {

// The steps that rewrite one menu file: its names (95), opening it (100), the two passes (110,
// 130), closing (140) and putting the work file in its place (150), then what follows (155).
// Each names the step to go on with and raises the failures of its operations, the trap's
// business. In an All run the next files are read and written while the work files before them
// are synced (see LookAhead); the rest of each file's steps then take it up as prepared.
class FileRewrite {
 public:
  // The line FormatMenuLine is working on, for the words of its failure.
  struct FormattedLine {
    char kind;
    int length;
    int width;
    rewrite::LineMode mode;
  };

  FileRewrite(ProgramState& state, files::Channels& channels, const RunOptions& options);

  Step DeriveNames();
  Step OpenMenuFile();
  Step Measure();
  Step WriteWorkFile();
  Step CloseFiles();
  Step Replace();
  Step AfterFile();
  // Removes the work file of a rewrite given up; it stays when it cannot be removed.
  void DiscardWorkFile() noexcept;
  // The run ends: the files prepared ahead of their turn are given up.
  void GiveUpLookAhead() noexcept { look_ahead_.GiveUp(); }

  // Set while FormatMenuLine runs, and after it failed until forgotten.
  const std::optional<FormattedLine>& formatting() const { return formatting_; }
  void ForgetFormatting() { formatting_.reset(); }
  int files_rewritten() const { return files_rewritten_; }

 private:
  // Steps 95 to 140 of a file the look ahead has prepared: its names and its sync.
  Step TakeUp(PreparedFile prepared);

  ProgramState& state_;
  files::Channels& channels_;
  const RunOptions& options_;
  std::optional<FormattedLine> formatting_;
  int files_rewritten_ = 0;
  LookAhead look_ahead_;
  // The sync of the work file between steps 140 and 150, or of a prepared file taken up.
  std::unique_ptr<files::PendingSync> work_file_sync_;
};

}  // namespace zormel::run
