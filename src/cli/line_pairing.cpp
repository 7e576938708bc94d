#include "cli/line_pairing.hpp"

#include <cstring>
#include <string_view>

namespace zormel::cli {
namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfText = 26;  // Ctrl-Z

}  // namespace

void LinePairing::Seek(const PairedLines& from) {
  before_offset_ = from.before.offset;
  after_offset_ = from.after.offset;
  before_line_ = from.before.first;
  after_line_ = from.after.first;
  ended_ = false;
}

std::optional<PairedLines> LinePairing::Next() {
  if (ended_) return std::nullopt;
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
  const std::string_view window = before_.At(offset);
  // Nearly every line lies whole in the window and holds one CR at most, just before its LF.
  if (const void* found = std::memchr(window.data(), kLineFeed, window.size())) {
    const std::string_view line(window.data(), static_cast<const char*>(found) - window.data());
    const std::string_view text =
        line.ends_with(kCarriageReturn) ? line.substr(0, line.size() - 1) : line;
    if (text.find(kCarriageReturn) == std::string_view::npos &&
        line.find(kEndOfText) == std::string_view::npos) {
      return {offset + line.size() + 1, 1, false};
    }
  }
  // Byte by byte, as the rewrite reads it: every CR ends a line, and so does an LF that no CR
  // stands right before.
  std::uint64_t lines_read = 0;
  bool unended = false;
  bool after_carriage_return = false;
  for (std::string_view bytes = before_.At(offset); !bytes.empty(); bytes = before_.At(offset)) {
    for (const char* at = bytes.data(); at != bytes.data() + bytes.size(); ++at) {
      const char c = *at;
      // Nearly every byte is text: one comparison passes it.
      if (static_cast<unsigned char>(c) > static_cast<unsigned char>(kEndOfText)) {
        unended = true;
        after_carriage_return = false;
        continue;
      }
      const std::uint64_t end = offset + static_cast<std::uint64_t>(at - bytes.data()) + 1;
      switch (c) {
        case kEndOfText:
          return {end, lines_read, true};
        case kLineFeed:
          return {end, lines_read + (after_carriage_return ? 0 : 1), false};
        case kCarriageReturn:
          ++lines_read;
          unended = false;
          after_carriage_return = true;
          break;
        default:
          unended = true;
          after_carriage_return = false;
          break;
      }
    }
    offset += bytes.size();
  }
  return {offset, lines_read + (unended ? 1 : 0), false};
}

std::optional<std::uint64_t> LinePairing::SkipRewrittenLines(std::uint64_t offset,
                                                             std::uint64_t count) {
  while (count > 0) {
    const std::string_view bytes = after_.At(offset);
    if (bytes.empty()) return std::nullopt;
    if (const void* found = std::memchr(bytes.data(), kLineFeed, bytes.size())) {
      offset += static_cast<std::uint64_t>(static_cast<const char*>(found) - bytes.data()) + 1;
      --count;
    } else {
      offset += bytes.size();
    }
  }
  return offset;
}

LineSpan LinePairing::SpanToEnd(FileWindow& file, std::uint64_t offset, std::uint64_t first) {
  LineSpan span{.offset = offset, .first = first};
  bool unended = false;
  for (std::string_view bytes = file.At(offset); !bytes.empty(); bytes = file.At(offset)) {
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
  PairedLines rest{.before = SpanToEnd(before_, before_offset_, before_line_),
                   .after = SpanToEnd(after_, after_offset_, after_line_)};
  if (rest.before.size == 0 && rest.after.size == 0) return std::nullopt;
  return rest;
}

}  // namespace zormel::cli
