// The rental log's failures as the built program meets them: kalvero-simport
// is copied into a directory of its own and run as a process on the test's X
// display, on 5 March 2009 (libfaketime), answered and closed through X.
//   - a log that cannot be made or opened at start: the error box before any
//     window, exit 217 after OK and 0 after Cancel, no file made, no port
//     written;
//   - a log whose buffer cannot be written at the end: a normal close, the
//     message on standard output and exit 217;
//   - real faults in the middle of a run (kill -9, a full file system, a
//     file-size limit, a termination signal, the X server going away) and a
//     day's file left ending inside a line: every record line stays whole and
//     every rental that reached the log's buffer is in the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

// Requests to the X display (rental_log_x_requests.cpp): what a window
// manager sends when a window's title-bar close button is pressed, and
// whether an entry field holds selected text.
void AskToClose(const std::string& window);
bool PrimarySelectionOwned();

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
    StopProgram();
    std::error_code ignored;
    if (!base_.empty()) fs::remove_all(base_, ignored);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  void StopProgram() {
    if (child_ <= 0) return;
    kill(child_, SIGTERM);  // timeout passes it on to the program
    waitpid(child_, nullptr, 0);
    child_ = -1;
  }

  struct LaunchOptions {
    bool unprivileged = false;  // as nobody
    long long fileSizeLimit = -1;  // the program's file-size limit, in bytes
  };

  // Starts the program on 5 March 2009, as root or as nobody.
  void Launch(bool unprivileged) { Launch(LaunchOptions{unprivileged}); }
  void Launch(const LaunchOptions& options) {
    std::vector<std::string> args = {"timeout", "180"};
    if (options.unprivileged) {
      for (const char* a : {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}) args.push_back(a);
    }
    if (options.fileSizeLimit >= 0) {
      args.push_back("prlimit");
      // The soft limit; the hard one stays open, so it can be raised later.
      args.push_back("--fsize=" + std::to_string(options.fileSizeLimit) + ":unlimited");
    }
    for (const char* a : {"faketime", "2009-03-05 10:00:00"}) args.push_back(a);
    args.push_back(Path(kProgramName));
    const std::string out = base_ + "/stdout";
    const std::string err = base_ + "/stderr";
    child_ = fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      // The program meets these signals as a shell would start it, whatever
      // the test runner set for itself.
      for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGXFSZ, SIGPIPE}) signal(sig, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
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

  // The program's own process: a descendant of the launched `timeout`
  // (faketime runs it as a child of its own) that runs the program file,
  // directly or through the emulator of a cross build, whose command line
  // then names the file. 0 when there is none.
  pid_t ProgramPid() const {
    const fs::path program = fs::canonical(Path(kProgramName));
    pid_t found = 0;
    PollUntil(
        [&] {
          for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            const pid_t pid = std::stoi(name);
            if (DescendsFromChild(pid) && RunsFile(entry.path(), program)) found = pid;
          }
          return found > 0;
        },
        10000);
    return found;
  }

  // Sends a signal to the program's own process; never to any other.
  void SignalProgram(int signal) const {
    const pid_t pid = ProgramPid();
    ASSERT_GT(pid, 0) << "the program's process was not found";
    ASSERT_EQ(kill(pid, signal), 0);
  }

  bool DescendsFromChild(pid_t pid) const {
    for (int depth = 0; pid > 1 && depth < 16; ++depth) {
      if (pid == child_) return true;
      // The parent is the fourth field of /proc/PID/stat, after the name in
      // parentheses (which may hold blanks).
      const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
      const size_t nameEnd = stat.rfind(')');
      if (nameEnd == std::string::npos) return false;
      std::istringstream rest(stat.substr(nameEnd + 1));
      std::string state;
      pid_t parent = 0;
      if (!(rest >> state >> parent)) return false;
      pid = parent;
    }
    return false;
  }

  static bool RunsFile(const fs::path& proc, const fs::path& program) {
    std::error_code error;
    if (fs::read_symlink(proc / "exe", error) == program && !error) return true;
    // The emulator is started as "EMULATOR PROGRAM ARGS..."; a wrapper such
    // as faketime names the program further on and is not taken for it.
    std::istringstream args(ReadFile((proc / "cmdline").string()));
    std::string emulator, file;
    if (!std::getline(args, emulator, '\0') || !std::getline(args, file, '\0') || file.empty()) return false;
    return fs::equivalent(file, program, error) && !error;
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
  const char* keys;  // sent to the box; or else
  int signal;        // sent to the program
  int status;
};

