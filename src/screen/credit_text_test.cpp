/*
 * Checks that CreditText shifts its stored codes back to the exact 14-character credit, in
 * printable ASCII throughout, and that a second call gives the same text.
 */
#include "screen/credit_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace zormel::screen {
namespace {

TEST(CreditTextTest, ShowsTheCreditInPrintableCharacters) {
  const std::string credit = CreditText();
  ASSERT_EQ(credit.size(), static_cast<std::size_t>(kCreditTextLength));
  EXPECT_TRUE(std::all_of(credit.begin(), credit.end(), [](char c) { return c >= 32 && c < 127; }))
      << credit;
  EXPECT_EQ(credit, "menu file tidy");
}

TEST(CreditTextTest, IsTheSameAtEveryCall) { EXPECT_EQ(CreditText(), CreditText()); }

}  // namespace
}  // namespace zormel::screen
