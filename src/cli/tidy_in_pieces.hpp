#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "cli/tidy_check.hpp"
#include "cli/tidy_judgement.hpp"
#include "files/text_reader.hpp"
#include "rewrite/pieces/piece_plan.hpp"

namespace zormel::cli {

// Where judging in pieces leaves the rest of a file to be judged line by line: at a line too
// long whose end no piece holds, `offset` bytes behind where the pieces began, the lines before
// it counted.
struct RestOfFile {
  std::size_t offset;
  int lines_before;
};

// Judges the text that `menu_file` reads from its offset on, in pieces on the plan's helper
// threads, into `judgement` in the file's order, with the outcome of judging it line by line: the
// same problems, told to `problem` in the same order, the same failure after the same problems.
// Where it leaves the rest of the file to be judged line by line, says so in `rest`. False, with
// nothing read, when no helper thread could be started or the pieces find no memory.
bool JudgeInPieces(files::TextReader& menu_file, const rewrite::pieces::PiecePlan& plan,
                   TidyJudgement& judgement, const std::function<void(const Problem&)>& problem,
                   std::optional<RestOfFile>& rest);

}  // namespace zormel::cli
