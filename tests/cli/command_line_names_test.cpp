// Names on the command line, run as a shell runs them: an argument is first the Linux name it
// is, and only when no file is spelt so the DOS name; its directories are Linux directories.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

namespace zormel::testing {
namespace {

namespace fs = std::filesystem;

// A menu of one title, told apart by its word.
std::string Untidy(const std::string& word) { return "%" + word + "\n"; }

// Every file under the directory as "NAME=WORD" for the untouched text and "NAME=WORD*" for
// its rewrite, by name.
std::string Files(const TempDir& dir) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    if (!entry.is_regular_file()) continue;
    const std::string name = fs::relative(entry.path(), dir.path()).string();
    std::string text = dir.Read(name);
    // Must be read off before the blanks and line ends go: Untidy ends its line in a bare LF, a
    // rewrite in CR LF.
    const bool rewritten = text.ends_with("\r\n");
    // The rewrite pads the title with blanks, so "%upper\n" and its padded form both come down to
    // "upper".
    std::erase_if(text, [](char c) { return c == ' ' || c == '\r' || c == '\n' || c == '%'; });
    files.push_back(name + "=" + text + (rewritten ? "*" : ""));
  }
  // Directory iteration has no set order. By bytes '#' sorts before 'M' and upper case before
  // lower, so MENU.### comes before MENU.MDF, and both before menu.mdf.
  std::sort(files.begin(), files.end());
  std::string all;
  for (const std::string& file : files) all += file + " ";
  return all;
}

struct NameCase {
  const char* what;
  // The files there before, each with its word.
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> arguments;
  // In the form Files gives. As it lists each regular file, a leftover work file or an unexpected
  // backup fails the case as well.
  std::string files_after;
  int exit_code = 0;
  std::string err = "";
};

