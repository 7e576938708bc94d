/*
 * Drives a Channels object against real files in a temporary directory and checks the bytes left
 * on disk or the DOS error number carried by the thrown Failure. The fixture supplies the
 * directory, the channels and a helper that reads a file back through them, while FailureOf turns
 * an expected exception into a comparable value. Files are named by the same relative names
 * through dir_, the channels and raw system calls, so the tests rely on the temporary directory
 * being the current one. Tests that need other users' ownership check for root first.
 */
#include "files/channels.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "dos/failure.hpp"
#include "support/channel_lines.hpp"
#include "support/file_size_limit.hpp"
#include "support/stem_names.hpp"
#include "support/temp_dir.hpp"

namespace zormel::files {
namespace {

using dos::ErrorNumber;
using dos::Failure;

// Other exception types pass through to the test framework. When nothing is thrown, the test is
// marked failed but goes on, and the value-initialized number returned is a mere filler.
ErrorNumber FailureOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const Failure& failure) {
    return failure.error_number();
  }
  ADD_FAILURE() << "no failure";
  return ErrorNumber{};
}

class ChannelsTest : public ::testing::Test {
 protected:
  // Each line comes back followed by a bar, so a file holding "upper\r\n" reads as "upper|".
  std::string ReadLines(const std::string& name) {
    return testing::LinesThroughChannels(channels_, name);
  }

  // Members are built in this order and destroyed in reverse: the directory is there before
  // channels_ and outlasts it, and directory_calls_ must precede channels_, whose constructor
  // takes it.
  testing::TempDir dir_;
  DirectoryCalls directory_calls_;
  Channels channels_{directory_calls_, std::chrono::seconds(10)};
  const testing::StemNames followers_{};
};

TEST_F(ChannelsTest, WrittenLinesEndInCrLfAndAnEmptyWriteLeavesAnEmptyFile) {
  channels_.OpenForWriting("OUT.TXT", 2);
  // The pieces are joined without a separator, so these three give "%  Title"; the single empty
  // piece below still makes a line, a bare CR LF.
  channels_.WriteTextLine(2, {"%", "  ", "Title"});
  channels_.WriteTextLine(2, {""});
  channels_.CloseChannels({2});
  EXPECT_EQ(dir_.Read("OUT.TXT"), "%  Title\r\n\r\n");

  // Opening for writing empties an existing file even if no line follows.
  dir_.Write("OLD.TXT", "old text");
  channels_.OpenForWriting("OLD.TXT", 2);
  channels_.CloseChannels({2});
  EXPECT_EQ(dir_.Read("OLD.TXT"), "");
}

TEST_F(ChannelsTest, AnExactSpellingWinsOverOneThatDiffersInCase) {
  dir_.Write("MENU.MDF", "upper\r\n");
  dir_.Write("menu.mdf", "lower\r\n");
  EXPECT_EQ(ReadLines("MENU.MDF"), "upper|");
  // The delete must take the exact spelling alone. With that gone, the same request falls back to
  // the entry that differs in case.
  channels_.DeleteFiles("MENU.MDF");
  EXPECT_TRUE(dir_.Exists("menu.mdf"));
  EXPECT_EQ(ReadLines("MENU.MDF"), "lower|");
}