void PrintTo(const Answer& a, std::ostream* os) { *os << a.name; }

// A termination signal while the box is open ends the start as Cancel does.
const Answer kAnswers[] = {{"Ok", "Return", 0, 217}, {"Cancel", "Escape", 0, 0}, {"Sigterm", nullptr, SIGTERM, 0}};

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
  if (answer.keys) {
    Keys(box, answer.keys);
  } else {
    SignalProgram(answer.signal);
  }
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

// Runs in which the operator enters rentals on station 0 from the keyboard,
// one client after another, and a fault strikes the program for real.
class FaultTest : public ProgramRunTest {
 protected:
  std::string LogPath() const { return Path(kLogName); }

  std::string MainWindow() {
    const std::string window = WaitForWindow("Kalvero");
    EXPECT_FALSE(window.empty()) << "no main window" << Outputs();
    return window;
  }

  // Ticks run so far: each ends with four reads of the control register, for
  // stations 8 to 11.
  int Ticks() const {
    const std::string trace = Trace();
    int reads = 0;
    for (size_t at = trace.find("in 0x37a"); at != std::string::npos; at = trace.find("in 0x37a", at + 1)) ++reads;
    return reads / 4;
  }

  // What the operator does for a rental, with the mouse and the keyboard:
  // a click on the station's client cell selects its row, a click into each
  // entry field, select all, type; Enter takes it. The window lies at the
  // screen's top left (there is no window manager): below the 27-pixel menu
  // bar the group box's client area begins at (42, 60), the list's rows
  // there at 29 down, 25 high each; the entry fields lie in the panel below.
  // Every spot is relative to the window, wherever the server put it.
  void Enter(const std::string& window, int station, const std::string& client,
             const std::string& duration = "01:00:00") {
    const std::string at = "mousemove --window " + window + " ";
    std::system(("timeout 60 xdotool " + at + "127 " + std::to_string(89 + 25 * station + 12) + " click 1 " + at +
                 "148 415 click 1 key --clearmodifiers ctrl+a type --delay 10 '" + client + "'")
                    .c_str());
    std::system(("timeout 60 xdotool " + at + "336 416 click 1 key --clearmodifiers ctrl+a type --delay 10 '" +
                 duration + "'")
                    .c_str());
    std::system("timeout 30 xdotool key Return");
  }

  // One run with one rental, ended by the window manager's close request;
  // gives the exit status.
  int RentThenClose(int station, const std::string& client, const LaunchOptions& options) {
    Launch(options);
    const std::string window = MainWindow();
    Enter(window, station, client);
    WaitTicks();
    AskToClose(window);
    return ExitStatus();
  }

  // A run in which Ana's rental on station 0 was logged when Eva came, so
  // its line waits in the buffer while Eva's rental runs.
  std::string StartWithAnaInTheBuffer() {
    Launch(false);
    const std::string window = MainWindow();
    Enter(window, 0, "Ana");
    WaitTicks();
    Enter(window, 0, "Eva");
    WaitTicks();
    return window;
  }

  // Lets ticks pass; a rental needs two before its consumed time shows more
  // than 00:00:00, and the last key press may still be on its way.
  void WaitTicks(int count = 3) {
    const int before = Ticks();
    ASSERT_TRUE(PollUntil([&] { return Ticks() >= before + count; }, 30000)) << Outputs();
  }

  // A client on every station, station 0 first.
  void EnterRound(const std::string& window, const std::string& client) {
    for (int station = 0; station < 12; ++station) Enter(window, station, client);
  }

  std::string WaitForErrorBox() {
    const std::string box = WaitForWindow(kProgramName);
    EXPECT_FALSE(box.empty()) << "no error box" << Outputs();
    return box;
  }

  void AnswerOk(const std::string& box) {
    Keys(box, "Return");
    ASSERT_TRUE(PollUntil([] { return Windows(kProgramName, true).empty(); }, 30000)) << "the box stayed";
  }

  // The port was given back at the end.
  void ExpectPortFreed() const {
    const std::string trace = Trace();
    const std::string last = "ioperm 0x378 3 0 = 0\n";
    EXPECT_TRUE(trace.size() >= last.size() && trace.compare(trace.size() - last.size(), last.size(), last) == 0)
        << trace.substr(trace.size() > 200 ? trace.size() - 200 : 0);
  }
};

