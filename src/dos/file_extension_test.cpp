/*
 * Checks SplitExtension against a table of names, among them the empty name and dots at either
 * end.
 */
#include "dos/file_extension.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace zormel::dos {
namespace {

TEST(SplitExtension, SplitsAtTheLastDotUnlessItLeadsTheName) {
  struct Case {
    std::string_view name, stem, extension;
  };
  const Case cases[] = {
      {"MENU.MDF", "MENU", "MDF"},
      {"a.b.mdf", "a.b", "mdf"},
      {"MENU", "MENU", ""},
      {"MENU.", "MENU", ""},
      {".mdf", ".mdf", ""},
      {"..mdf", ".", "mdf"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    // "..mdf" does split: its last dot is at 1, not 0, which leaves "." as the stem.
    const auto [stem, extension] = SplitExtension(c.name);
    EXPECT_EQ(stem, c.stem) << c.name;
    EXPECT_EQ(extension, c.extension) << c.name;
  }
}

}  // namespace
}  // namespace zormel::dos
