#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace zormel::rewrite::textfile {

struct LocatedFile {
  std::filesystem::path path;
  bool exists = false;
};

// Turns a DOS file name into the Linux file it means. Names are matched as DOS matched them,
// without regard to the case of ASCII letters, while the spelling on disk is kept.
class NameResolver {
 public:
  // Checks the name as DOS did: error 52 for an empty name; error 64 for a byte below 32, the
  // double quote, one of "+,:;<=>[]|" (a colon is allowed right after a drive letter) or a
  // wildcard. A drive letter is dropped, "\" separates directories like "/". Each part of the
  // name is an existing entry spelt exactly so if there is one, else an entry that differs only in
  // case (error 76 when a directory part has neither). A file that does not exist yet is spelt
  // like the file of the same stem this resolver last found (menu.mdf gives menu.wrk).
  LocatedFile Locate(std::string_view name);

 private:
  struct Spelling {
    std::string stem;
    bool lower_case_extension = false;
  };

  std::string SpellNewName(const std::filesystem::path& directory, std::string_view name) const;
  void RememberSpelling(const std::filesystem::path& directory, std::string_view name);

  // Keyed by directory and upper-cased stem.
  std::map<std::string, Spelling> spellings_;
};

}  // namespace zormel::rewrite::textfile
