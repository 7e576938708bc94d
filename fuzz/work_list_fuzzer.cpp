// The work-list rule on any line: a name exactly when "MDF" stands at column 10 or later, and
// then the text in front of the first such "MDF", without blanks at its ends: a part of the line
// that follows its leading blanks and neither starts nor ends with a blank.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "run/work_list.hpp"
#include "support/check.hpp"

using zormel::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> name = zormel::run::ListedMenuName(line);
  const std::size_t extension = line.size() >= 9 ? line.find("MDF", 9) : std::string_view::npos;
  Check(name.has_value() == (extension != std::string_view::npos),
        "a line gives a name exactly when MDF stands at column 10 or later");
  if (!name) return 0;

  const std::string_view front = line.substr(0, extension);
  const std::size_t leading = front.find_first_not_of(' ');
  Check(!name->starts_with(' ') && !name->ends_with(' '), "the name has no blank at either end");
  Check(line.substr(leading == std::string_view::npos ? 0 : leading).starts_with(*name),
        "the name is the line after its leading blanks");
  Check(name->size() <= front.size(), "the name stands in front of the MDF");
  const std::string_view rest =
      front.substr(leading == std::string_view::npos ? front.size() : leading + name->size());
  Check(rest.find_first_not_of(' ') == std::string_view::npos,
        "only blanks stand between the name and the MDF");
  return 0;
}
