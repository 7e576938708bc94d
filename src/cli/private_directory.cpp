#include "cli/private_directory.hpp"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

#include "dos/dos_name_characters.hpp"

namespace zormel::cli {
namespace {

// A name that the DOS name rules accept whole: no control character, none of the characters DOS
// refuses, and no backslash, which DOS names take for a separator.
bool PassesDosNameRules(std::string_view path) {
  return std::ranges::none_of(path, [](char c) { return dos::IsRefusedInDosName(c) || c == '\\'; });
}

std::filesystem::path TemporaryFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir != nullptr && tmpdir[0] == '/' && PassesDosNameRules(tmpdir)) return tmpdir;
  return "/tmp";
}

}  // namespace

PrivateDirectory::PrivateDirectory() {
  std::string name = (TemporaryFolder() / "zormel-XXXXXX").string();
  if (::mkdtemp(name.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), name);
  }
  path_ = name;
  removal_.Track(path_);
}

}  // namespace zormel::cli
