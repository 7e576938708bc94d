/*
 * A table of setting texts, each with the delay it must give, covers the accepted numbers and the
 * fallback to the default.
 */
#include "screen/escape_delay.hpp"

#include <gtest/gtest.h>

#include "screen/key_decoder.hpp"

namespace zormel::screen {
namespace {

using std::chrono::milliseconds;

TEST(EscapeDelayTest, TakesMillisecondsAndIgnoresWhatIsNoPlainNumber) {
  struct Case {
    const char* value;
    milliseconds delay;
  };
  const milliseconds default_delay = KeyDecoder::kEscapeDelay;
  // Leading zeros are accepted, 0 is a real delay and not the default, and 10000 is the last value
  // taken.
  const Case cases[] = {
      {nullptr, default_delay}, {"", default_delay},
      {"25", milliseconds(25)}, {"0", milliseconds(0)},
      {"007", milliseconds(7)}, {"10000", kLongestEscapeDelay},
      {"10001", default_delay}, {"99999999999999999999999", default_delay},
      {"-5", default_delay},    {"+5", default_delay},
      {" 5", default_delay},    {"5 ", default_delay},
      {"5ms", default_delay},   {"0x10", default_delay},
      {"1.5", default_delay},
  };
  for (const Case& test_case : cases) {
    // A null pointer cannot be traced as text, so it gets a word instead.
    SCOPED_TRACE(test_case.value == nullptr ? "unset" : test_case.value);
    EXPECT_EQ(EscapeDelayOf(test_case.value), test_case.delay);
  }
}

}  // namespace
}  // namespace zormel::screen