// A client as long as the client field takes: its lines are 25 bytes (26
// for stations 10 and 11), so a round of twelve overflows the buffer.
std::string Client(char letter) { return std::string(13, letter); }

const char kConsumed[] = "(?!00:00:00)\\d\\d:\\d\\d:\\d\\d";

std::string Literal(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, special, R"(\$&)");
}

// A whole record with some consumed time.
std::string Record(int station, const std::string& client) {
  return Literal(std::to_string(station) + "," + client + ",") + kConsumed;
}

// The records of one client on stations first to last.
std::vector<std::string> Records(int first, int last, const std::string& client) {
  std::vector<std::string> records;
  for (int station = first; station <= last; ++station) records.push_back(Record(station, client));
  return records;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The text is lines that end in a line end, each matching its pattern.
void ExpectLines(const std::string& text, const std::vector<std::string>& patterns) {
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n') << text;
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), patterns.size()) << text;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(std::regex_match(lines[i], std::regex(patterns[i]))) << "line " << i << ": " << lines[i];
  }
}

// A day's file of exactly `size` bytes from an earlier run: the header and
// whole records.
std::string EarlierLog(size_t size) {
  std::string log = kHeader;
  const std::string record = "9,Earlier,00:00:01\n";
  while (size - log.size() >= record.size() + 13) log += record;
  return log + "9," + std::string(size - log.size() - 12, 'E') + ",00:00:01\n";
}

// A block that ended inside a line was on disk when the program was killed;
// the second run of the day ends that broken line before its own.
TEST_F(FaultTest, KillThenASecondRunStartsBelowTheBrokenLine) {
  Launch(false);
  std::string window = MainWindow();
  EnterRound(window, Client('A'));
  WaitTicks();
  // Each new client logs the station's rental; station 10's line overflows
  // the buffer, whose 256 bytes go out.
  EnterRound(window, Client('B'));
  ASSERT_TRUE(PollUntil([&] { return ReadFile(LogPath()).size() == sizeof kHeader - 1 + 256; }, 10000))
      << ReadFile(LogPath());
  const std::string written = ReadFile(LogPath());
  const std::string fragment = "10,AAA";
  ASSERT_EQ(written.substr(written.size() - fragment.size() - 1), "\n" + fragment);
  SignalProgram(SIGKILL);
  ASSERT_NE(ExitStatus(), -1);
  EXPECT_EQ(ReadFile(LogPath()), written);

  Launch(false);
  window = MainWindow();
  Enter(window, 5, "Q", "00:00:09");
  WaitTicks();
  AskToClose(window);
  EXPECT_EQ(ExitStatus(), 0) << Outputs();
  const std::string log = ReadFile(LogPath());
  EXPECT_EQ(log.substr(0, written.size()), written);
  ExpectLines(log, std::vector<std::string>{Literal("TV,Cliente,Consumido")} + Records(0, 9, Client('A')) +
                       std::vector<std::string>{Literal(fragment), Record(5, "Q")});
}

TEST_F(FaultTest, DaysFileEndingInsideALineKeepsItAndTheRecordGoesBelow) {
  WriteFile(LogPath(), "abc", 0644);
  EXPECT_EQ(RentThenClose(1, "Ana", {}), 0) << Outputs();
  ExpectLines(ReadFile(LogPath()), {"abc", Record(1, "Ana")});
}

// A write of the buffer falls due when the file has room for 90 bytes only,
// and the operator answers OK; then the room comes back.
enum class Room { FullFileSystem, FileSizeLimit };

const char* NameOf(Room room) { return room == Room::FullFileSystem ? "FullFileSystem" : "FileSizeLimit"; }
void PrintTo(Room room, std::ostream* os) { *os << NameOf(room); }

class CutShortTest : public FaultTest, public ::testing::WithParamInterface<Room> {
 protected:
  void TearDown() override {
    StopProgram();  // it holds the log open
    if (!mountPoint_.empty()) umount(mountPoint_.c_str());
    FaultTest::TearDown();
  }

