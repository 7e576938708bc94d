/*
 * Swaps the process-wide default thread attributes on construction and puts the saved ones back on
 * destruction.
 */
#include "rewrite/pieces/small_stacks.hpp"

namespace zormel::rewrite::pieces {

SmallStacks::SmallStacks(std::size_t size) {
  if (pthread_getattr_default_np(&previous_) != 0) return;
  pthread_attr_t small;
  if (pthread_attr_init(&small) == 0) {
    // Should this fail, the threads keep the default stack.
    changed_ =
        pthread_attr_setstacksize(&small, size) == 0 && pthread_setattr_default_np(&small) == 0;
    pthread_attr_destroy(&small);
  }
  // With nothing to restore the destructor returns early, so the saved attributes are released
  // here.
  if (!changed_) pthread_attr_destroy(&previous_);
}

SmallStacks::~SmallStacks() {
  if (!changed_) return;
  pthread_setattr_default_np(&previous_);
  pthread_attr_destroy(&previous_);
}

}  // namespace zormel::rewrite::pieces
