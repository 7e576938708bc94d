#include "cli/diff_seams.hpp"

#include <cstring>
#include <string_view>

#include "files/line_marks.hpp"

namespace zormel::cli {
namespace {

using files::kCarriageReturn;
using files::kEndOfText;
using files::kLineFeed;

// Bytes are counted in blocks of this many, each count of a block in a byte of its own, which
// the compiler turns into vector instructions that count 16 or more bytes at once.
constexpr std::size_t kCountBlock = 128;
static_assert(kCountBlock < 256);

// The line ends of some bytes, as the rewrite reads them: every CR ends a line, and so does an
// LF that no CR stands right before.
struct LineEnds {
  std::uint64_t carriage_returns = 0;
  std::uint64_t line_feeds = 0;
  std::uint64_t pairs = 0;  // CR LF
  std::uint64_t ends_of_text = 0;

  // `bytes` follow a CR when `after_carriage_return`.
  void Add(std::string_view bytes, bool after_carriage_return) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    if (after_carriage_return && size > 0 && data[0] == kLineFeed) ++pairs;
    std::size_t at = 0;
    // Each block looks one byte past its end, for a CR LF across blocks.
    for (; at + kCountBlock < size; at += kCountBlock) {
      std::uint8_t cr = 0;
      std::uint8_t lf = 0;
      std::uint8_t cr_lf = 0;
      std::uint8_t ctrl_z = 0;
      for (std::size_t i = at; i < at + kCountBlock; ++i) {
        cr += static_cast<std::uint8_t>(data[i] == kCarriageReturn);
        lf += static_cast<std::uint8_t>(data[i] == kLineFeed);
        ctrl_z += static_cast<std::uint8_t>(data[i] == kEndOfText);
        cr_lf += static_cast<std::uint8_t>(static_cast<unsigned>(data[i] == kCarriageReturn) &
                                           static_cast<unsigned>(data[i + 1] == kLineFeed));
      }
      Count(cr, lf, cr_lf, ctrl_z);
    }
    for (; at < size; ++at) {
      const bool pair = at + 1 < size && data[at] == kCarriageReturn && data[at + 1] == kLineFeed;
      Count(data[at] == kCarriageReturn, data[at] == kLineFeed, pair, data[at] == kEndOfText);
    }
  }

 private:
  void Count(std::uint64_t cr, std::uint64_t lf, std::uint64_t cr_lf, std::uint64_t ctrl_z) {
    carriage_returns += cr;
    line_feeds += lf;
    pairs += cr_lf;
    ends_of_text += ctrl_z;
  }
};

std::uint64_t LineFeeds(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::uint64_t feeds = 0;
  std::size_t at = 0;
  for (; at + kCountBlock <= bytes.size(); at += kCountBlock) {
    std::uint8_t block = 0;
    for (std::size_t i = at; i < at + kCountBlock; ++i) {
      block += static_cast<std::uint8_t>(data[i] == kLineFeed);
    }
    feeds += block;
  }
  for (; at < bytes.size(); ++at) feeds += data[at] == kLineFeed;
  return feeds;
}

}  // namespace

std::optional<Seam> SeamFinder::Next(const Seam& from, std::uint64_t size) {
  const auto stretch = ReadStretch(from.before_offset, from.before_offset + size);
  if (!stretch) return std::nullopt;
  const auto after_end = SkipRewrittenLines(from.after_offset, stretch->lines_read);
  if (!after_end) return std::nullopt;
  return Seam{.before_offset = stretch->end,
              .after_offset = *after_end,
              .before_line = from.before_line + stretch->lines,
              .after_line = from.after_line + stretch->lines_read};
}

std::optional<SeamFinder::Stretch> SeamFinder::ReadStretch(std::uint64_t offset,
                                                           std::uint64_t least_end) {
  LineEnds ends;
  bool after_carriage_return = false;
  for (;;) {
    std::string_view bytes = before_.At(offset);
    if (bytes.empty()) return std::nullopt;
    bool found = false;
    if (offset + bytes.size() >= least_end) {
      // The line feed that ends the stretch may lie here.
      const std::size_t from = least_end > offset ? least_end - 1 - offset : 0;
      const void* feed = std::memchr(bytes.data() + from, kLineFeed, bytes.size() - from);
      if (feed) {
        bytes = bytes.substr(0, static_cast<const char*>(feed) - bytes.data() + 1);
        found = true;
      }
    }
    ends.Add(bytes, after_carriage_return);
    if (ends.ends_of_text > 0) return std::nullopt;
    after_carriage_return = bytes.back() == kCarriageReturn;
    offset += bytes.size();
    if (found) break;
  }
  // A CR LF ends one line, not two.
  return Stretch{offset, ends.line_feeds, ends.carriage_returns + ends.line_feeds - ends.pairs};
}

std::optional<std::uint64_t> SeamFinder::SkipRewrittenLines(std::uint64_t offset,
                                                            std::uint64_t count) {
  while (count > 0) {
    const std::string_view bytes = after_.At(offset);
    if (bytes.empty()) return std::nullopt;
    const std::uint64_t feeds = LineFeeds(bytes);
    if (feeds < count) {
      count -= feeds;
      offset += bytes.size();
      continue;
    }
    for (const char* at = bytes.data();; ++at) {
      at = static_cast<const char*>(std::memchr(at, kLineFeed, bytes.end() - at));
      if (--count == 0) return offset + static_cast<std::uint64_t>(at - bytes.data()) + 1;
    }
  }
  return offset;
}

}  // namespace zormel::cli
