#include "cli/looked_at_file.hpp"

#include "files/name_resolver.hpp"
#include "rewrite/menu_file_names.hpp"

namespace zormel::cli {

namespace {

using files::NameResolver;

// A command-line name's directories are Linux directories, as its run took them.
NameResolver CommandLineResolver() {
  NameResolver names;
  names.TakeDirectories(NameResolver::Directories::kAsSpelt);
  return names;
}

}  // namespace

LookedAtFile FindLookedAtFile(const std::string& file_name) {
  const auto located = CommandLineResolver().LocateLeader(file_name, rewrite::MenuFileNames());
  std::filesystem::path menu_file = located.entry.value_or(located.new_path);
  // A resolver of its own: after LocateLeader, a name of the link's stem leads where it points.
  std::string shown_name =
      CommandLineResolver().Locate(file_name).entry.value_or(menu_file).string();
  return {std::move(menu_file), std::move(shown_name)};
}

}  // namespace zormel::cli
