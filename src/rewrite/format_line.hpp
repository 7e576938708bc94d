#pragma once

#include <cstddef>
#include <string_view>

namespace zormel::rewrite {

inline constexpr int kBlockMode = 1;
inline constexpr int kCentreMode = 0;

// Where FormatMenuLine puts the text in the line after the kind character: `before` blanks, the
// first `shown` characters of the text, `after` blanks. The errors of FormatMenuLine's arguments.
struct FieldLayout {
  std::size_t before = 0;
  std::size_t shown = 0;
  std::size_t after = 0;

  std::size_t size() const { return before + shown + after; }
};
FieldLayout LayoutOf(int length, int width, int mode, int limit);

// The form of one title, explanation or selection line: the kind character, then the field the
// layout gives, `text` being the part of the text shown.
struct MenuLineForm {
  std::string_view kind;
  std::string_view text;
  FieldLayout layout;

  std::size_t length() const { return kind.size() + layout.size(); }
  // Writes the line's length() bytes at out, and may write up to textfile::kLineSlack blanks
  // behind them.
  void Make(char* out) const;
};

// The form of the line FormatMenuLine writes. Error 5 for a text longer than the width in centre
// mode, for a negative width, and for a block longer than the longest text.
MenuLineForm FormOfMenuLine(std::string_view kind, std::string_view text, int width, int mode,
                            int limit);

// Writes one title, explanation or selection line straight into the work file's buffer (or any
// sink with the work file's WriteLine): the kind character, then the text centred in `width`
// (centre mode, any mode but kBlockMode), or the text filled out with blanks or cut to `width`,
// with a blank on either side while width + 2 <= limit (block mode). Error 5 for a text longer
// than the width in centre mode and for a negative width; then nothing is written. The errors
// of writing the line (61 for a full disk).
template <typename LineSink>
void FormatMenuLine(std::string_view kind, std::string_view text, int width, int mode, int limit,
                    LineSink& work_file) {
  const MenuLineForm form = FormOfMenuLine(kind, text, width, mode, limit);
  work_file.WriteLine(form.length(), [&form](char* out) { form.Make(out); });
}

}  // namespace zormel::rewrite
