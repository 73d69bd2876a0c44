// The rental log's failures as the built program meets them: kalvero-simport
// is copied into a directory of its own and run as a process on the test's X
// display, on 5 March 2009 (libfaketime), answered and closed through X.
//   - a log that cannot be made or opened at start: the error box before any
//     window, exit 217 after OK and 0 after Cancel, no file made, no port
//     written;
//   - a log whose buffer cannot be written at the end: a normal close, the
//     message on standard output and exit 217.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

// Sends the window what a window manager sends when its title bar's close
// button is pressed (rental_log_wm_close.cpp).
void AskToClose(const std::string& window);

namespace {

const char kProgramName[] = "kalvero-simport";
const char kLogName[] = "5-3-09_est.csv";
const char kHeader[] = "TV,Cliente,Consumido\n";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes, mode_t mode) {
  std::ofstream(path, std::ios::binary) << bytes;
  chmod(path.c_str(), mode);
}

// Runs a shell command and gives what it writes to standard output.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[256];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
    pclose(pipe);
  }
  return out;
}

bool PollUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// The ids of the X windows whose title is exactly `title`.
std::vector<std::string> Windows(const std::string& title, bool visibleOnly) {
  std::istringstream ids(Output("timeout 30 xdotool search " + std::string(visibleOnly ? "--onlyvisible " : "") +
                                "--name '^" + title + "$' 2>/dev/null"));
  std::vector<std::string> found;
  for (std::string id; ids >> id;) found.push_back(id);
  return found;
}

// Gives the window the keyboard focus (there is no window manager to do it),
// then presses the keys (xdotool key names, separated by blanks) or types the
// text, as the keyboard does.
void Focus(const std::string& window) {
  std::system(("timeout 30 xdotool windowfocus --sync " + window).c_str());
}
void Keys(const std::string& window, const std::string& keys) {
  Focus(window);
  std::system(("timeout 30 xdotool key --delay 30 " + keys).c_str());
}
void Type(const std::string& window, const std::string& text) {
  Focus(window);
  std::system(("timeout 30 xdotool type --delay 30 '" + text + "'").c_str());
}

// A copy of the built program in a directory of its own, owned by root with
// mode 0755 like an installed program; its standard output and error go to
// files beside that directory.
class ProgramRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as another user";
    ASSERT_NE(getenv("DISPLAY"), nullptr);
    char pattern[] = "/tmp/kalvero-run-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base_ = pattern;
    chmod(base_.c_str(), 0755);
    dir_ = base_ + "/program";
    fs::create_directory(dir_);
    chmod(dir_.c_str(), 0755);
    fs::copy_file(KALVERO_SIMPORT, Path(kProgramName));
    chmod(Path(kProgramName).c_str(), 0755);
  }

  void TearDown() override {
    if (child_ > 0) {
      kill(child_, SIGTERM);  // timeout passes it on to the program
      waitpid(child_, nullptr, 0);
    }
    std::error_code ignored;
    if (!base_.empty()) fs::remove_all(base_, ignored);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Starts the program on 5 March 2009, as root or as nobody.
  void Launch(bool unprivileged) {
    std::vector<std::string> args = {"timeout", "180"};
    if (unprivileged) {
      for (const char* a : {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}) args.push_back(a);
    }
    for (const char* a : {"faketime", "2009-03-05 10:00:00"}) args.push_back(a);
    args.push_back(Path(kProgramName));
    const std::string out = base_ + "/stdout";
    const std::string err = base_ + "/stderr";
    child_ = fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      // The GUI timer runs on the monotonic clock, which stays real.
      setenv("FAKETIME_DONT_FAKE_MONOTONIC", "1", 1);
      dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
      dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
      if (chdir(base_.c_str()) != 0) _exit(126);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
  }

  // The exit status of the program, or -1 when it has not ended in time.
  int ExitStatus(int timeoutMs = 60000) {
    int status = 0;
    const bool ended = PollUntil([&] { return waitpid(child_, &status, WNOHANG) == child_; }, timeoutMs);
    if (!ended) return -1;
    child_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string WaitForWindow(const std::string& title) {
    std::vector<std::string> found;
    PollUntil([&] { return !(found = Windows(title, true)).empty(); }, 60000);
    return found.empty() ? "" : found.front();
  }

  std::string Stdout() const { return ReadFile(base_ + "/stdout"); }
  // For failure messages: what the run wrote.
  std::string Outputs() const {
    return "\nstdout:\n" + Stdout() + "\nstderr:\n" + ReadFile(base_ + "/stderr") + "\ntrace:\n" + Trace();
  }
  std::string Trace() const { return ReadFile(Path("simport.trace")); }

  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename().string());
    return names;
  }

  std::string base_;
  std::string dir_;
  pid_t child_ = -1;
};

bool HasPortWrite(const std::string& trace) {
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("out ", 0) == 0) return true;
  }
  return false;
}