TEST_F(ChannelsTest, RefusedNamesAndMissingFiles) {
  std::filesystem::create_directory("DIR.MDF");
  // Only a regular file is opened, whatever link leads to what else.
  ASSERT_EQ(::mkfifo("PIPE.MDF", 0600), 0);
  // A link is judged by its target: these two are refused like the directory and the pipe
  // themselves, and the broken one counts as a missing file. A plain blocking open of a pipe
  // without a writer would hang the test.
  std::filesystem::create_symlink("DIR.MDF", "TODIR.MDF");
  std::filesystem::create_symlink("PIPE.MDF", "TOPIPE.MDF");
  std::filesystem::create_symlink("NOWHERE.MDF", "BROKEN.MDF");
  // The rows tell near neighbours apart: an empty name has its own number, a missing directory
  // differs from a missing file, and "C:" in front is accepted where "AB:" is not. The
  // 300-character name exceeds Linux's usual limit of 255 bytes for an entry, yet must read as not
  // found.
  const std::vector<std::pair<std::string, ErrorNumber>> cases = {
      {"", ErrorNumber::kBadFileNameOrNumber},
      {"MENU*.MDF", ErrorNumber::kBadFileName},
      {"MEN?.MDF", ErrorNumber::kBadFileName},
      {"A+B.MDF", ErrorNumber::kBadFileName},
      {"A|B", ErrorNumber::kBadFileName},
      {"A\"B", ErrorNumber::kBadFileName},
      {"AB:C", ErrorNumber::kBadFileName},
      {"TAB\tNAME", ErrorNumber::kBadFileName},
      {"NOSUCH.MDF", ErrorNumber::kFileNotFound},
      {"C:NOSUCH.MDF", ErrorNumber::kFileNotFound},
      {"NODIR\\MENU.MDF", ErrorNumber::kPathNotFound},
      {"DIR.MDF", ErrorNumber::kPathFileAccessError},
      {"PIPE.MDF", ErrorNumber::kPathFileAccessError},
      {"TODIR.MDF", ErrorNumber::kPathFileAccessError},
      {"TOPIPE.MDF", ErrorNumber::kPathFileAccessError},
      {"BROKEN.MDF", ErrorNumber::kFileNotFound},
      {std::string(300, 'N'), ErrorNumber::kFileNotFound},
  };
  for (const auto& [name, error] : cases) {
    // Structured bindings could not be captured by name before C++20, hence the init capture. All
    // rows use channel 1, so a refused open must leave it free for the next row.
    EXPECT_EQ(FailureOf([&, &refused = name] { channels_.OpenForReading(refused, 1); }), error)
        << name;
  }
  EXPECT_EQ(FailureOf([&] { channels_.OpenForWriting("NODIR/X.WRK", 2); }),
            ErrorNumber::kPathNotFound);
  EXPECT_EQ(FailureOf([&] { channels_.OpenForWriting("DIR.MDF", 2); }),
            ErrorNumber::kPathFileAccessError);
}

// Each operation looks at a name afresh, a name that follows a leader as much as any other:
// whatever another program did to the entry between two looks, the second one sees it.
TEST_F(ChannelsTest, ALookAtANameSeesWhatAnotherProgramDidSinceTheLookBefore) {
  // One round: `before` sets up MENU.###, a first look is taken, `change` plays the other program,
  // and a second look must show the result.
  struct Case {
    const char* what;
    std::function<void()> before;
    std::function<void()> change;
  };
  const auto write = [this](const char* text) { dir_.Write("MENU.###", text); };
  const Case cases[] = {
      {"made", [] {}, [&] { write("made"); }},
      {"removed", [&] { write("old"); }, [] { std::filesystem::remove("MENU.###"); }},
      {"replaced", [&] { write("old"); },
       [this] {
         // NEW.TMP is made while the old file still stands, so the two cannot share an inode
         // number and the rename visibly puts another file at the name.
         dir_.Write("NEW.TMP", "new");
         std::filesystem::rename("NEW.TMP", "MENU.###");
       }},
      {"made a link", [] {}, [] { std::filesystem::create_symlink("NOWHERE", "MENU.###"); }},
      {"made a directory", [] {}, [] { std::filesystem::create_directory("MENU.###"); }},
  };
  for (const bool following_a_leader : {false, true}) {
    for (const Case& c : cases) {
      // Five cases run twice in one directory; an entry left by an earlier round would change what
      // the first look finds.
      for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
        std::filesystem::remove_all(entry.path());
      }
      dir_.Write("MENU.MDF", "%T\r\n");
      // Puts MENU.### under a leader's followers in the second pass, where an answer remembered
      // from opening the leader would show up as a stale look.
      if (following_a_leader) channels_.OpenForReading("MENU.MDF", 1, &followers_);
      c.before();
      const auto first = channels_.StatusAt("MENU.###");
      c.change();
      const auto second = channels_.StatusAt("MENU.###");
      struct stat now {};
      // The reference answer uses lstat because a link to a missing target is still an entry; stat
      // would report nothing there.
      const bool exists = ::lstat("MENU.###", &now) == 0;
      ASSERT_EQ(second.has_value(), exists) << c.what << (following_a_leader ? " (followed)" : "");
      if (exists) {
        EXPECT_EQ(second->st_ino, now.st_ino) << c.what;
        EXPECT_EQ(second->st_mode, now.st_mode) << c.what;
        // Both looks find something only in the "replaced" case, so that is where the inode
        // numbers are compared.
        EXPECT_TRUE(!first || first->st_ino != second->st_ino) << c.what;
      }
      // In the pass without a leader channel 1 was never opened, and closing it does nothing.
      channels_.CloseChannels({1});
    }
  }
}

