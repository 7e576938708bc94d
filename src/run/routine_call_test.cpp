/*
 * Throws from inside CallRoutine and checks what reaches the caller. Each table row supplies a
 * throwing routine and the error number and refusal expected on the resulting RoutineFailure. A
 * separate test covers the break, which must not be converted.
 */
#include "run/routine_call.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <new>

#include "screen/console.hpp"
#include "support/case_name.hpp"

namespace zormel::run {
namespace {

using dos::ErrorNumber;
using dos::Failure;
using dos::FileOperation;
using dos::SystemRefusal;

struct RoutineCase {
  const char* name;
  std::function<void()> routine;
  ErrorNumber error_number;
  // Whether a SystemRefusal must still be attached after the conversion; its errno and operation
  // are not compared.
  bool refused;
};

class RoutineCallTest : public ::testing::TestWithParam<RoutineCase> {};

TEST_P(RoutineCallTest, AFailureComesOutAsTheRoutinesWithWhatItCarried) {
  const RoutineCase& c = GetParam();
  try {
    CallRoutine(c.routine);
    // Reached only if CallRoutine swallows the exception; a plain Failure would escape the handler
    // below and fail the test too.
    FAIL() << "the routine's failure was lost";
  } catch (const RoutineFailure& failure) {
    EXPECT_EQ(failure.error_number(), c.error_number);
    EXPECT_EQ(failure.refusal().has_value(), c.refused);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RoutineCallTest,
    ::testing::Values(
        RoutineCase{"ByItsOwnRule", [] { throw Failure(ErrorNumber::kIllegalFunctionCall); },
                    ErrorNumber::kIllegalFunctionCall, false},
        RoutineCase{
            "RefusedBySystem",
            [] {
              throw Failure(ErrorNumber::kDiskFull, SystemRefusal{ENOSPC, FileOperation::kWrite});
            },
            ErrorNumber::kDiskFull, true},
        RoutineCase{"OutOfMemory", [] { throw std::bad_alloc(); }, ErrorNumber::kOutOfStringSpace,
                    false}),
    testing::CaseName());

TEST(RoutineBreakTest, CtrlBreakPassesAsItIs) {
  // Holds only while BreakRequested derives from neither Failure nor std::bad_alloc, the types
  // CallRoutine catches.
  EXPECT_THROW(CallRoutine([] { throw screen::BreakRequested(); }), screen::BreakRequested);
}

}  // namespace
}  // namespace zormel::run
