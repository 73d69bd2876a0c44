/*
 * Checks that FileExists is true for a regular file, a directory and a dangling symbolic link, and
 * false for a name with no entry.
 */
#include "runtime/file_exists.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/tests/scratch_dir.h"

namespace {

TEST(FileExistsTest, AnyKindOfEntryCounts) {
  runtime_test::ScratchDir dir;
  runtime_test::WriteWholeFile(dir / "file.csv", "");
  std::filesystem::create_directory(dir / "subdir");
  // The link points at "nowhere", which is never created, so only a lookup that does not follow
  // links finds "dangling".
  ASSERT_EQ(symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str()), 0);
  struct Case {
    std::string name;
    bool exists;
  };
  const std::vector<Case> cases = {
      {dir / "file.csv", true},
      {dir / "subdir", true},
      {dir / "dangling", true},
      {dir / "nowhere", false},
  };
  for (const auto& c : cases) EXPECT_EQ(runtime::FileExists(c.name), c.exists) << c.name;
}

}  // namespace
