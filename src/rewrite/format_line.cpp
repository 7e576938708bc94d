#include "rewrite/format_line.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dos/failure.hpp"
#include "dos/text_ops.hpp"
#include "files/short_copy.hpp"
#include "files/text_writer.hpp"

namespace zormel::rewrite {

using dos::Blanks;
using files::CopyShort;

namespace {

// The DOS runtime halved in single precision and rounded ties to the even integer, so an odd
// blank goes to the right for D = 4m + 1 and to the left for D = 4m + 3.
int HalfRoundedToEven(int d) {
  return static_cast<int>(std::nearbyint(static_cast<float>(d) / 2.0f));
}

// Blanks over the whole field first, in moves of a fixed size, then the text on top of them: one
// copy of a varying length per line. May write up to kLineSlack blanks behind the field.
void FillWithBlanks(char* out, std::size_t n) {
  static constexpr char kBlankMove[files::kLineSlack + 1] = "                ";
  for (std::size_t i = 0; i < n; i += files::kLineSlack) {
    std::memcpy(out + i, kBlankMove, files::kLineSlack);
  }
}

}  // namespace

FieldLayout LayoutOf(int length, int width, LineMode mode, int limit) {
  if (mode == LineMode::kBlock) {
    // The field is the text joined to `width` blanks, then cut to `width`; the join has the
    // runtime's limit on the length of a text.
    // Compared this way round so that no width, however large, overflows the sum.
    if (std::max(width, 0) > dos::kMaxTextLength - length) {
      throw dos::Failure(dos::ErrorNumber::kIllegalFunctionCall);
    }
    const std::size_t fill = Blanks(width - std::min(length, std::max(width, 0))).size();
    const auto shown = static_cast<std::size_t>(std::min(length, std::max(width, 0)));
    const std::size_t outer = width + 2 <= limit ? 1 : 0;
    return {outer, shown, fill + outer};
  }
  // The blanks of a negative count fail, as the runtime's did; refused before the subtraction,
  // which could overflow for a width far below zero.
  if (length > width) throw dos::Failure(dos::ErrorNumber::kIllegalFunctionCall);
  const int d = width - length;
  // Made for their failures: a run longer than the longest text fails as the runtime's did.
  const std::size_t left = Blanks(HalfRoundedToEven(d)).size();
  const std::size_t right = Blanks(d - HalfRoundedToEven(d)).size();
  return {left, static_cast<std::size_t>(length), right};
}

void MakeMenuLine(char* out, std::string_view kind, std::string_view text,
                  const FieldLayout& layout) {
  CopyShort(out, kind.data(), kind.size());
  FillWithBlanks(out + kind.size(), layout.size());
  CopyShort(out + kind.size() + layout.before, text.data(), layout.shown);
}

}  // namespace zormel::rewrite
