#include "runtime/text_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/file_exists.h"
#include "runtime/tests/scratch_dir.h"

namespace {

using runtime::EInOutError;
using runtime::FileExists;
using runtime::TTextFile;
using runtime_test::FileSizeOf;
using runtime_test::ReadWholeFile;
using runtime_test::ScratchDir;
using runtime_test::WriteWholeFile;

const std::string kNoError = "(no error)";

std::string MessageOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const EInOutError& error) {
    return error.what();
  }
  return kNoError;
}

std::size_t OpenHandleCount() {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

// Runs body in a forked child and returns the text it reports.
std::string RunInChild(const std::function<std::string()>& body) {
  int channel[2];
  if (pipe(channel) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    close(channel[0]);
    const std::string report = body();
    ssize_t ignored = write(channel[1], report.data(), report.size());
    (void)ignored;
    _exit(0);
  }
  close(channel[1]);
  std::string report;
  char chunk[256];
  ssize_t got;
  while ((got = read(channel[0], chunk, sizeof chunk)) > 0) report.append(chunk, static_cast<std::size_t>(got));
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child died: " + report;
  return report;
}

// Gives up root for good: the user and group "nobody", no supplementary groups.
bool DropToNobody() {
  const gid_t group = 65534;
  const uid_t user = 65534;
  return setgroups(0, nullptr) == 0 && setresgid(group, group, group) == 0 &&
         setresuid(user, user, user) == 0 && geteuid() == user && getegid() == group;
}

class TextFileTest : public ::testing::Test {
 protected:
  ScratchDir dir_;
};

TEST_F(TextFileTest, RewriteCreatesTheFileWithMode0666LessUmask) {
  const std::string name = dir_ / "new.csv";
  const mode_t saved_mask = umask(027);
  TTextFile file;
  file.Assign(name);
  file.Rewrite();
  umask(saved_mask);
  file.Write("TV,Cliente,Consumido");
  file.WriteLineEnd();
  EXPECT_EQ(FileSizeOf(name), 0);
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(ReadWholeFile(name), "TV,Cliente,Consumido\n");
  struct stat info {};
  ASSERT_EQ(stat(name.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(TextFileTest, RewriteEmptiesAnExistingFile) {
  const std::string name = dir_ / "old.csv";
  WriteWholeFile(name, "an older and longer content\n");
  TTextFile file;
  file.Assign(name);
  file.Rewrite();
  EXPECT_EQ(FileSizeOf(name), 0);
  file.Write("ab");
  file.Close();
  EXPECT_EQ(ReadWholeFile(name), "ab");
}

class AppendTest : public TextFileTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AppendTest, LinesGoAfterTheLastByte) {
  const std::string name = dir_ / "log.csv";
  const std::string before = GetParam();
  WriteWholeFile(name, before);
  TTextFile file;
  file.Assign(name);
  file.Append();
  file.Write("4,Ana,01:00:00");
  file.WriteLineEnd();
  EXPECT_EQ(ReadWholeFile(name), before);
  file.Close();
  EXPECT_EQ(ReadWholeFile(name), before + "4,Ana,01:00:00\n");
}

INSTANTIATE_TEST_SUITE_P(ExistingContent, AppendTest,
                         ::testing::Values("", "TV,Cliente,Consumido\n", "3,Eva,00:10:00"));

TEST_F(TextFileTest, BufferIsWrittenWholeOnlyWhenItOverflows) {
  struct Put {
    std::string text;  // empty: a line end
    long long size_on_disk_after;
  };
  const std::vector<Put> puts = {
      {std::string(250, 'a'), 0},
      {std::string(6, 'b'), 0},      // fills the buffer exactly: still nothing written
      {"", 256},                     // the line end overflows it
      {std::string(300, 'c'), 512},  // fills the rest, writes 256, keeps 45
      {std::string(10, 'd'), 512},
  };
  const std::string name = dir_ / "boundary.csv";
  TTextFile file;
  file.Assign(name);
  file.Rewrite();
  std::string expected;
  for (std::size_t i = 0; i < puts.size(); ++i) {
    if (puts[i].text.empty()) {
      file.WriteLineEnd();
      expected += '\n';
    } else {
      file.Write(puts[i].text);
      expected += puts[i].text;
    }
    EXPECT_EQ(FileSizeOf(name), puts[i].size_on_disk_after) << "after put " << i;
  }
  file.Close();
  EXPECT_EQ(ReadWholeFile(name), expected);
}

TEST_F(TextFileTest, OpenErrorsAsRoot) {
  const std::string regular = dir_ / "regular";
  WriteWholeFile(regular, "x");
  std::filesystem::create_directory(dir_ / "subdir");
  struct Case {
    std::string name;
    bool rewrite;
    std::string message;
  };
  const std::vector<Case> cases = {
      {dir_ / "missing.csv", false, "File not found"},  // Append never creates
      {dir_ / "missing-dir/new.csv", true, "File not found"},
      {regular + "/new.csv", true, std::strerror(ENOTDIR)},
      {dir_ / "subdir", false, "Access denied"},
  };
  for (const auto& c : cases) {
    TTextFile file;
    file.Assign(c.name);
    EXPECT_EQ(MessageOf([&] { c.rewrite ? file.Rewrite() : file.Append(); }), c.message) << c.name;
    EXPECT_FALSE(file.IsOpen()) << c.name;
  }
  EXPECT_FALSE(FileExists(dir_ / "missing.csv"));
}

// The steps that root would be allowed to do, done as an unprivileged user.
class AccessDeniedTest : public TextFileTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    WriteWholeFile(dir_ / "readonly.csv", "kept\n");
    chmod((dir_ / "readonly.csv").c_str(), 0644);
    std::filesystem::create_directory(dir_ / "subdir");
  }
};

TEST_P(AccessDeniedTest, UnprivilegedOpenIsRefused) {
  const std::string name = dir_ / GetParam();
  const bool rewrite = std::string(GetParam()) == "new.csv";
  const std::string report = RunInChild([&] {
    if (!DropToNobody()) return std::string("privilege drop failed");
    TTextFile file;
    file.Assign(name);
    return MessageOf([&] { rewrite ? file.Rewrite() : file.Append(); });
  });
  EXPECT_EQ(report, "Access denied");
  EXPECT_FALSE(FileExists(dir_ / "new.csv"));
  EXPECT_EQ(ReadWholeFile(dir_ / "readonly.csv"), "kept\n");
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "subdir"));
}