TEST_F(ChannelsTest, AFileWithoutWritePermissionIsReadOnlyEvenForRoot) {
  dir_.Write("RO.MDF", "kept\r\n");
  ::chmod("RO.MDF", 0444);
  EXPECT_EQ(ReadLines("RO.MDF"), "kept|");
  // For unlink the kernel looks at the directory's permissions, not the file's mode, so the
  // refusal has to come from a check of the write bits made before the call.
  EXPECT_EQ(FailureOf([&] { channels_.DeleteFiles("RO.MDF"); }), ErrorNumber::kPathFileAccessError);
  EXPECT_EQ(dir_.Read("RO.MDF"), "kept\r\n");
}

// The new text must never be readable by more people than the old, and the file keeps its
// owner: the work file has the menu file's access from the moment it is made.
TEST_F(ChannelsTest, AWorkFileTakesTheAccessOfTheFileItStandsIn) {
  dir_.Write("MENU.MDF", "%T\r\n");
  // Mode 0404 gives the group less than others, which a default mode would hardly match. With the
  // owner's write bit 0200 added it becomes the 0604 expected below.
  ASSERT_EQ(::chmod("MENU.MDF", 0404), 0);
  // Giving a file to another user needs root, so ownership is checked just in that case.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown("MENU.MDF", 4321, 4322), 0);
  }
  channels_.OpenForReading("MENU.MDF", 1, &followers_);
  // The last argument is the channel whose file serves as the model, so channel 1 must be open
  // already. The status is read before any close, to catch access that is set late.
  channels_.OpenForWriting("MENU.WRK", 2, 1);
  struct stat work {};
  ASSERT_EQ(::lstat("MENU.WRK", &work), 0);
  // Read-only to DOS, but the new file is writable by its owner, as DOS made it.
  EXPECT_EQ(work.st_mode & 07777, 0604u);
  if (root) {
    EXPECT_EQ(work.st_uid, 4321u);
    EXPECT_EQ(work.st_gid, 4322u);
  }
  channels_.CloseChannels({1, 2});

  // Without a model a new file is made as any other.
  channels_.OpenForWriting("OTHER.WRK", 2);
  channels_.CloseChannels({2});
  ASSERT_EQ(::lstat("OTHER.WRK", &work), 0);
  // The mask can be read only by setting it, so it is put back at once. With a mask of 022 the
  // expected mode stays 0600.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(work.st_mode & 0777, 0600u & ~mask);
}

TEST_F(ChannelsTest, ChannelRules) {
  dir_.Write("A.MDF", "a\r\n");
  // 0 and 256 lie just outside the channel numbers allowed.
  EXPECT_EQ(FailureOf([&] { channels_.OpenForReading("A.MDF", 0); }),
            ErrorNumber::kBadFileNameOrNumber);
  EXPECT_EQ(FailureOf([&] { channels_.OpenForReading("A.MDF", 256); }),
            ErrorNumber::kBadFileNameOrNumber);
  channels_.OpenForReading("A.MDF", 1);
  EXPECT_EQ(FailureOf([&] { channels_.OpenForReading("A.MDF", 1); }),
            ErrorNumber::kFileAlreadyOpen);
  // The open file is recognized under another case; otherwise this open would empty a file that is
  // being read.
  EXPECT_EQ(FailureOf([&] { channels_.OpenForWriting("a.mdf", 2); }),
            ErrorNumber::kFileAlreadyOpen);
  EXPECT_EQ(FailureOf([&] { channels_.WriteTextLine(1, {"x"}); }), ErrorNumber::kBadFileMode);
  EXPECT_EQ(FailureOf([&] { channels_.DeleteFiles("A.MDF"); }), ErrorNumber::kFileAlreadyOpen);
  EXPECT_EQ(FailureOf([&] { channels_.RenameFile("A.MDF", "B.MDF"); }),
            ErrorNumber::kFileAlreadyOpen);
  channels_.OpenForWriting("B.TXT", 2);
  // On a channel open for writing the two reading calls fail with different numbers: the
  // end-of-file test with a bad mode, the read itself with input past the end.
  EXPECT_EQ(FailureOf([&] { channels_.AtEndOfFile(2); }), ErrorNumber::kBadFileMode);
  EXPECT_EQ(FailureOf([&] { channels_.ReadTextLine(2); }), ErrorNumber::kInputPastEndOfFile);
  // Channels not open are passed over.
  channels_.CloseChannels({1, 2, 7});
  channels_.CloseChannels({1, 2});
}