  // A small file system of its own for the log, filled up but for the room
  // in the log's last page.
  void MountFullFileSystem(const std::string& content) {
    mountPoint_ = base_ + "/disk";
    fs::create_directory(mountPoint_);
    if (mount("tmpfs", mountPoint_.c_str(), "tmpfs", 0, "size=256k") != 0) {
      const std::string why = strerror(errno);
      mountPoint_.clear();
      GTEST_SKIP() << "cannot mount a tmpfs here: " << why;
    }
    WriteFile(mountPoint_ + "/log.csv", content, 0644);
    fs::create_symlink(mountPoint_ + "/log.csv", LogPath());
    const int filler = open(Filler().c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(filler, 0);
    const std::string chunk(4096, 'f');
    while (write(filler, chunk.data(), chunk.size()) > 0) {
    }
    close(filler);
  }
  std::string Filler() const { return mountPoint_ + "/filler"; }

  std::string mountPoint_;
};

TEST_P(CutShortTest, DiskFullBoxThenTheNextRecordsStartOnALineOfTheirOwn) {
  // 90 bytes before the end of a 4096-byte page.
  const std::string before = EarlierLog(16 * 4096 - 90);
  LaunchOptions options;
  if (GetParam() == Room::FullFileSystem) {
    MountFullFileSystem(before);
    if (IsSkipped()) return;
  } else {
    WriteFile(LogPath(), before, 0644);
    options.fileSizeLimit = static_cast<long long>(before.size()) + 90;
  }
  Launch(options);
  const std::string window = MainWindow();
  EnterRound(window, Client('A'));
  WaitTicks();
  // Station 10's new client overflows the buffer; of its 256 bytes, 90 reach
  // the file: three records and the start of a fourth.
  for (int station = 0; station <= 10; ++station) Enter(window, station, Client('B'));
  const std::string box = WaitForErrorBox();
  EXPECT_NE(Stdout().find("Disk Full"), std::string::npos) << Outputs();
  const std::string fragment = "3," + Client('A');
  std::string cut = ReadFile(LogPath());
  ASSERT_EQ(cut.substr(0, before.size()), before);
  cut.erase(0, before.size());
  EXPECT_EQ(cut.size(), 90u);
  EXPECT_EQ(cut.substr(75), fragment);
  AnswerOk(box);

  if (GetParam() == Room::FullFileSystem) {
    ASSERT_EQ(unlink(Filler().c_str()), 0);
  } else {
    const pid_t program = ProgramPid();
    ASSERT_GT(program, 0) << "the program's process was not found";
    ASSERT_EQ(std::system(("prlimit --pid " + std::to_string(program) + " --fsize=unlimited").c_str()), 0);
  }
  // Station 10 kept its rental: B again logs it.
  Enter(window, 10, Client('B'));
  Enter(window, 11, Client('B'));
  WaitTicks();
  EnterRound(window, Client('C'));  // a block goes out
  WaitTicks();
  AskToClose(window);
  EXPECT_EQ(ExitStatus(), 0) << Outputs();
  const std::string log = ReadFile(LogPath());
  ASSERT_EQ(log.substr(0, before.size()), before);
  ExpectLines(log.substr(before.size()), Records(0, 2, Client('A')) + std::vector<std::string>{Literal(fragment)} +
                                             Records(10, 11, Client('A')) + Records(0, 11, Client('B')) +
                                             Records(0, 11, Client('C')));
  ExpectPortFreed();
}

INSTANTIATE_TEST_SUITE_P(Faults, CutShortTest, ::testing::Values(Room::FullFileSystem, Room::FileSizeLimit),
                         [](const ::testing::TestParamInfo<Room>& info) { return NameOf(info.param); });

// A file-size limit that the log has reached: the close cannot write the
// buffer, and the program reports it as a full disk instead of dying of
// SIGXFSZ.
TEST_F(FaultTest, FileSizeLimitAtTheEndIsDiskFullAndStatus217) {
  const std::string before = EarlierLog(64 * 1024);
  WriteFile(LogPath(), before, 0644);
  LaunchOptions options;
  options.fileSizeLimit = static_cast<long long>(before.size());
  EXPECT_EQ(RentThenClose(0, "Ana", options), 217) << Outputs();
  EXPECT_NE(Stdout().find("Disk Full"), std::string::npos) << Outputs();
  EXPECT_EQ(ReadFile(LogPath()), before);
  ExpectPortFreed();
}

// What is on the program's screen when a fault strikes, with Ana's rental in
// the log's buffer and Eva's running on station 0.
enum class Screen { Quiet, ClientTextSelected, DurationTextSelected, AboutBoxOpen, ErrorBoxOpen, NoticeShown, MenuOpen };

const char* NameOf(Screen screen) {
  switch (screen) {
    case Screen::Quiet: return "Quiet";
    case Screen::ClientTextSelected: return "ClientTextSelected";
    case Screen::DurationTextSelected: return "DurationTextSelected";
    case Screen::AboutBoxOpen: return "AboutBoxOpen";
    case Screen::ErrorBoxOpen: return "ErrorBoxOpen";
    case Screen::NoticeShown: return "NoticeShown";
    case Screen::MenuOpen: return "MenuOpen";
  }
  return "";
}
void PrintTo(Screen screen, std::ostream* os) { *os << NameOf(screen); }

class ScreenStateTest : public FaultTest {
 protected:
  // The program's visible windows: the main window, and what else it shows.
  static size_t ProgramWindows() {
    std::istringstream ids(
        Output("timeout 30 xdotool search --onlyvisible --class '^" + std::string(kProgramName) + "$' 2>/dev/null"));
    size_t count = 0;
    for (std::string id; ids >> id;) ++count;
    return count;
  }

