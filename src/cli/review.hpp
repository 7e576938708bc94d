#pragma once

#include <string>

// The looks at a rewrite that write nothing beside the menu file: the real steps of a rewrite up
// to the work file, with the work file in a private directory, and then a diff or the rewritten
// text on standard output in place of the replacement.
namespace zormel::cli {

enum class Verdict {
  kUnchanged,   // a rewrite would leave the bytes as they are
  kChanged,     // a rewrite would change them
  kNotChecked,  // the rewrite failed; its report is on standard error
  kBreak,       // ended by Ctrl+C
};

// Each works in a private directory of its own (see PrivateDirectory), gone again at its end.
// "-" names standard input, which is copied there first, so that both passes can read it and
// memory stays small whatever its size.
// Writes the unified diff to standard output; colours when `colour`.
Verdict Diff(const std::string& name, bool colour);
// Writes the rewritten text of standard input to standard output, nothing at all when the
// rewrite fails.
Verdict Filter();

}  // namespace zormel::cli
