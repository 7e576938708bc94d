#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "files/unique_fd.hpp"
#include "support/temp_dir.hpp"

namespace zormel::testing {

// A menu file whose reads fail right behind its text, as a failing disk's do: its text is read
// through this process's memory from a mapping of a file that goes a page beyond the file's
// end, where the kernel's read fails (EIO).
class TextThatFailsToRead {
 public:
  explicit TextThatFailsToRead(const std::string& text) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // The text ends the file and its last page.
    const std::size_t skipped = (page - text.size() % page) % page;
    dir_.Write("MENU", std::string(skipped, '?') + text);
    const files::UniqueFd file(::open("MENU", O_RDONLY | O_CLOEXEC));
    mapped_ = skipped + text.size() + page;
    mapping_ = ::mmap(nullptr, mapped_, PROT_READ, MAP_SHARED, file.get(), 0);
    EXPECT_NE(mapping_, MAP_FAILED);
    start_ = static_cast<off_t>(reinterpret_cast<std::uintptr_t>(mapping_) + skipped);
  }
  ~TextThatFailsToRead() { ::munmap(mapping_, mapped_); }
  TextThatFailsToRead(const TextThatFailsToRead&) = delete;
  TextThatFailsToRead& operator=(const TextThatFailsToRead&) = delete;

  // Where the text starts in this process's memory.
  off_t start() const { return start_; }

  // This process's memory, at the text's start.
  files::UniqueFd Open() const {
    files::UniqueFd memory(::open("/proc/self/mem", O_RDONLY | O_CLOEXEC));
    EXPECT_EQ(::lseek(memory.get(), start_, SEEK_SET), start_);
    return memory;
  }

 private:
  const TempDir dir_;
  void* mapping_ = MAP_FAILED;
  std::size_t mapped_ = 0;
  off_t start_ = 0;
};

}  // namespace zormel::testing
