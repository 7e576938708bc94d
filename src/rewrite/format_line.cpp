#include "rewrite/format_line.hpp"

#include <algorithm>
#include <cmath>

#include "rewrite/textfile/failure.hpp"
#include "rewrite/textfile/text_ops.hpp"

namespace zormel::rewrite {

using textfile::Blanks;
using textfile::LeftPart;

namespace {

// The DOS runtime halved in single precision and rounded ties to the even integer, so an odd
// blank goes to the right for D = 4m + 1 and to the left for D = 4m + 3.
int HalfRoundedToEven(int d) {
  return static_cast<int>(std::nearbyint(static_cast<float>(d) / 2.0f));
}

}  // namespace

void FormatMenuLine(std::string_view kind, std::string_view text, int width, int mode, int limit,
                    textfile::TextWriter& work_file) {
  const int length = static_cast<int>(text.size());
  if (mode == kBlockMode) {
    // The field is the text joined to `width` blanks, then cut to `width`; the join has the
    // runtime's limit on the length of a text.
    // Compared this way round so that no width, however large, overflows the sum.
    if (std::max(width, 0) > textfile::kMaxTextLength - length) {
      throw textfile::Failure(textfile::ErrorNumber::kIllegalFunctionCall);
    }
    const std::string_view fill = Blanks(width - std::min(length, std::max(width, 0)));
    const std::string_view field_text = LeftPart(text, width);
    if (width + 2 <= limit) {
      work_file.WriteTextLine({kind, " ", field_text, fill, " "});
    } else {
      work_file.WriteTextLine({kind, field_text, fill});
    }
    return;
  }
  // The blanks of a negative count fail, as the runtime's did; refused before the subtraction,
  // which could overflow for a width far below zero.
  if (length > width) throw textfile::Failure(textfile::ErrorNumber::kIllegalFunctionCall);
  const int d = width - length;
  const std::string_view left = Blanks(HalfRoundedToEven(d));
  const std::string_view right = Blanks(d - HalfRoundedToEven(d));
  work_file.WriteTextLine({kind, left, text, right});
}

}  // namespace zormel::rewrite