TEST_F(ChannelsTest, DeleteAndRenameRefusals) {
  dir_.Write("OLD.TXT", "old");
  dir_.Write("NEW.TXT", "new");
  // A directory is no file to delete, so deleting it reports not found, yet its name is taken, so
  // a rename onto it reports that it exists.
  std::filesystem::create_directory("MENU.###");
  EXPECT_EQ(FailureOf([&] { channels_.DeleteFiles("MISSING.TXT"); }), ErrorNumber::kFileNotFound);
  EXPECT_EQ(FailureOf([&] { channels_.DeleteFiles("MENU.###"); }), ErrorNumber::kFileNotFound);
  // NEW.TXT must be found despite the case; a plain rename would succeed and leave two spellings
  // side by side.
  EXPECT_EQ(FailureOf([&] { channels_.RenameFile("OLD.TXT", "new.txt"); }),
            ErrorNumber::kFileAlreadyExists);
  EXPECT_EQ(FailureOf([&] { channels_.RenameFile("OLD.TXT", "MENU.###"); }),
            ErrorNumber::kFileAlreadyExists);
  EXPECT_EQ(FailureOf([&] { channels_.RenameFile("MISSING.TXT", "OTHER.TXT"); }),
            ErrorNumber::kFileNotFound);
  EXPECT_EQ(FailureOf([&] { channels_.RenameFile("OLD.TXT", "*.TXT"); }),
            ErrorNumber::kBadFileName);
  // A refused rename must leave both files as they were.
  EXPECT_EQ(dir_.Read("OLD.TXT"), "old");
  EXPECT_EQ(dir_.Read("NEW.TXT"), "new");
}

TEST_F(ChannelsTest, AFullDiskIsError61AndClosesTheFile) {
  const testing::FileSizeLimit full(0);
  channels_.OpenForWriting("FULL.WRK", 2);
  // The line stays in the buffer, so the failure first shows when closing writes it out.
  channels_.WriteTextLine(2, {"fits in the buffer"});
  EXPECT_EQ(FailureOf([&] { channels_.CloseChannels({2}); }), ErrorNumber::kDiskFull);
  // The channel is free again.
  channels_.OpenForWriting("FULL.WRK", 2);
  // A full buffer's worth of text plus CR LF cannot fit, so this time the write itself fails.
  const std::string big(kWriteBufferSize, 'x');
  EXPECT_EQ(FailureOf([&] { channels_.WriteTextLine(2, {big}); }), ErrorNumber::kDiskFull);
  // Opening channel 2 again proves that the failed write closed it; with nothing written, the
  // close succeeds even under the limit.
  channels_.OpenForWriting("OTHER.WRK", 2);
  channels_.CloseChannels({2});
}

// In a sticky directory that others write to, as /tmp, a neighbour's link to a file of this
// user's is never followed; this user's own links and the directory owner's are.
TEST_F(ChannelsTest, LinksInASharedStickyDirectoryAreFollowedOnlyAsTheKernelWouldFollowThem) {
  if (::geteuid() != 0) GTEST_SKIP() << "links of two other users need root";
  constexpr uid_t kNeighbour = 54321;
  // The directory's owner is neither root nor the neighbour, so the three links test three
  // separate grounds for the decision.
  constexpr uid_t kDirectoryOwner = 54322;
  std::filesystem::create_directories("private");
  ::chmod("private", 0700);
  dir_.Write("private/secret.txt", "%Root only\r\n");
  std::filesystem::create_directory("shared");
  ASSERT_EQ(::chown("shared", kDirectoryOwner, kDirectoryOwner), 0);
  ::chmod("shared", 01777);
  // Absolute, because a relative target would be resolved from the link's own directory, "shared".
  const std::filesystem::path target = dir_.path() / "private/secret.txt";
  struct Case {
    const char* link;
    uid_t owner;
    bool followed;
  };
  for (const Case& c :
       {Case{"shared/EVIL.MDF", kNeighbour, false}, Case{"shared/MINE.MDF", ::geteuid(), true},
        Case{"shared/OWNERS.MDF", kDirectoryOwner, true}}) {
    std::filesystem::create_symlink(target, c.link);
    // lchown changes the link itself; chown would follow it and give the secret file away.
    ASSERT_EQ(::lchown(c.link, c.owner, c.owner), 0);
    if (c.followed) {
      channels_.OpenForReading(c.link, 1, &followers_);
      EXPECT_EQ(std::string(channels_.ReadTextLine(1)), "%Root only") << c.link;
      channels_.CloseChannels({1});
    } else {
      EXPECT_EQ(FailureOf([&] { channels_.OpenForReading(c.link, 1, &followers_); }),
                ErrorNumber::kPathFileAccessError)
          << c.link;
    }
  }
  // Without the sticky bit the rule does not apply.
  ::chmod("shared", 0777);
  // The very link refused above now opens, which shows that the sticky bit decided and not the
  // link's owner alone.
  channels_.OpenForReading("shared/EVIL.MDF", 1, &followers_);
  channels_.CloseChannels({1});
}

}  // namespace
}  // namespace zormel::files
