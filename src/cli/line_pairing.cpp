#include "cli/line_pairing.hpp"

#include <string_view>

#include "files/line_marks.hpp"

namespace zormel::cli {
using files::kCarriageReturn;
using files::kEndOfText;
using files::kLineFeed;

std::optional<PairedLines> LinePairing::Next() {
  if (ended_ || (end_ && before_offset_ >= end_->before_offset)) return std::nullopt;
  const MenuLine line = ReadMenuLine(before_offset_);
  if (line.end == before_offset_ || line.text_ended) return Rest();
  const auto rewritten = SkipRewrittenLines(after_offset_, line.lines_read);
  if (!rewritten) return Rest();
  PairedLines pair{
      .before = {before_offset_, line.end - before_offset_, before_line_, 1},
      .after = {after_offset_, *rewritten - after_offset_, after_line_, line.lines_read},
  };
  pair.same = pair.before.size == pair.after.size &&
              before_.SameBytes(pair.before.offset, after_, pair.after.offset, pair.before.size);
  before_offset_ = line.end;
  after_offset_ = *rewritten;
  before_line_ += pair.before.lines;
  after_line_ += pair.after.lines;
  return pair;
}

LinePairing::MenuLine LinePairing::ReadMenuLine(std::uint64_t offset) {
  // As the rewrite reads it: every CR ends a line, and so does an LF that no CR stands right
  // before. Between two marked bytes all is text, passed at once.
  std::uint64_t lines_read = 0;
  bool unended = false;
  bool after_carriage_return = false;
  for (std::string_view bytes = before_.At(offset); !bytes.empty(); bytes = before_.At(offset)) {
    const std::size_t mark = before_.FindLineMark(offset);
    if (mark != 0) {
      unended = true;
      after_carriage_return = false;
    }
    if (mark == std::string_view::npos) {
      offset += bytes.size();
      continue;
    }
    const std::uint64_t end = offset + mark + 1;
    switch (bytes[mark]) {
      case kEndOfText:
        return {end, lines_read, true};
      case kLineFeed:
        return {end, lines_read + (after_carriage_return ? 0 : 1), false};
      case kCarriageReturn:
        // CR LF, the end of most lines, is passed at once.
        if (mark + 1 < bytes.size() && bytes[mark + 1] == kLineFeed) {
          return {end + 1, lines_read + 1, false};
        }
        ++lines_read;
        unended = false;
        after_carriage_return = true;
        break;
      default:  // NUL, which the rewrite drops: text all the same for the line's count
        unended = true;
        after_carriage_return = false;
        break;
    }
    offset = end;
  }
  return {offset, lines_read + (unended ? 1 : 0), false};
}

std::optional<std::uint64_t> LinePairing::SkipRewrittenLines(std::uint64_t offset,
                                                             std::uint64_t count) {
  while (count > 0) {
    const std::string_view bytes = after_.At(offset);
    if (bytes.empty()) return std::nullopt;
    const std::size_t mark = after_.FindLineMark(offset);
    if (mark == std::string_view::npos) {
      offset += bytes.size();
      continue;
    }
    offset += mark + 1;
    if (bytes[mark] == kLineFeed) {
      --count;
    } else if (bytes[mark] == kCarriageReturn && mark + 1 < bytes.size() &&
               bytes[mark + 1] == kLineFeed) {
      // The CR LF that ends each line of a rewrite, passed at once.
      ++offset;
      --count;
    }
  }
  return offset;
}

LineSpan LinePairing::SpanToEnd(FileWindow& file, std::uint64_t offset, std::uint64_t first,
                                std::uint64_t limit) {
  LineSpan span{.offset = offset, .first = first};
  bool unended = false;
  for (std::string_view bytes = file.At(offset); !bytes.empty() && offset < limit;
       bytes = file.At(offset)) {
    bytes = bytes.substr(0, limit - offset);
    for (std::size_t at = 0; (at = bytes.find(kLineFeed, at)) != std::string_view::npos; ++at) {
      ++span.lines;
    }
    unended = bytes.back() != kLineFeed;
    offset += bytes.size();
  }
  span.size = offset - span.offset;
  if (unended) ++span.lines;
  return span;
}

std::optional<PairedLines> LinePairing::Rest() {
  ended_ = true;
  // Within a piece only when a file changed since it was cut: the rest of the piece.
  constexpr std::uint64_t kNoLimit = ~std::uint64_t{0};
  PairedLines rest{
      .before =
          SpanToEnd(before_, before_offset_, before_line_, end_ ? end_->before_offset : kNoLimit),
      .after = SpanToEnd(after_, after_offset_, after_line_, end_ ? end_->after_offset : kNoLimit)};
  if (rest.before.size == 0 && rest.after.size == 0) return std::nullopt;
  return rest;
}

}  // namespace zormel::cli
