#include "cli/removal_on_signal.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <stdexcept>

namespace zormel::cli {
namespace {

// A handler rather than the signals blocked around the look: the look spends its time in the
// rewrite's loops, which have no place to look for a pending signal. So the handler does only
// what is async-signal-safe (open, getdents64, unlinkat, close, rmdir, raise) on state written
// while the signals are blocked; the file helpers' threads block every signal, so it always runs
// on the thread that writes that state. It lists the directory itself instead of being told its
// files, because the work file is named deep inside the run.
constexpr std::array kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

struct Removal {
  // The directory to remove; empty when there is none.
  std::array<char, PATH_MAX> path{};
  std::array<struct sigaction, kEndingSignals.size()> previous_actions{};
  std::array<bool, kEndingSignals.size()> installed{};
};

Removal g_removal;
bool g_alive = false;

sigset_t EndingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal_number : kEndingSignals) sigaddset(&signals, signal_number);
  return signals;
}

// Async-signal-safe. The directory holds files only: the copy of standard input, a work file.
void RemoveTracked() {
  if (g_removal.path[0] == '\0') return;
  const int directory =
      open(g_removal.path.data(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (directory >= 0) {
    alignas(dirent64) std::array<char, 4096> entries;
    ssize_t count;
    while ((count = getdents64(directory, entries.data(), entries.size())) > 0) {
      for (ssize_t at = 0; at < count;) {
        const auto* entry = reinterpret_cast<const dirent64*>(entries.data() + at);
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
          unlinkat(directory, entry->d_name, 0);
        }
        at += entry->d_reclen;
      }
    }
    close(directory);
  }
  rmdir(g_removal.path.data());
  g_removal.path[0] = '\0';
}

void OnEndingSignal(int signal_number) {
  RemoveTracked();
  // SA_RESETHAND has put back the default action; the signal, blocked while this runs, strikes
  // with it as soon as it returns.
  raise(signal_number);
}

}  // namespace

RemovalOnSignal::RemovalOnSignal() {
  if (g_alive) throw std::logic_error("another RemovalOnSignal lives");
  const sigset_t signals = EndingSignals();
  pthread_sigmask(SIG_BLOCK, &signals, &mask_before_);
  g_alive = true;
  g_removal = Removal{};
  struct sigaction ours {};
  ours.sa_handler = OnEndingSignal;
  ours.sa_flags = SA_RESETHAND;
  ours.sa_mask = signals;
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    struct sigaction& previous = g_removal.previous_actions[i];
    sigaction(kEndingSignals[i], nullptr, &previous);
    // nohup and friends start us with signals ignored on purpose.
    if (previous.sa_handler == SIG_IGN) continue;
    sigaction(kEndingSignals[i], &ours, nullptr);
    g_removal.installed[i] = true;
  }
}

RemovalOnSignal::~RemovalOnSignal() {
  const sigset_t signals = EndingSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  RemoveTracked();
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (g_removal.installed[i]) {
      sigaction(kEndingSignals[i], &g_removal.previous_actions[i], nullptr);
    }
  }
  g_alive = false;
  // A signal that came meanwhile strikes now, with the action it had before.
  pthread_sigmask(SIG_SETMASK, &mask_before_, nullptr);
}

void RemovalOnSignal::Track(const std::filesystem::path& directory) {
  const std::string& path = directory.native();
  if (path.size() >= g_removal.path.size()) throw std::length_error("directory path too long");
  std::memcpy(g_removal.path.data(), path.c_str(), path.size() + 1);
  pthread_sigmask(SIG_SETMASK, &mask_before_, nullptr);
}

void RemovalOnSignal::RemoveNow() const {
  const sigset_t signals = EndingSignals();
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &signals, &before);
  RemoveTracked();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace zormel::cli
