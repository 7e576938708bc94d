#include "screen/read_key_field.hpp"

#include <deque>
#include <utility>

#include "dos/text_ops.hpp"

namespace zormel::screen {
namespace {

using dos::CharacterOf;

constexpr char kBackspace = 8;
constexpr char kTab = 9;
constexpr char kEnter = 13;
constexpr char kEsc = 27;

bool Is(const Key& key, char code) { return key.size() == 1 && key[0] == code; }

// The keys that end a field while it is still empty, by their code.
bool EndsEmptyField(const Key& key) {
  return IsExtendedKey(key) || Is(key, kBackspace) || Is(key, kTab) || Is(key, kEnter) ||
         Is(key, kEsc);
}

}  // namespace

void ReadKeyField(Console& console, int row, int column, int max_length, std::string& text,
                  int& result_code) {
  text.clear();
  result_code = 0;
  console.MoveCursor(row, column);
  const int field_row = console.CursorRow();
  int current_column = console.CursorColumn();
  std::string buffer;
  // The keys of a paste not yet taken; what is left of it when the field ends is dropped.
  std::deque<Key> pasted;
  while (static_cast<int>(buffer.size()) < max_length) {
    Key key;
    if (pasted.empty()) {
      key = console.WaitKey();
    } else {
      key = std::move(pasted.front());
      pasted.pop_front();
    }
    if (IsPaste(key)) {
      for (const char typed : PastedCharacters(key)) pasted.emplace_back(1, typed);
      continue;
    }
    if (buffer.empty() && EndsEmptyField(key)) {
      result_code = static_cast<unsigned char>(key.back());
      return;
    }
    if (IsExtendedKey(key) || Is(key, kEsc) || Is(key, kTab)) continue;
    if (Is(key, kEnter)) break;
    if (Is(key, kBackspace)) {
      buffer.pop_back();
      --current_column;
      console.MoveCursor(field_row, current_column);
      console.WriteText(CharacterOf(0));
      continue;
    }
    buffer += key;
    console.MoveCursor(field_row, current_column);
    console.WriteText(key);
    ++current_column;
  }
  if (!buffer.empty()) {
    text = buffer;
    result_code = 1;
  }
}

}  // namespace zormel::screen