// A start whose log cannot be made or opened, run as nobody.
struct StartCase {
  const char* name;
  mode_t dirMode;                                // of the program's directory
  std::function<void(const std::string&)> make;  // the entry of the log's name, if any
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

const StartCase kStartCases[] = {
    {"DirectoryNotWritable", 0755, nullptr},
    {"NameIsADirectory", 0777, [](const std::string& path) { fs::create_directory(path); }},
    {"FileNotWritable", 0755, [](const std::string& path) { WriteFile(path, "TV,Cliente,Consumido\n1,Luis", 0644); }},
};

struct Answer {
  const char* name;
  const char* keys;
  int status;
};

const Answer kAnswers[] = {{"Ok", "Return", 217}, {"Cancel", "Escape", 0}};

class StartFailureTest : public ProgramRunTest,
                         public ::testing::WithParamInterface<std::tuple<StartCase, Answer>> {};

TEST_P(StartFailureTest, ErrorBoxBeforeAnyWindowThenTheProgramEnds) {
  const StartCase& c = std::get<0>(GetParam());
  const Answer& answer = std::get<1>(GetParam());
  chmod(dir_.c_str(), c.dirMode);
  if (c.make) c.make(Path(kLogName));
  // The simulated port's trace may be written by nobody, so it shows every
  // port call that the run makes.
  WriteFile(Path("simport.trace"), "", 0666);
  const std::set<std::string> entries = Entries();
  const bool logWasFile = fs::is_regular_file(Path(kLogName));
  const std::string logBefore = logWasFile ? ReadFile(Path(kLogName)) : "";

  Launch(true);
  const std::string box = WaitForWindow(kProgramName);
  ASSERT_FALSE(box.empty()) << "no error box" << Outputs();
  EXPECT_TRUE(Windows("Kalvero", false).empty()) << "a main window exists while the error box is open";
  Keys(box, answer.keys);
  EXPECT_EQ(ExitStatus(), answer.status) << Outputs();

  EXPECT_NE(Stdout().find("Access denied"), std::string::npos) << Stdout();
  EXPECT_EQ(Entries(), entries);
  if (logWasFile) {
    EXPECT_EQ(ReadFile(Path(kLogName)), logBefore);
  } else if (fs::is_directory(Path(kLogName))) {
    EXPECT_TRUE(fs::is_empty(Path(kLogName)));
  }
  EXPECT_NE(Trace().find("ioperm 0x378 3 1"), std::string::npos) << Trace();
  EXPECT_FALSE(HasPortWrite(Trace())) << Trace();
}

INSTANTIATE_TEST_SUITE_P(
    Logs, StartFailureTest, ::testing::Combine(::testing::ValuesIn(kStartCases), ::testing::ValuesIn(kAnswers)),
    [](const ::testing::TestParamInfo<std::tuple<StartCase, Answer>>& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// A run in which station 0 is rented and has consumed time, ended by the
// window manager's close request.
class EndTest : public ProgramRunTest {
 protected:
  void RunOneRental() {
    Launch(false);
    const std::string window = WaitForWindow("Kalvero");
    ASSERT_FALSE(window.empty()) << "no main window" << Outputs();
    // The list has the focus: Down selects station 0; two tabs lead past
    // "Aceptar" to the client field, a third to the duration; Enter takes it.
    Keys(window, "Down Tab Tab");
    Type(window, "Ana");
    Keys(window, "Tab");
    Type(window, "01:00:00");
    Keys(window, "Return");
    // The tick that follows switches station 0 on; one more tick and its
    // consumed time is no longer 00:00:00.
    ASSERT_TRUE(PollUntil([this] { return TicksSinceStationZeroOn() >= 2; }, 60000)) << Outputs();
    AskToClose(window);
  }

  // Ticks completed since station 0's line went on; each tick ends with the
  // reads of the control register for stations 8 to 11.
  int TicksSinceStationZeroOn() const {
    const std::string trace = Trace();
    const size_t on = trace.find("out 0x378 0x01\n");
    if (on == std::string::npos) return 0;
    int controlReads = 0;
    for (size_t at = trace.find("in 0x37a", on); at != std::string::npos; at = trace.find("in 0x37a", at + 1)) {
      ++controlReads;
    }
    return controlReads / 4;
  }
};

TEST_F(EndTest, CloseWritesTheBufferedLinesAndEndsWithStatus0) {
  RunOneRental();
  EXPECT_EQ(ExitStatus(), 0) << Outputs();
  const std::string log = ReadFile(Path(kLogName));
  const std::string start = std::string(kHeader) + "0,Ana,00:00:";
  ASSERT_EQ(log.size(), start.size() + 3) << log;
  EXPECT_EQ(log.substr(0, start.size()), start);
  EXPECT_NE(log.substr(start.size()), "00\n");
  // The end steps ran: the port was given back.
  EXPECT_NE(Trace().find("ioperm 0x378 3 0 = 0"), std::string::npos);
}

TEST_F(EndTest, LogOnAFullDeviceEndsWithTheMessageAndStatus217) {
  fs::create_symlink("/dev/full", Path(kLogName));
  RunOneRental();
  EXPECT_EQ(ExitStatus(), 217) << Outputs();
  EXPECT_NE(Stdout().find("Disk Full"), std::string::npos) << Stdout();
  EXPECT_NE(Trace().find("ioperm 0x378 3 0 = 0"), std::string::npos);
}

}  // namespace
