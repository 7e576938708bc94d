#include "run/line_face.hpp"

#include "dos/text_ops.hpp"
#include "run/plain_words.hpp"

namespace zormel::run {

std::optional<std::string> LineFace::AskForRunMode() { return "A"; }

NameAnswer LineFace::AskForFileName(std::string& /*file_name*/) { return NameAnswer::kLeave; }

// The run goes on silently, as a command-line run does.
void LineFace::WorkingOn(std::string_view /*file_name*/) {}

// No key is read without the dialogue: Ctrl+C reaches such a run as the signal it is.
bool LineFace::BreakPressed() { return false; }

bool LineFace::MenuFileNotFound(std::string_view file_name, const std::string& plain_words) {
  standard_error_ << " <Error>  Cannot find " << file_name << '\n';
  SayInPlainWords(standard_error_, plain_words);
  return true;
}

bool LineFace::NoMenuFiles() {
  standard_error_ << "< No .mdf Files Found! >\n"
                  << "zormel: no menu file (NAME.MDF) in this directory\n";
  return false;
}

void LineFace::GeneralReport(dos::ErrorNumber error_number, Step label, std::string plain_words) {
  using dos::NumberForm;
  standard_error_ << "Error " << NumberForm(static_cast<int>(error_number)) << " Occurred @ Line "
                  << NumberForm(LabelOf(label)) << '\n';
  SayInPlainWords(standard_error_, plain_words);
}

// Nothing was drawn, so there is nothing to put back.
void LineFace::End() {}
void LineFace::GiveBack() {}

}  // namespace zormel::run
