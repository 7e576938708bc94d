#pragma once

#include <vector>

#include "cli/tidy_lines.hpp"

namespace zormel::cli {

// The judgement of a whole menu file, made of its stretches' (see TidyLines), taken in the
// file's order from its start.
class TidyJudgement {
 public:
  // The stretch that follows those taken so far.
  void Add(const TidyLines& stretch);
  // Ends the last menu, after the last stretch.
  void Finish();

  bool tidy() const { return tidy_; }
  // Whether the first "#" line has been passed, for the stretch that follows.
  bool past_measure() const { return past_measure_; }
  // In the order of their numbers.
  const std::vector<OverfullMenu>& overfull_menus() const { return overfull_; }

 private:
  void EndMenu();

  // The menu the next stretch starts in: the selections before the first title belong to a
  // menu of their own, as wide as any.
  MenuSelections menu_;
  int titles_ = 0;
  bool tidy_ = true;
  bool past_measure_ = false;
  std::vector<OverfullMenu> overfull_;
};

}  // namespace zormel::cli
