#pragma once

#include <signal.h>

#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace zormel::rewrite::textfile {

// A thread that does a file's reading ahead or writing back. Signals are the main thread's
// business (Ctrl+C, giving the terminal back): the helper starts with all of them blocked and
// keeps them so. A helper that cannot start lacks memory for its stack: std::bad_alloc, as for
// any other memory that runs out, so that it fails the one file and not the whole run.
template <typename Work>
std::thread HelperThread(Work&& work) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  std::thread helper;
  try {
    helper = std::thread(std::forward<Work>(work));
  } catch (const std::system_error&) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw std::bad_alloc();
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return helper;
}

}  // namespace zormel::rewrite::textfile
