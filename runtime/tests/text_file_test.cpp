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

struct AppendCase {
  const char* before;
  const char* after;  // the file after one line is put and the file closed
};

void PrintTo(const AppendCase& c, std::ostream* os) { *os << '"' << c.before << '"'; }

class AppendTest : public TextFileTest, public ::testing::WithParamInterface<AppendCase> {};

TEST_P(AppendTest, LinesGoAfterTheLastByteAndBelowABrokenLine) {
  const std::string name = dir_ / "log.csv";
  const std::string before = GetParam().before;
  WriteWholeFile(name, before);
  TTextFile file;
  file.Assign(name);
  file.Append();
  file.Write("4,Ana,01:00:00");
  file.WriteLineEnd();
  EXPECT_EQ(ReadWholeFile(name), before);
  file.Close();
  EXPECT_EQ(ReadWholeFile(name), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    ExistingContent, AppendTest,
    ::testing::Values(AppendCase{"", "4,Ana,01:00:00\n"},
                      AppendCase{"TV,Cliente,Consumido\n", "TV,Cliente,Consumido\n4,Ana,01:00:00\n"},
                      // A file that ends inside a line keeps that line as it is.
                      AppendCase{"3,Eva,00:10:00", "3,Eva,00:10:00\n4,Ana,01:00:00\n"},
                      AppendCase{"x\n0,BBBB", "x\n0,BBBB\n4,Ana,01:00:00\n"}));

// The line end that closes a broken line goes out with the next block, which
// stays 256 bytes of the buffer.
TEST_F(TextFileTest, BrokenLineIsEndedByTheWriteOfTheNextBlock) {
  const std::string name = dir_ / "log.csv";
  WriteWholeFile(name, "abc");
  TTextFile file;
  file.Assign(name);
  file.Append();
  file.Write(std::string(256, 'x'));
  EXPECT_EQ(FileSizeOf(name), 3);
  file.Write("y");
  EXPECT_EQ(ReadWholeFile(name), "abc\n" + std::string(256, 'x'));
  file.WriteLineEnd();
  file.Close();
  EXPECT_EQ(ReadWholeFile(name), "abc\n" + std::string(256, 'x') + "y\n");
}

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
// file) or write only part of the buffer (limit inside it). The lines are put
// as the rental log puts them, the text and then the line end, and a failed
// put ends that record. Either way the bytes that reached the file stay, the
// rest of the broken record is dropped, and the next record starts on a line
// of its own, with no empty line between.
struct FailedPutCase {
  const char* name;
  std::vector<std::size_t> lengths;  // of the records, before their line ends
  rlim_t limit;
  const char* messages;  // of each record's puts, then of the last record and the close
  const char* between;   // what comes between the bytes on disk and the last record
};

void PrintTo(const FailedPutCase& c, std::ostream* os) { *os << c.name; }

class FailedPutTest : public TextFileTest, public ::testing::WithParamInterface<FailedPutCase> {};

TEST_P(FailedPutTest, BrokenRecordIsDroppedAndTheNextStartsALine) {
  const FailedPutCase& c = GetParam();
  const std::string name = dir_ / "limited.csv";
  std::vector<std::string> records;
  std::string all;
  for (std::size_t i = 0; i < c.lengths.size(); ++i) {
    records.push_back(std::string(c.lengths[i], static_cast<char>('a' + i)));
    all += records.back() + "\n";
  }
  const std::string report = RunInChild([&] {
    // As in the program: beyond the limit a write fails instead of killing.
    signal(SIGXFSZ, SIG_IGN);
    rlimit size_limit{};
    getrlimit(RLIMIT_FSIZE, &size_limit);
    const rlimit lowered{c.limit, size_limit.rlim_max};
    TTextFile file;
    file.Assign(name);
    file.Rewrite();
    if (setrlimit(RLIMIT_FSIZE, &lowered) != 0) return std::string("setrlimit failed");
    std::string messages;
    for (const auto& record : records) {
      messages += MessageOf([&] {
        file.Write(record);
        file.WriteLineEnd();
      }) + ";";
    }
    setrlimit(RLIMIT_FSIZE, &size_limit);
    messages += MessageOf([&] {
      file.Write("next");
      file.WriteLineEnd();
      file.Close();
    });
    return messages;
  });
  EXPECT_EQ(report, c.messages);
  EXPECT_EQ(ReadWholeFile(name), all.substr(0, c.limit) + c.between + "next\n");
}

const FailedPutCase kFailedPutCases[] = {
    // The third record's text overflows the buffer.
    {"NothingWrittenInsideALine", {200, 100, 300}, 256, "(no error);(no error);Disk Full;(no error)", "\n"},
    {"ShortWriteInsideALine", {200, 100, 300}, 300, "(no error);(no error);Disk Full;(no error)", "\n"},
    {"ShortWriteEndingALine", {200, 100, 300}, 302, "(no error);(no error);Disk Full;(no error)", ""},
    // The record fills the buffer exactly; its line end overflows it.
    {"LineEndOverflowsNothingWritten", {256}, 0, "Disk Full;(no error)", ""},
    {"LineEndOverflowsShortWrite", {256}, 100, "Disk Full;(no error)", "\n"},
};

INSTANTIATE_TEST_SUITE_P(FileSizeLimit, FailedPutTest, ::testing::ValuesIn(kFailedPutCases),
                         [](const ::testing::TestParamInfo<FailedPutCase>& info) { return info.param.name; });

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
