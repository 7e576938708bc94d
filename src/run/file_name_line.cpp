#include "dos/text_ops.hpp"
#include "run/file_choice.hpp"

namespace zormel::run {

std::string MenuFileNameOf(std::string_view name) {
  return std::string(dos::RemoveBlanks(dos::UpperCase(name)));
}

Step FileChoice::FileNameLine(RunFace& face) {
  if (state_.RunMode == "S") {
    // A Selective run may wait long for the next name: what it did is made durable and its
    // directories are free for other runs meanwhile. The other runs do both together at the
    // end.
    channels_.ReleaseDirectoryLocks();
    switch (face.AskForFileName(state_.FileName)) {
      case NameAnswer::kEntered:
        break;
      case NameAnswer::kLeave:
        return Step::kMoreNames;
      case NameAnswer::kBackToPrompt:
        return Step::kMainPrompt;
      case NameAnswer::kAskAgain:
        return Step::kFileName;
    }
  } else {
    face.WorkingOn(state_.FileName);
  }
  state_.FileName = MenuFileNameOf(state_.FileName);
  return Step::kDeriveNames;
}

}  // namespace zormel::run
