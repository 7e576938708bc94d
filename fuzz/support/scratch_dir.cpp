/*
 * Gives the process one temporary directory and moves whole files as raw bytes; a failure to make,
 * write or open ends the process through Check.
 */
#include "support/scratch_dir.hpp"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <system_error>

#include "support/check.hpp"

namespace zormel::fuzz {
namespace {

class OwnedDir {
 public:
  OwnedDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zormel-fuzz.XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so pattern must be writable and holds the real name
    // only afterwards.
    Check(::mkdtemp(pattern.data()) != nullptr, "the scratch directory can be made");
    path_ = pattern;
  }
  ~OwnedDir() {
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  OwnedDir(const OwnedDir&) = delete;
  OwnedDir& operator=(const OwnedDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

const std::filesystem::path& ScratchDir() {
  static const OwnedDir dir;
  return dir.path();
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing before the test brings out write errors that buffering would still hide.
  Check(static_cast<bool>(out.flush()), "a scratch file can be written");
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  Check(static_cast<bool>(in), "a scratch file can be read");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace zormel::fuzz
