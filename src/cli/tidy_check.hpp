#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "rewrite/pieces/piece_plan.hpp"

// Whether a menu file is tidy: a rewrite would give it back byte for byte if each menu's block
// width could be chosen freely. Then every title is centred in 70 and every explanation in 50,
// the selections of each menu are in block form for one width (each selection after the first
// "#" line at least as wide as its own text), every line ends in CR LF, and nothing stands in it
// that reading drops or ends on (NUL, a CR or LF alone, Ctrl-Z). A rewrite of a tidy file gives
// it back, except that its measure may widen a block by one blank, as the DOS program's did.
namespace zormel::cli {

// A line that would stop a rewrite, and why, in the words of the report.
struct Problem {
  int line;
  std::string words;
};

// Reads the regular file open on `fd` from its start by the rewrite's reading rules, in bounded
// memory, and says whether it is tidy. Every line that would stop a rewrite goes to `problem`
// (over-long lines, titles and explanations in line order, then selections too long for their
// block); a file with one is not tidy. The Failure of a failed read. A large file is judged in
// pieces by helper threads, with the outcome of judging it line by line.
bool IsTidy(int fd, const std::function<void(const Problem&)>& problem);

// IsTidy of the text from `start` in the file, shared out as `plan` says: in pieces on its
// helpers, or line by line without them.
bool IsTidy(int fd, off_t start, const rewrite::pieces::PiecePlan& plan,
            const std::function<void(const Problem&)>& problem);

}  // namespace zormel::cli
