#pragma once

#include "files/line_marks.hpp"

namespace zormel::testing {

// Lines marked with one width while it is in scope, then with the widest again.
class MarkedWith {
 public:
  explicit MarkedWith(files::MarkWidth width) { files::ChooseMarkWidth(width); }
  ~MarkedWith() { files::ChooseMarkWidth(files::MarkWidthsOfThisProcessor().back()); }
  MarkedWith(const MarkedWith&) = delete;
  MarkedWith& operator=(const MarkedWith&) = delete;
};

}  // namespace zormel::testing
