#include "files/dos_directory.hpp"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <utility>

#include "dos/text_ops.hpp"
#include "files/read_directory.hpp"

namespace zormel::files {
namespace {

using dos::LessIgnoringCase;
using dos::UpperCase;

// The twin rule. Of the entries spelt `name` but for case, from `first` to `last` (`spelling`
// gives an entry's name), the name reaches the one spelt exactly so, else the only one; of several
// twins, none is more this name than the other. `last` when it reaches none.
template <typename Iterator, typename Spelling>
Iterator ReachedSpelling(std::string_view name, Iterator first, Iterator last, Spelling spelling) {
  const Iterator exact =
      std::find_if(first, last, [&](const auto& entry) { return spelling(entry) == name; });
  if (exact != last) return exact;
  return std::distance(first, last) == 1 ? first : last;
}

}  // namespace

DosDirectory::DosDirectory(DirectoryHandles& handles, std::filesystem::path path)
    : handles_(handles), path_(std::move(path)), index_(handles_.HandleOf(path_)) {}

std::optional<struct stat> DosDirectory::LookAt(const std::string& name, const EntryLook& look) {
  return look(handles_.EntryOf(path_ / name));
}

std::optional<DosDirectory::Reached> DosDirectory::EntryReachedBy(const std::string& name,
                                                                  const EntryLook& look) {
  if (name == "." || name == "..") return Reached{name, std::nullopt};
  if (auto status = LookAt(name, look)) return Reached{name, status};
  std::vector<std::string> spellings = index_.SpellingsOf(name);
  // Missing, though the index may not have seen it go yet.
  std::erase(spellings, name);
  const auto reached = ReachedSpelling(name, spellings.begin(), spellings.end(),
                                       [](std::string_view spelling) { return spelling; });
  if (reached == spellings.end()) return std::nullopt;
  auto status = LookAt(*reached, look);
  if (!status) return std::nullopt;
  return Reached{std::move(*reached), status};
}

std::vector<std::string> DosDirectory::SpellingsOf(std::string_view name) {
  return index_.SpellingsOf(name);
}

std::vector<DosDirectory::Entry> DosDirectory::Scan() {
  std::vector<Entry> entries;
  ReadDirectory(handles_.HandleOf(path_),
                [&entries](std::string_view name) { entries.push_back({std::string(name)}); });
  std::vector<std::size_t> by_folded_name(entries.size());
  std::iota(by_folded_name.begin(), by_folded_name.end(), std::size_t{0});
  auto name_of = [&entries](std::size_t i) -> std::string_view { return entries[i].name; };
  std::ranges::sort(by_folded_name, LessIgnoringCase, name_of);
  for (auto twins = by_folded_name.begin(); twins != by_folded_name.end();) {
    const auto end = std::ranges::upper_bound(twins, by_folded_name.end(), name_of(*twins),
                                              LessIgnoringCase, name_of);
    const auto reached = ReachedSpelling(UpperCase(name_of(*twins)), twins, end, name_of);
    if (reached != end) entries[*reached].reached_by_dos_name = true;
    twins = end;
  }
  return entries;
}

}  // namespace zormel::files
