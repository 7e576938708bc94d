#include "rewrite/menu_file_names.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "dos/file_extension.hpp"
#include "dos/text_ops.hpp"

namespace zormel::rewrite {
namespace {

using dos::IsAsciiLetter;
using dos::IsLowerCase;
using dos::IsUpperCase;
using dos::LowerCase;
using dos::SplitExtension;
using dos::UpperCase;

// The case of the extension's letters decides; an extension without letters (###) takes the
// case of the stem. Only a name in lower case alone counts as lower case.
bool HasLowerCaseExtension(std::string_view name) {
  const auto [stem, extension] = SplitExtension(name);
  const std::string_view cased =
      std::any_of(extension.begin(), extension.end(), IsAsciiLetter) ? extension : stem;
  return std::any_of(cased.begin(), cased.end(), IsLowerCase) &&
         std::none_of(cased.begin(), cased.end(), IsUpperCase);
}

class StemNames final : public files::FollowingNames {
 public:
  std::string FamilyOf(std::string_view name) const override {
    return UpperCase(SplitExtension(name).first);
  }

  std::string SpeltLike(std::string_view menu_file, std::string_view name) const override {
    const std::string_view extension = SplitExtension(name).second;
    std::string spelt(SplitExtension(menu_file).first);
    if (!extension.empty()) {
      spelt += '.';
      spelt += HasLowerCaseExtension(menu_file) ? LowerCase(extension) : std::string(extension);
    }
    return spelt;
  }
};

}  // namespace

const files::FollowingNames& MenuFileNames() {
  static const StemNames kMenuFileNames{};
  return kMenuFileNames;
}

}  // namespace zormel::rewrite
