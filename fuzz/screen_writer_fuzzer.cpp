// The screen writer on a pair of screens: a full frame of the first screen followed by the
// partial frame to the second looks, read back through a terminal emulator, exactly like a
// full frame of the second; every cell shows its glyph; the bytes are UTF-8 (ASCII for an ASCII
// terminal) and every cursor address stays within 25 x 80.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "screen/cell_screen.hpp"
#include "screen/screen_writer.hpp"
#include "screen/terminal_capabilities.hpp"
#include "support/check.hpp"
#include "support/vterm_screen.hpp"

namespace {

using zormel::fuzz::Check;
using zormel::screen::CellScreen;
using zormel::screen::GlyphSet;
using zormel::screen::kColumns;
using zormel::screen::kRows;
using zormel::screen::TerminalCapabilities;
using zormel::testing::VtermScreen;

// A plain ANSI terminal, or one with 16 colours, true colour or no colours at all, with or
// without blink, bold and a clear: the forms the writer has to cope with.
TerminalCapabilities Capabilities(FuzzedDataProvider& provider) {
  TerminalCapabilities capabilities =
      zormel::screen::AnsiCapabilities(provider.ConsumeBool() ? GlyphSet::kUtf8 : GlyphSet::kAscii);
  switch (provider.ConsumeIntegralInRange(0, 3)) {
    case 1:
      capabilities.setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m";
      capabilities.colours = 16;
      break;
    case 2:
      capabilities.true_colour = true;
      break;
    case 3:
      capabilities.colours = 0;
      break;
    default:
      break;
  }
  if (provider.ConsumeBool()) capabilities.blink.clear();
  if (provider.ConsumeBool()) capabilities.bold.clear();
  if (provider.ConsumeBool()) capabilities.clear.clear();
  return capabilities;
}

// Runs of cells, each run one attribute and codes counting up from its first or all alike.
void Paint(FuzzedDataProvider& provider, CellScreen& screen) {
  const int runs = provider.ConsumeIntegralInRange(0, 24);
  for (int run = 0; run < runs && provider.remaining_bytes() > 0; ++run) {
    int at = provider.ConsumeIntegralInRange(0, kRows * kColumns - 1);
    const int length = provider.ConsumeIntegralInRange(1, 3 * kColumns);
    auto code = provider.ConsumeIntegral<std::uint8_t>();
    const auto attribute = provider.ConsumeIntegral<std::uint8_t>();
    const bool counting = provider.ConsumeBool();
    for (int i = 0; i < length && at < kRows * kColumns; ++i, ++at) {
      screen.At(at / kColumns + 1, at % kColumns + 1) = {code, attribute};
      if (counting) ++code;
    }
  }
}

// The one character a glyph's UTF-8 bytes make.
char32_t CodePointOf(std::string_view glyph) {
  const auto lead = static_cast<unsigned char>(glyph[0]);
  if (glyph.size() == 1) return lead;
  char32_t code_point = lead & (0x7F >> glyph.size());
  for (std::size_t i = 1; i < glyph.size(); ++i) {
    code_point = (code_point << 6) | (static_cast<unsigned char>(glyph[i]) & 0x3F);
  }
  return code_point;
}

bool IsUtf8(std::string_view bytes, bool ascii_only) {
  for (std::size_t at = 0; at < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t size = 1;
    if (lead >= 0x80) {
      if (ascii_only) return false;
      if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
      } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
      } else {
        return false;  // no glyph of code page 437 lies beyond U+FFFF
      }
    }
    if (at + size > bytes.size()) return false;
    for (std::size_t i = 1; i < size; ++i) {
      if ((static_cast<unsigned char>(bytes[at + i]) & 0xC0) != 0x80) return false;
    }
    at += size;
  }
  return true;
}

// Every ESC [ row ; column H in the bytes.
void CheckCursorAddresses(std::string_view bytes) {
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
       at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    int numbers[2] = {0, 0};
    int which = 0;
    for (; end < bytes.size(); ++end) {
      const char c = bytes[end];
      if (c >= '0' && c <= '9' && numbers[which] < 10000) {
        numbers[which] = numbers[which] * 10 + (c - '0');
      } else if (c == ';' && which == 0) {
        which = 1;
      } else {
        break;
      }
    }
    if (end < bytes.size() && bytes[end] == 'H' && which == 1) {
      Check(numbers[0] >= 1 && numbers[0] <= kRows && numbers[1] >= 1 && numbers[1] <= kColumns,
            "a cursor address lies within 25 x 80");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const TerminalCapabilities capabilities = Capabilities(provider);
  const zormel::screen::ScreenWriter writer(capabilities);
  CellScreen first;
  Paint(provider, first);
  CellScreen second = first;
  Paint(provider, second);

  const std::string full_first = writer.Frame(first, nullptr);
  const std::string partial = writer.Frame(second, &first);
  const std::string full_second = writer.Frame(second, nullptr);
  Check(partial.empty() == (first == second),
        "a partial frame is empty exactly when nothing changed");
  for (const std::string* bytes : {&full_first, &partial, &full_second}) {
    Check(IsUtf8(*bytes, capabilities.glyph_set == GlyphSet::kAscii),
          "the bytes are UTF-8, or ASCII for an ASCII terminal");
    CheckCursorAddresses(*bytes);
  }

  VtermScreen updated(kRows, kColumns);
  updated.Feed(full_first);
  updated.Feed(partial);
  VtermScreen redrawn(kRows, kColumns);
  redrawn.Feed(full_second);
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      Check(updated.LookAt(row, column) == redrawn.LookAt(row, column),
            "a partial frame gives the screen a full frame gives");
      const std::string_view glyph =
          zormel::screen::Glyph(second.At(row, column).code, capabilities.glyph_set);
      Check(redrawn.CharAt(row, column) == CodePointOf(glyph), "every cell shows its glyph");
    }
  }
  return 0;
}
