/*
 * Folds stretches into one verdict, joining a menu split between them before testing whether it is
 * overfull.
 */
#include "cli/tidy_judgement.hpp"

namespace zormel::cli {

void TidyJudgement::Add(const TidyLines& stretch) {
  menu_.Add(stretch.before_first_title());
  // Two stretches, each tidy alone, may leave the shared menu no common width.
  tidy_ = tidy_ && stretch.tidy() && !menu_.widths.empty();
  if (stretch.titles() > 0) {
    EndMenu();
    for (const OverfullMenu& menu : stretch.overfull_menus()) {
      // After 5 earlier titles, the stretch's menu 2 becomes 7.
      overfull_.push_back({titles_ + menu.index, menu.measured});
    }
    menu_ = stretch.last_menu();
    menu_.index += titles_;
  }
  titles_ += stretch.titles();
  past_measure_ = stretch.past_measure();
}

void TidyJudgement::Finish() { EndMenu(); }

void TidyJudgement::EndMenu() {
  if (menu_.Overfull()) overfull_.push_back({menu_.index, menu_.measured});
}

}  // namespace zormel::cli