TEST(CommandLineNames, AnArgumentReachesTheFileSpeltSoElseTheDosName) {
  // Lower-case e acute in UTF-8. Its capital is C3 89, so folding ASCII letters alone leaves the
  // two names different.
  const std::string e_acute = "\xc3\xa9";
  // The end of the message after the name; the case x+y.mdf runs into it by its plus sign, while
  // the plus in its directory a+b is allowed.
  const std::string not_in_a_name =
      ": a DOS file name may not hold wildcards (* ?), control characters or any of "
      "\"+,:;<=>[]|\n";
  // Where twins exist, menu picks menu.mdf, spelt with that very stem, while Menu.mdf matches
  // neither spelling and goes to the DOS name MENU.MDF.
  const NameCase cases[] = {
      {"case twins as a glob gives them",
       {{"MENU.MDF", "upper"}, {"menu.mdf", "lower"}},
       {"--", "MENU.MDF", "menu.mdf"},
       "MENU.###=upper MENU.MDF=upper* menu.###=lower menu.mdf=lower* "},
      {"a stem takes the extension of the file spelt with it",
       {{"MENU.MDF", "upper"}, {"menu.mdf", "lower"}},
       {"menu"},
       "MENU.MDF=upper menu.###=lower menu.mdf=lower* "},
      {"a stem with two extensions spelt with it is neither",
       {{"menu.MDF", "upper"}, {"menu.mdf", "lower"}},
       {"menu"},
       "menu.MDF=upper menu.mdf=lower ",
       1,
       " <Error>  Cannot find MENU.MDF\nzormel: MENU.MDF: no such file\n"},
      {"a spelling no file has is the DOS name",
       {{"MENU.MDF", "upper"}, {"menu.mdf", "lower"}},
       {"Menu.mdf"},
       "MENU.###=upper MENU.MDF=upper* menu.mdf=lower "},
      {"a spelling no file has, in any case, beside no exact DOS name",
       {{"menu.mdf", "one"}},
       {"MENU"},
       "menu.###=one menu.mdf=one* "},
      {"the work file and backup are spelt like the file, not like its twin's",
       {{"MENU.MDF", "upper"}, {"MENU.###", "kept"}, {"menu.mdf", "lower"}},
       {"menu.mdf"},
       "MENU.###=kept MENU.MDF=upper menu.###=lower menu.mdf=lower* "},
      {"a name that starts with a dash after --",
       {{"-B.MDF", "dash"}, {"MENU.MDF", "upper"}},
       {"--", "-B.MDF", "MENU.MDF"},
       "-B.###=dash -B.MDF=dash* MENU.###=upper MENU.MDF=upper* "},
      {"directories may hold what DOS names may not",
       {{"a+b/office.mdf", "office"}},
       {"a+b/office"},
       "a+b/office.###=office a+b/office.mdf=office* "},
      {"directories are spelt as given",
       {{"sub/menu.mdf", "sub"}},
       {"Sub/menu"},
       "sub/menu.mdf=sub ",
       1,
       " <Error>  Cannot find Sub/MENU.MDF\nzormel: Sub/MENU.MDF: no such directory\n"},
      {"the file name still keeps the DOS rules",
       {{"a+b/x+y.mdf", "plus"}},
       {"a+b/x+y"},
       "a+b/x+y.mdf=plus ",
       1,
       " <Error>  Cannot find a+b/x+y.mdf\nzormel: a+b/x+y.mdf" + not_in_a_name},
      {"a missing name shows its directories as spelt",
       {},
       {"a+b/nosuch"},
       "",
       1,
       " <Error>  Cannot find a+b/NOSUCH.MDF\nzormel: a+b/NOSUCH.MDF: no such directory\n"},
      {"a non-ASCII name is its bytes",
       {{e_acute + ".mdf", "acute"}},
       {e_acute},
       e_acute + ".###=acute " + e_acute + ".mdf=acute* "},
      {"only ASCII letters match in either case",
       {{e_acute + "t" + e_acute + ".mdf", "summer"}},
       {"\xc3\x89T\xc3\x89"},
       e_acute + "t" + e_acute + ".mdf=summer ",
       1,
       " <Error>  Cannot find \xc3\x89T\xc3\x89.MDF\nzormel: \xc3\x89T\xc3\x89.MDF: no such "
       "file\n"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case, so no twin or backup of an earlier one is found. The relative
    // names below rely on it being the current directory.
    const TempDir dir;
    for (const auto& [name, word] : c.files) {
      // A plain name has an empty parent path, which names no directory to create; "." stands in
      // for it.
      fs::create_directories(fs::path(name).parent_path().empty() ? "."
                                                                  : fs::path(name).parent_path());
      dir.Write(name, Untidy(word));
    }
    const ProcessResult result = RunZormel(c.arguments);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(Files(dir), c.files_after);
  }
}

// The looks take the names the same way, and name each twin as it is spelt.
TEST(CommandLineNames, CheckAndDiffReachTheFilesSpeltSo) {
  const TempDir dir;
  fs::create_directory("a+b");
  // Already in the form a rewrite leaves: 34 blanks, the letter and 35 blanks fill the 70 columns
  // of a title, ended by CR LF. --check must not list it.
  dir.Write("MENU.MDF", "%" + std::string(34, ' ') + "U" + std::string(35, ' ') + "\r\n");
  dir.Write("menu.mdf", Untidy("L"));
  dir.Write("a+b/office.mdf", Untidy("O"));
  const ProcessResult check = RunZormel({"--check", "--", "MENU.MDF", "menu.mdf", "a+b/office"});
  EXPECT_EQ(check.exit_code, 1) << check.err;
  EXPECT_EQ(check.out, "menu.mdf\na+b/office.mdf\n");
  const ProcessResult diff = RunZormel({"--diff", "menu.mdf"});
  EXPECT_EQ(diff.exit_code, 1) << diff.err;
  // Only the start is compared, since the file's time follows the name.
  EXPECT_TRUE(diff.out.starts_with("--- menu.mdf")) << diff.out;
  // The star on MENU.MDF comes from the CR LF it was given; the other two without one, and no .###
  // beside them, show that neither look wrote anything.
  EXPECT_EQ(Files(dir), "MENU.MDF=U* a+b/office.mdf=O menu.mdf=L ");
}

}  // namespace
}  // namespace zormel::testing
