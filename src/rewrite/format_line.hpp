#pragma once

#include <cstddef>
#include <string_view>

namespace zormel::rewrite {

// How FormatMenuLine lays out the text. The DOS routine took a number and centred for any but 1,
// so a mode of any other value centres as kCentre does.
enum class LineMode : int {
  kCentre = 0,
  kBlock = 1,
};

// Where FormatMenuLine puts the text in the line after the kind character: `before` blanks, the
// first `shown` characters of the text, `after` blanks. The errors of FormatMenuLine's arguments.
struct FieldLayout {
  std::size_t before = 0;
  std::size_t shown = 0;
  std::size_t after = 0;

  std::size_t size() const { return before + shown + after; }
};
FieldLayout LayoutOf(int length, int width, LineMode mode, int limit);

// Writes the line FormatMenuLine writes of `kind` and `text` laid out by `layout` at out: its
// kind.size() + layout.size() bytes, and up to files::kLineSlack blanks behind them.
void MakeMenuLine(char* out, std::string_view kind, std::string_view text,
                  const FieldLayout& layout);

// Writes one title, explanation or selection line straight into the work file's buffer (or any
// sink with the work file's WriteLine): the kind character, then the text centred in `width`
// (centre mode, any mode but kBlock), or the text filled out with blanks or cut to `width`,
// with a blank on either side while width + 2 <= limit (block mode). Error 5 for a text longer
// than the width in centre mode and for a negative width; then nothing is written. The errors
// of writing the line (61 for a full disk).
template <typename LineSink>
void FormatMenuLine(std::string_view kind, std::string_view text, int width, LineMode mode,
                    int limit, LineSink& work_file) {
  const FieldLayout layout = LayoutOf(static_cast<int>(text.size()), width, mode, limit);
  work_file.WriteLine(kind.size() + layout.size(),
                      [&](char* out) { MakeMenuLine(out, kind, text, layout); });
}

}  // namespace zormel::rewrite
