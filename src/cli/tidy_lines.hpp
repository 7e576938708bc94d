#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/block_widths.hpp"
#include "cli/tidy_check.hpp"
#include "dos/text_ops.hpp"
#include "files/line_kinds.hpp"
#include "rewrite/menu_lines.hpp"
#include "rewrite/menu_table.hpp"

namespace zormel::cli {

// The lines whose tidiness needs a look of their own: the rest is tidy where it stands whole with
// CR LF.
inline constexpr files::LineKinds kJudgedLines("#%*?");

// The selections of a menu seen so far: its number (the titles before it and its own), the
// block widths they leave, their longest text and the widest pass 1 measures of them.
struct MenuSelections {
  int index = 0;
  BlockWidths widths = BlockWidths::Any();
  int measured = 0;
  int longest = 0;

  // Adds the selections that follow those seen so far.
  void Add(const MenuSelections& later);
  // Whether the menu's block, filled out, passes the longest text somewhere.
  bool Overfull() const;
};

// A menu whose block, filled out, passes the longest text somewhere: its number and the width
// pass 1 gives it.
struct OverfullMenu {
  int index;
  int measured;
};

// What a stretch of a menu file's lines, read from a line start in order, says of the file's
// tidiness, knowing of the lines before it only whether the first "#" line was one of them. Every
// line in it that would stop a rewrite goes to `problem` as it comes (over-long lines, titles and
// explanations too long); the selections before its first title belong to the menu the stretch
// starts in; the menus it starts are numbered from 1.
class TidyLines {
 public:
  TidyLines(bool past_measure, std::function<void(const Problem&)> problem);

  // The `number`-th line of the file, read whole. Once the stretch is not tidy, its tidiness
  // is left alone. Inline, with the look at a selection's length: for most lines that is all
  // the judge does.
  void Line(std::string_view line, int number) {
    rewrite::FormatCall call;
    if (!rewrite::FormatCallFor(line, menus_, call)) {
      if (!line.empty() && line.front() == '#') past_measure_ = true;
    } else if (call.mode == rewrite::LineMode::kBlock) {
      Selection(line, call);
    } else {
      TitleOrExplanation(line, call, number);
    }
  }
  // The `number`-th line, too long to read.
  void LineTooLong(int number);
  // A line does not stand in the file as it was read, or something stands behind the text.
  void Untidy() { tidy_ = false; }

  // Whether every line of the stretch is in form and stands as it was read, and each menu's
  // selections in it leave a width.
  bool tidy() const { return tidy_; }
  bool past_measure() const { return past_measure_; }
  int titles() const { return menus_.pass2_MenuIndex; }
  const MenuSelections& before_first_title() const {
    return titles() == 0 ? menu_ : before_first_title_;
  }
  // The menu of its last title, open at its end.
  const MenuSelections& last_menu() const { return menu_; }
  // The overfull menus it starts and ends, in order.
  const std::vector<OverfullMenu>& overfull_menus() const { return overfull_; }

 private:
  void Report(int line, std::string words);
  void TitleOrExplanation(std::string_view line, const rewrite::FormatCall& call, int number);
  void StartMenu();
  void Selection(std::string_view line, const rewrite::FormatCall& call) {
    const int length = static_cast<int>(call.text.size());
    menu_.longest = std::max(menu_.longest, length);
    // A menu can be overfull only when pass 1 measures one of its selections at more than half
    // the longest text, and such a line is longer than that half: shorter ones need no measure.
    if (!past_measure_ && line.size() > dos::kMaxTextLength / 2) {
      menu_.measured = std::max(menu_.measured, rewrite::MeasuredWidth(line));
    }
    if (tidy_) KeepWidthsOf(line, call);
  }
  // The block widths the selection `line` allows, kept of the menu's.
  void KeepWidthsOf(std::string_view line, const rewrite::FormatCall& call);

  std::function<void(const Problem&)> problem_;
  // Only the menu counter of pass 2 is used: the widths are the ones being looked for.
  rewrite::MenuTable menus_;
  MenuSelections menu_;
  MenuSelections before_first_title_;
  bool past_measure_;
  bool tidy_ = true;
  std::vector<OverfullMenu> overfull_;
};

}  // namespace zormel::cli