INSTANTIATE_TEST_SUITE_P(Steps, AccessDeniedTest,
                         ::testing::Values("new.csv",        // Rewrite in a directory root owns
                                           "readonly.csv",   // Append on a file root owns
                                           "subdir"));       // Append on a directory

TEST_F(TextFileTest, DiskFullOnOverflowAndOnCloseWhichStillReleasesTheHandle) {
  const std::string link = dir_ / "full.csv";
  ASSERT_EQ(symlink("/dev/full", link.c_str()), 0);
  const std::size_t handles_before = OpenHandleCount();
  TTextFile file;
  file.Assign(link);
  file.Append();
  file.Write(std::string(256, 'a'));
  EXPECT_EQ(MessageOf([&] { file.Write("b"); }), "Disk Full");
  EXPECT_TRUE(file.IsOpen());
  // The failed write emptied the buffer, so this fits without a write.
  EXPECT_EQ(MessageOf([&] { file.Write("4,Ana,01:00:00\n"); }), kNoError);
  EXPECT_EQ(MessageOf([&] { file.Close(); }), "Disk Full");
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(OpenHandleCount(), handles_before);
}

// A file size limit makes a real write fail outright (limit at the end of the
// file) or write only part of the buffer (limit inside it). Either way the
// bytes that did reach the file stay, the rest of that put is dropped, and the
// next line starts clean.
class FailedPutTest : public TextFileTest, public ::testing::WithParamInterface<rlim_t> {};

TEST_P(FailedPutTest, RestOfTheFailedPutIsDropped) {
  const rlim_t limit = GetParam();
  const std::string name = dir_ / "limited.csv";
  const std::vector<std::string> lines = {std::string(200, 'a') + "\n", std::string(100, 'b') + "\n",
                                          std::string(300, 'c') + "\n"};
  const std::string report = RunInChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit size_limit{};
    getrlimit(RLIMIT_FSIZE, &size_limit);
    const rlimit lowered{limit, size_limit.rlim_max};
    TTextFile file;
    file.Assign(name);
    file.Rewrite();
    if (setrlimit(RLIMIT_FSIZE, &lowered) != 0) return std::string("setrlimit failed");
    std::string messages;
    for (const auto& line : lines) messages += MessageOf([&] { file.Write(line); }) + ";";
    setrlimit(RLIMIT_FSIZE, &size_limit);
    messages += MessageOf([&] {
      file.Write("next");
      file.WriteLineEnd();
      file.Close();
    });
    return messages;
  });
  EXPECT_EQ(report, kNoError + ";" + kNoError + ";Disk Full;" + kNoError);
  const std::string all = lines[0] + lines[1] + lines[2];
  EXPECT_EQ(ReadWholeFile(name), all.substr(0, limit) + "next\n");
}

INSTANTIATE_TEST_SUITE_P(FileSizeLimit, FailedPutTest, ::testing::Values(256, 300));

TEST_F(TextFileTest, ClosedFileRefusesEveryStep) {
  const std::vector<std::function<void(TTextFile&)>> steps = {
      [](TTextFile& f) { f.Write("x"); },
      [](TTextFile& f) { f.WriteLineEnd(); },
      [](TTextFile& f) { f.Close(); },
  };
  const std::string name = dir_ / "closed.csv";
  for (std::size_t i = 0; i < steps.size(); ++i) {
    TTextFile never_opened;
    never_opened.Assign(name);
    EXPECT_EQ(MessageOf([&] { steps[i](never_opened); }), "File not open") << "step " << i;
    TTextFile closed;
    closed.Assign(name);
    closed.Rewrite();
    closed.Close();
    EXPECT_EQ(MessageOf([&] { steps[i](closed); }), "File not open") << "step " << i;
  }
  EXPECT_EQ(FileSizeOf(name), 0);
}

TEST_F(TextFileTest, OpenFileRefusesToBeBoundOrOpenedAgain) {
  const std::vector<std::function<void(TTextFile&)>> steps = {
      [&](TTextFile& f) { f.Assign(dir_ / "other.csv"); },
      [](TTextFile& f) { f.Rewrite(); },
      [](TTextFile& f) { f.Append(); },
  };
  const std::string name = dir_ / "open.csv";
  for (std::size_t i = 0; i < steps.size(); ++i) {
    TTextFile file;
    file.Assign(name);
    file.Rewrite();
    file.Write("kept");
    EXPECT_EQ(MessageOf([&] { steps[i](file); }), "File already open") << "step " << i;
    file.Close();
    EXPECT_EQ(ReadWholeFile(name), "kept") << "step " << i;
  }
}

TEST_F(TextFileTest, DestructorReleasesTheHandleWithoutWritingTheBuffer) {
  const std::string name = dir_ / "dropped.csv";
  const std::size_t handles_before = OpenHandleCount();
  {
    TTextFile file;
    file.Assign(name);
    file.Rewrite();
    file.Write("never written");
  }
  EXPECT_EQ(OpenHandleCount(), handles_before);
  EXPECT_EQ(FileSizeOf(name), 0);
}

}  // namespace
