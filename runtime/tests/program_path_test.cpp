/*
 * Tests the path helpers against a table of paths that mix '/' and '\'. Checks that the real
 * program path is absolute and ends in the test binary's name, and that a test path overrides it
 * until it is reset. Also checks that SetCurrentDir changes the working directory only for an
 * existing, non-empty directory. The SetCurrentDirTest fixture saves the working directory before
 * each test and returns to it afterwards, so a change does not leak into later tests.
 */
#include "runtime/program_path.h"

#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/tests/scratch_dir.h"

namespace {

using runtime::ExtractFileDir;
using runtime::ExtractFileNameWithoutExt;
using runtime::ProgramFilePath;
using runtime::SetCurrentDir;
using runtime::SetProgramFilePathForTesting;

TEST(PathTextTest, DirectoryAndNameWithoutExtension) {
  struct Case {
    std::string path;
    std::string dir;
    std::string name_without_ext;
  };
  // The directory keeps its trailing separator, and a path that ends in a separator has an empty
  // name, as "/" and "/opt/stations/" show.
  const std::vector<Case> cases = {
      {"/opt/stations/kalvero", "/opt/stations/", "kalvero"},
      {"/opt/stations/kalvero.bin", "/opt/stations/", "kalvero"},
      {"C:\\stations\\kalvero.exe", "C:\\stations\\", "kalvero"},
      {"/opt/mixed\\part/prog", "/opt/mixed\\part/", "prog"},
      {"/opt/a\\b", "/opt/a\\", "b"},
      {"/opt/v1.2/kalvero", "/opt/v1.2/", "kalvero"},  // a dot in the directory is no extension
      {"archive.tar.gz", "", "archive.tar"},          // only the last dot counts
      {"/opt/.hidden", "/opt/", ""},
      {"kalvero", "", "kalvero"},
      {"/", "/", ""},
      {"/opt/stations/", "/opt/stations/", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFileDir(c.path), c.dir) << c.path;
    EXPECT_EQ(ExtractFileNameWithoutExt(c.path), c.name_without_ext) << c.path;
  }
}

TEST(ProgramFilePathTest, IsTheAbsolutePathOfTheTestBinary) {
  const std::string path = ProgramFilePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  const std::string ending = "/runtime_tests";
  ASSERT_GE(path.size(), ending.size());
  EXPECT_EQ(path.substr(path.size() - ending.size()), ending);
}

TEST(ProgramFilePathTest, TestPathReplacesTheRealOneUntilReset) {
  // The real path is read first, so that after the reset the comparison shows the override left
  // nothing behind.
  const std::string real = ProgramFilePath();
  SetProgramFilePathForTesting(std::string("/opt/stations/kalvero"));
  EXPECT_EQ(ProgramFilePath(), "/opt/stations/kalvero");
  SetProgramFilePathForTesting(std::nullopt);
  EXPECT_EQ(ProgramFilePath(), real);
}

class SetCurrentDirTest : public ::testing::Test {
 protected:
  // The working directory is saved before each test, so TearDown can go back to it whatever the
  // test changed.
  void SetUp() override { ASSERT_NE(getcwd(saved_, sizeof saved_), nullptr); }
  void TearDown() override { ASSERT_EQ(chdir(saved_), 0); }

  static std::string CurrentDir() {
    char buffer[PATH_MAX];
    // An empty text stands for a getcwd failure, and any comparison with an expected directory
    // then fails.
    return getcwd(buffer, sizeof buffer) ? buffer : "";
  }

  char saved_[PATH_MAX] = {};
  // TearDown runs before the members are destroyed, so the working directory has left the scratch
  // directory before dir_ removes it.
  runtime_test::ScratchDir dir_;
};

TEST_F(SetCurrentDirTest, ChangesToAnExistingDirectory) {
  // A directory text as ExtractFileDir gives it, with its trailing "/".
  ASSERT_TRUE(SetCurrentDir(dir_.path() + "/"));
  EXPECT_EQ(CurrentDir(), dir_.path());
}

TEST_F(SetCurrentDirTest, EmptyOrMissingDirectoryLeavesTheWorkingDirectory) {
  const std::string before = CurrentDir();
  // The missing directory would lie inside the scratch directory and is never created, so the
  // change has to fail.
  for (const std::string& dir : {std::string(), dir_ / "missing"}) {
    EXPECT_FALSE(SetCurrentDir(dir)) << dir;
    EXPECT_EQ(CurrentDir(), before) << dir;
  }
}

}  // namespace
