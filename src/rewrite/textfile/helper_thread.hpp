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
  std::thread helper(std::forward<Work>(work));
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return helper;
}

}  // namespace zormel::rewrite::textfile
