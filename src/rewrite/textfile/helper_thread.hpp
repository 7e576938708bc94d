#pragma once

#include <signal.h>

#include <thread>
#include <utility>

namespace zormel::rewrite::textfile {

// A thread that does a file's reading ahead or writing back. Signals are the main thread's
// business (Ctrl+C, giving the terminal back): the helper starts with all of them blocked and
// keeps them so.
template <typename Work>
std::thread HelperThread(Work&& work) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  try {
    std::thread helper(std::forward<Work>(work));
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return helper;
  } catch (...) {
    // A thread the system refused leaves the caller's signals as they were.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
}

}  // namespace zormel::rewrite::textfile
