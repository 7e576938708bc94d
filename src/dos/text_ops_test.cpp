/*
 * Pins down the DOS text operations at their limits, with literal inputs whose results can be
 * counted by hand. Three tests compare returned texts, positions and numbers; the last runs a
 * table of calls that must each throw a Failure. The tests share no state, so their order does not
 * matter.
 */
#include "dos/text_ops.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dos/failure.hpp"

namespace zormel::dos {
namespace {

TEST(TextOps, PartsCountFromOneAndStopAtTheEnds) {
  EXPECT_EQ(LeftPart("MENU.MDF", 4), "MENU");
  EXPECT_EQ(LeftPart("MENU", 9), "MENU");
  EXPECT_EQ(LeftPart("MENU", 0), "");
  EXPECT_EQ(MiddlePart("{S}elect", 2, 1), "S");
  // Position 4 is just past a three-character text: an empty result, not error 5.
  EXPECT_EQ(MiddlePart("abc", 4, 2), "");
  EXPECT_EQ(MiddlePart("abc", 2, 99), "bc");
}

TEST(TextOps, FindFollowsTheRuntimesRules) {
  EXPECT_EQ(Find(1, "MENU.MDF", ".MDF"), 5);
  EXPECT_EQ(Find(1, "A.MDFX", ".MDF"), 2);
  EXPECT_EQ(Find(1, "menu.mdf", ".MDF"), 0);
  EXPECT_EQ(Find(10, "MDF      MDF", "MDF"), 10);
  // The second MDF starts at 10, so from 11 only "DF" is left to search.
  EXPECT_EQ(Find(11, "MDF      MDF", "MDF"), 0);
  EXPECT_EQ(Find(1, "%*?", ""), 1);
  EXPECT_EQ(Find(4, "%*?", ""), 0);
  EXPECT_EQ(Find(1, "", ""), 0);
}

TEST(TextOps, BlanksAndCaseAndTrimming) {
  EXPECT_EQ(Blanks(3), "   ");
  EXPECT_EQ(Blanks(0), "");
  EXPECT_EQ(Blanks(kMaxTextLength).size(), static_cast<std::size_t>(kMaxTextLength));
  // The brace is the byte right after z, and \x81 lies outside ASCII; both must stay.
  EXPECT_EQ(UpperCase("menu.mdf \x81z{"), "MENU.MDF \x81Z{");
  EXPECT_EQ(LowerCase("MENU.MDF \x81Z@["), "menu.mdf \x81z@[");
  EXPECT_EQ(RemoveBlanks("  \tword \t  "), "\tword \t");
  EXPECT_EQ(RemoveLeadingBlanks("   "), "");
  EXPECT_EQ(RemoveTrailingBlanks(" a  "), " a");
  // 205 + 256 is 461, whose low 8 bits are 205 again, or 0xCD.
  EXPECT_EQ(RepeatedCharacter(3, 205 + 256), "\xCD\xCD\xCD");
  EXPECT_EQ(CharacterOf(16), "\x10");
  EXPECT_EQ(CodeOf("\xB5x"), 181);
  EXPECT_EQ(ValueOf("032205"), 32205.0);
  EXPECT_EQ(NumberForm(61), " 61 ");
  EXPECT_EQ(NumberForm(0), " 0 ");
  EXPECT_EQ(NumberForm(-12), "-12 ");
  // The magnitude 2147483648 does not fit in an int32_t, so negating the number in that type would
  // overflow.
  EXPECT_EQ(NumberForm(INT32_MIN), "-2147483648 ");
  EXPECT_EQ(Join("MENU", ".WRK"), "MENU.WRK");
}

TEST(TextOps, RefusedArgumentsAreError5) {
  const std::string longest(kMaxTextLength, 'x');
  const std::vector<std::pair<const char*, std::function<void()>>> refused = {
      {"left part, negative count", [] { LeftPart("abc", -1); }},
      {"middle part from 0", [] { MiddlePart("abc", 0, 1); }},
      {"middle part, negative count", [] { MiddlePart("abc", 1, -1); }},
      {"negative blanks", [] { Blanks(-1); }},
      {"blanks past the longest text", [] { Blanks(kMaxTextLength + 1); }},
      {"repeated character, negative count", [] { RepeatedCharacter(-1, 65); }},
      {"character of 256", [] { CharacterOf(256); }},
      {"character of -1", [] { CharacterOf(-1); }},
      {"code of an empty text", [] { CodeOf(""); }},
      {"find from 0", [] { Find(0, "abc", "b"); }},
      {"join past the longest text", [&] { Join(longest, "y"); }},
  };
  for (const auto& [what, operation] : refused) {
    try {
      operation();
      // Records the failure without leaving the loop, so the remaining entries still run.
      ADD_FAILURE() << what << ": no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.error_number(), ErrorNumber::kIllegalFunctionCall) << what;
    }
  }
  // Exactly 32767 characters are still accepted; the limit is inclusive.
  EXPECT_EQ(Join(longest, "").size(), longest.size());
}

}  // namespace
}  // namespace zormel::dos
