#pragma once

#include <new>
#include <utility>

#include "dos/error_number.hpp"
#include "dos/failure.hpp"

namespace zormel::run {

// A failure inside one of the routines (FormatMenuLine and the screen routines). The routines
// were compiled apart from the program, so a report names the end step for their failures,
// whatever step called them.
class RoutineFailure : public dos::Failure {
 public:
  explicit RoutineFailure(const dos::Failure& failure) noexcept : Failure(failure) {}
};

// Runs one of the routines: its failures come out as RoutineFailure, running out of memory
// included. Ctrl+Break passes as it is.
template <typename Routine>
void CallRoutine(Routine&& routine) {
  using dos::ErrorNumber;
  using dos::Failure;
  try {
    std::forward<Routine>(routine)();
  } catch (const Failure& failure) {
    throw RoutineFailure(failure);
  } catch (const std::bad_alloc&) {
    throw RoutineFailure(Failure(ErrorNumber::kOutOfStringSpace));
  }
}

}  // namespace zormel::run
