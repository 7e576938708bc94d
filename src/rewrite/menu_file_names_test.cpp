/*
 * Checks how names given in DOS capitals reach files spelt otherwise on disk, and how new files of
 * the same stem are spelt. One Channels object serves the whole test, since the spelling taken
 * from the menu file must carry over to later opens and renames.
 */
#include "rewrite/menu_file_names.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/channels.hpp"
#include "rewrite/lock_patience.hpp"
#include "support/channel_lines.hpp"
#include "support/temp_dir.hpp"

namespace zormel::rewrite {
namespace {

// The directory calls are declared before the channels, whose initialiser uses them.
class MenuFileNamesTest : public ::testing::Test {
 protected:
  std::string ReadLines(const std::string& name) {
    return testing::LinesThroughChannels(channels_, name);
  }

  testing::TempDir dir_;
  files::DirectoryCalls directory_calls_;
  files::Channels channels_{directory_calls_, kLockPatience};
};

TEST_F(MenuFileNamesTest, NamesMatchWithoutRegardToCaseAndKeepTheirSpelling) {
  dir_.Write("menu.mdf", "lower\r\n");
  // Only this open is handed the naming rules; the calls after it give plain names and still have
  // to follow menu.mdf.
  channels_.OpenForReading("MENU.MDF", 1, &MenuFileNames());
  channels_.CloseChannels({1});
  EXPECT_EQ(ReadLines("MENU.MDF"), "lower|");
  // A new file of the same stem is spelt like the menu file.
  channels_.OpenForWriting("MENU.WRK", 2);
  channels_.CloseChannels({2});
  EXPECT_TRUE(dir_.Exists("menu.wrk"));
  channels_.RenameFile("MENU.MDF", "MENU.###");
  EXPECT_TRUE(dir_.Exists("menu.###"));
  // Possible under this name because the rename before it moved the old menu file out of the way.
  channels_.RenameFile("MENU.WRK", "MENU.MDF");
  EXPECT_TRUE(dir_.Exists("menu.mdf"));
  EXPECT_FALSE(dir_.Exists("MENU.MDF"));

  std::filesystem::create_directory("Sub");
  dir_.Write("Sub/Inner.Mdf", "inner\r\n");
  channels_.OpenForReading("SUB\\INNER.MDF", 1, &MenuFileNames());
  channels_.CloseChannels({1});
  EXPECT_EQ(ReadLines("SUB\\INNER.MDF"), "inner|");
  channels_.OpenForWriting("SUB/INNER.WRK", 2);
  channels_.CloseChannels({2});
  // Only an all lower-case extension is copied as such.
  EXPECT_TRUE(dir_.Exists("Sub/Inner.WRK"));
}

}  // namespace
}  // namespace zormel::rewrite
