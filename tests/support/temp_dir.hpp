#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zormel::testing {

// A fresh directory under the system's temporary folder, removed with everything in it at the
// end of the test. While it lives it is the current directory, since the program works there.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  void Write(const std::string& name, std::string_view bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_directory_;
};

}  // namespace zormel::testing