  // Brings the screen about; gives the rentals that the end must log after
  // Ana's and Eva's.
  std::vector<std::string> Bring(Screen screen, const std::string& window) {
    switch (screen) {
      case Screen::Quiet:
        break;
      case Screen::ClientTextSelected:
        // Back from the duration field: the client field's text is selected.
        Keys(window, "shift+Tab");
        EXPECT_TRUE(PollUntil(PrimarySelectionOwned, 10000)) << "no text selected";
        break;
      case Screen::DurationTextSelected:
        Keys(window, "shift+Tab Tab");
        EXPECT_TRUE(PollUntil(PrimarySelectionOwned, 10000)) << "no text selected";
        break;
      case Screen::AboutBoxOpen:
        Keys(window, "F10 Right Return");
        EXPECT_FALSE(WaitForWindow("Acerca de Kalvero").empty()) << "no About box";
        break;
      case Screen::ErrorBoxOpen:
        Enter(window, 0, "Eva", "x");
        WaitForErrorBox();
        break;
      case Screen::NoticeShown: {
        const size_t before = ProgramWindows();
        Enter(window, 3, "Zoe", "00:00:01");
        EXPECT_TRUE(PollUntil([&] { return ProgramWindows() > before; }, 10000)) << "no notice";
        return {Literal("3,Zoe,00:00:01")};
      }
      case Screen::MenuOpen: {
        const size_t before = ProgramWindows();
        Keys(window, "F10 Down");
        EXPECT_TRUE(PollUntil([&] { return ProgramWindows() > before; }, 10000)) << "no menu";
        break;
      }
    }
    return {};
  }
};

// A signal that asks the program to end while rentals wait in the buffer and
// Eva's runs on station 0, whatever the screen shows: the close logs Eva's.
// With an error box open the signal answers it as OK would, and the close
// follows.
struct SignalCase {
  const char* name;
  int signal;
  Screen screen;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class TerminationSignalTest : public ScreenStateTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(TerminationSignalTest, EndsInOrderWithEveryRental) {
  const SignalCase& c = GetParam();
  const std::string window = StartWithAnaInTheBuffer();
  const std::vector<std::string> more = Bring(c.screen, window);
  SignalProgram(c.signal);
  EXPECT_EQ(ExitStatus(10000), 0) << Outputs();
  ExpectLines(ReadFile(LogPath()),
              std::vector<std::string>{Literal("TV,Cliente,Consumido"), Record(0, "Ana"), Record(0, "Eva")} + more);
  ExpectPortFreed();
}

const SignalCase kSignalCases[] = {
    {"Sigterm", SIGTERM, Screen::Quiet},
    {"Sigint", SIGINT, Screen::Quiet},
    {"Sighup", SIGHUP, Screen::Quiet},
    {"SigtermWithErrorBox", SIGTERM, Screen::ErrorBoxOpen},
    {"SigintWithErrorBox", SIGINT, Screen::ErrorBoxOpen},
    {"SighupWithErrorBox", SIGHUP, Screen::ErrorBoxOpen},
    {"SigtermWithClientTextSelected", SIGTERM, Screen::ClientTextSelected},
    {"SigtermWithDurationTextSelected", SIGTERM, Screen::DurationTextSelected},
    {"SigtermWithAboutBox", SIGTERM, Screen::AboutBoxOpen},
    {"SigtermWithNotice", SIGTERM, Screen::NoticeShown},
    {"SigtermWithMenuOpen", SIGTERM, Screen::MenuOpen},
};

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalTest, ::testing::ValuesIn(kSignalCases),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

// The log has reached the program's file-size limit, and twelve running
// stations give the close more than a block: the signal's close fails, and
// with no box to wait for an answer the program ends as Cancel does, with no
// second signal.
TEST_F(FaultTest, SigtermWhoseCloseFailsEndsWithoutABox) {
  const std::string before = EarlierLog(64 * 1024);
  WriteFile(LogPath(), before, 0644);
  LaunchOptions options;
  options.fileSizeLimit = static_cast<long long>(before.size());
  Launch(options);
  const std::string window = MainWindow();
  EnterRound(window, Client('A'));
  WaitTicks();
  SignalProgram(SIGTERM);
  EXPECT_EQ(ExitStatus(10000), 0) << Outputs();
  EXPECT_NE(Stdout().find("Disk Full"), std::string::npos) << Outputs();
  EXPECT_EQ(ReadFile(LogPath()), before);
  ExpectPortFreed();
}

// An X server of the test's own for one run, so that killing it leaves the
// display of the other tests alone; DISPLAY names it meanwhile.
class PrivateXServer {
 public:
  PrivateXServer() {
    int channel[2];
    if (pipe(channel) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(channel[0]);
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 1);
      dup2(devnull, 2);
      const std::string fd = std::to_string(channel[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(channel[1]);
    char number[32] = {};
    const ssize_t got = read(channel[0], number, sizeof number - 1);
    close(channel[0]);
    if (got <= 0) return;
    display_ = ":" + std::string(number, static_cast<size_t>(got));
    display_.erase(display_.find_last_not_of("\n") + 1);
    if (const char* old = getenv("DISPLAY")) oldDisplay_ = old;
    setenv("DISPLAY", display_.c_str(), 1);
  }
  ~PrivateXServer() {
    Kill();
    if (!oldDisplay_.empty()) setenv("DISPLAY", oldDisplay_.c_str(), 1);
  }
  bool Started() const { return !display_.empty(); }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string oldDisplay_;
};

// Nothing that runs after the display has gone waits on it: the program logs
// the running stations as a close would, frees the port, writes out the log
// and ends at once with the toolkit's message and status.
class DisplayLossTest : public ScreenStateTest, public ::testing::WithParamInterface<Screen> {};

TEST_P(DisplayLossTest, LogsEveryRentalAndEndsAtOnce) {
  PrivateXServer server;
  ASSERT_TRUE(server.Started());
  const std::string window = StartWithAnaInTheBuffer();
  const std::vector<std::string> more = Bring(GetParam(), window);
  const auto gone = std::chrono::steady_clock::now();
  server.Kill();
  int status = -1;
  ASSERT_TRUE(PollUntil(
      [&] {
        int raw = 0;
        if (waitpid(child_, &raw, WNOHANG) != child_) return false;
        child_ = -1;
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return true;
      },
      10000))
      << "still running 10 s after the display went" << Outputs();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - gone);
  EXPECT_LT(took.count(), 1000) << "ended " << took.count() << " ms after the display went";
  EXPECT_EQ(status, 1) << Outputs();
  // The toolkit's own message, as the display went.
  const std::string err = ReadFile(base_ + "/stderr");
  EXPECT_TRUE(err.find("Fatal IO error") != std::string::npos ||
              err.find("lost its connection to the display") != std::string::npos)
      << err;
  ExpectLines(ReadFile(LogPath()),
              std::vector<std::string>{Literal("TV,Cliente,Consumido"), Record(0, "Ana"), Record(0, "Eva")} + more);
  ExpectPortFreed();
}

INSTANTIATE_TEST_SUITE_P(Screens, DisplayLossTest,
                         ::testing::Values(Screen::Quiet, Screen::ClientTextSelected, Screen::DurationTextSelected,
                                           Screen::AboutBoxOpen, Screen::ErrorBoxOpen, Screen::NoticeShown,
                                           Screen::MenuOpen),
                         [](const ::testing::TestParamInfo<Screen>& info) { return NameOf(info.param); });

}  // namespace
