#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "run/run_face.hpp"

namespace zormel::run {

// A run without the dialogue (a command-line run, an All run without it, a run with no
// terminal): nothing is drawn, and what the user is told goes to standard error as the DOS line
// followed by one line in plain words.
class LineFace : public RunFace {
 public:
  explicit LineFace(std::ostream& standard_error) : standard_error_(standard_error) {}

  std::optional<std::string> AskForRunMode() override;
  NameAnswer AskForFileName(std::string& file_name) override;
  void WorkingOn(std::string_view file_name) override;
  bool BreakPressed() override;
  bool MenuFileNotFound(std::string_view file_name, const std::string& plain_words) override;
  bool NoMenuFiles() override;
  void GeneralReport(dos::ErrorNumber error_number, Step label, std::string plain_words) override;
  void End() override;
  void GiveBack() override;

 private:
  std::ostream& standard_error_;
};

}  // namespace zormel::run
