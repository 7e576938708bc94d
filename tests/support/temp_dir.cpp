/*
 * Gives a test its own working directory: the constructor remembers the current one, creates a
 * unique folder and moves into it, and the destructor moves back before deleting it. The current
 * directory is shared by the whole process, so nested objects must end in reverse order of
 * creation.
 */
#include "support/temp_dir.hpp"

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace zormel::testing {

TempDir::TempDir() : previous_directory_(std::filesystem::current_path()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zormel-test-XXXXXX").string();
  // mkdtemp fills in the X's in place, so it needs a writable string.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_directory_, ignored);
  // Tests take write bits away; give them back so that everything can be removed.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    // chmod follows links, so touching one could change a file outside the folder. A directory
    // gets its bits back before the iterator descends into it.
    if (!entry.is_symlink()) {
      chmod(entry.path().c_str(), entry.is_directory() ? 0700 : 0600);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::Write(const std::string& name, std::string_view bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + name);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempDir::Exists(const std::string& name) const {
  std::error_code ignored;
  // Looks at the link itself, so a dangling symlink still counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path_ / name, ignored));
}

}  // namespace zormel::testing
