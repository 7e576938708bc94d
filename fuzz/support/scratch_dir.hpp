#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zormel::fuzz {

// A directory of this process's own under the temporary folder (TMPDIR), made on the first call
// and removed with its files when the process ends normally. Inputs rewrite files in it; making
// a directory per input would cost more than the input's own work.
const std::filesystem::path& ScratchDir();

void WriteFile(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& path);

}  // namespace zormel::fuzz
