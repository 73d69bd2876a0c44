// The built program (on the simulated port kept in files beside it) started
// and ended as a process: where it works, how it ends, and what it leaves.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/tests/start_end_process.h"

namespace startend {
namespace {

const char* const kHeader = "TV,Cliente,Consumido\n";
constexpr int kWaitMs = 10000;

// One connection for all the tests, so that the server never resets
// between them.
Screen& TheScreen() {
  static Screen screen;
  return screen;
}

class ProgramProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(screen.Opened()) << "these tests need an X display"; }

  // The one rental log in a directory (named after today's date).
  static std::string LogIn(const std::string& dir) {
    std::string found;
    for (const std::string& name : Entries(dir)) {
      if (name.size() > 8 && name.compare(name.size() - 8, 8, "_est.csv") == 0) {
        EXPECT_TRUE(found.empty()) << "two logs in " << dir;
        found = name;
      }
    }
    return found;
  }

  // The port traffic of a run that started, switched every line off, wrote
  // nothing more (no station ran) and gave the port back at its end.
  static void ExpectPortOfAnIdleRun(const std::string& dir) {
    const std::vector<std::string> trace = Lines(ReadFile(dir + "/simport.trace"));
    ASSERT_GE(trace.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.begin() + 3),
              (std::vector<std::string>{"ioperm 0x378 3 1 = 0", "out 0x37a 0x0b", "out 0x378 0x00"}));
    EXPECT_EQ(trace.back(), "ioperm 0x378 3 0 = 0");
    for (size_t i = 3; i + 1 < trace.size(); ++i) EXPECT_EQ(trace[i].rfind("in ", 0), 0u) << trace[i];
    EXPECT_EQ(ReadFile(dir + "/simport.regs"), "00 00 0b\n");
  }

  Screen& screen = TheScreen();
  TempDir root;
};

// Started through a symbolic link that lies in another directory, from a
// third one: the program works in the directory of the real file.
TEST_F(ProgramProcessTest, StartedThroughALinkWorksBesideTheRealProgramFile) {
  const std::string real = root.MakeDir("opt/stations");
  const std::string links = root.MakeDir("links");
  const std::string home = root.MakeDir("home");
  const std::string program = CopyProgram(real);
  ASSERT_EQ(symlink(program.c_str(), (links + "/kalvero").c_str()), 0);

  Process run(links + "/kalvero", {home}, root.Path());
  const Window window = screen.WaitForWindow("Kalvero", kWaitMs);
  ASSERT_NE(window, 0u) << run.Stderr();
  screen.RequestClose(window);
  ASSERT_EQ(run.Wait(kWaitMs), 0) << run.Stderr();

  const std::string log = LogIn(real);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(Entries(real), (std::vector<std::string>{log, "kalvero-simport", "simport.regs", "simport.trace"}));
  EXPECT_EQ(ReadFile(real + "/" + log), kHeader);
  EXPECT_EQ(Entries(links), std::vector<std::string>{"kalvero"});
  EXPECT_EQ(Entries(home), std::vector<std::string>{});
  ExpectPortOfAnIdleRun(real);
}

struct CloseCase {
  const char* name;
  bool byMenu;  // "Archivo" > "Salir" from the keyboard; else the window manager's close request
};

class ProcessCloseTest : public ProgramProcessTest, public ::testing::WithParamInterface<CloseCase> {};

// Every line was left on by an earlier run; this one switches them off at
// start and ends in order.
TEST_P(ProcessCloseTest, EndsWithStatusZeroAfterTheEndSteps) {
  const std::string dir = root.MakeDir("prog");
  const std::string program = CopyProgram(dir);
  WriteFile(dir + "/simport.regs", "ff 00 04\n");
  Process run(program, {dir}, root.Path());
  const Window window = screen.WaitForWindow("Kalvero", kWaitMs);
  ASSERT_NE(window, 0u) << run.Stderr();
  if (GetParam().byMenu) {
    const std::vector<Window> before = screen.Viewable();
    screen.Key(window, XK_F10);   // the menu bar, on "Archivo"
    screen.Key(window, XK_Down);  // its menu opens on "Salir"
    ASSERT_NE(screen.WaitForNewWindow(before, kWaitMs), 0u) << "the menu did not open";
    screen.Key(window, XK_Return);
  } else {
    screen.RequestClose(window);
  }
  ASSERT_EQ(run.Wait(kWaitMs), 0) << run.Stderr();
  // The toolkit had nothing to complain of (a bad layout setting, a widget
  // freed twice at the end, ...).
  for (const char* complaint : {"CRITICAL", "Gtk-WARNING"}) {
    EXPECT_EQ(run.Stderr().find(complaint), std::string::npos) << run.Stderr();
  }
  EXPECT_EQ(ReadFile(dir + "/" + LogIn(dir)), kHeader);
  ExpectPortOfAnIdleRun(dir);
}

INSTANTIATE_TEST_SUITE_P(Ways, ProcessCloseTest,
                         ::testing::Values(CloseCase{"WindowManager", false}, CloseCase{"SalirMenu", true}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

struct AboutAtEnd {
  const char* name;
  bool closedAgain;  // "Cerrar" hid the box before the end
};

class AboutAtEndTest : public ProgramProcessTest, public ::testing::WithParamInterface<AboutAtEnd> {};

// At the end the application frees the About box first, then the main
// window, and another client of the X server sees them go in that order.
TEST_P(AboutAtEndTest, TheAboutBoxGoesBeforeTheMainWindow) {
  const std::string dir = root.MakeDir("prog");
  Process run(CopyProgram(dir), {dir}, root.Path());
  const Window window = screen.WaitForWindow("Kalvero", kWaitMs);
  ASSERT_NE(window, 0u) << run.Stderr();
  screen.Key(window, XK_F10);    // the menu bar, on "Archivo"
  screen.Key(window, XK_Right);  // "Acerca de"
  screen.Key(window, XK_Return);
  const Window box = screen.WaitForWindow("Acerca de Kalvero", kWaitMs);
  ASSERT_NE(box, 0u) << "the About box did not open";
  if (GetParam().closedAgain) {
    screen.Key(box, XK_Return);  // "Cerrar" holds the focus
    ASSERT_TRUE(screen.WaitUntilGone("Acerca de Kalvero", kWaitMs));
  }

  DestroyWatch watch;
  screen.RequestClose(window);
  ASSERT_EQ(run.Wait(kWaitMs), 0) << run.Stderr();
  EXPECT_EQ(watch.Destroyed({box, window}, kWaitMs), (std::vector<Window>{box, window}));
}

INSTANTIATE_TEST_SUITE_P(Box, AboutAtEndTest,
                         ::testing::Values(AboutAtEnd{"Shown", false}, AboutAtEnd{"ClosedAgain", true}),
                         [](const ::testing::TestParamInfo<AboutAtEnd>& info) { return std::string(info.param.name); });

// A station still running when the window is closed keeps its line on after
// the end; the next start switches it off.
TEST_F(ProgramProcessTest, ClosingLeavesARunningStationOnUntilTheNextStart) {
  const std::string dir = root.MakeDir("prog");
  const std::string program = CopyProgram(dir);
  {
    Process run(program, {dir}, root.Path());
    const Window window = screen.WaitForWindow("Kalvero", kWaitMs);
    ASSERT_NE(window, 0u) << run.Stderr();
    // Station 0 from the keyboard: Down selects its row, Tab twice reaches
    // the client field, once more the duration field, Enter takes it.
    screen.Key(window, XK_Down);
    screen.Key(window, XK_Tab);
    screen.Key(window, XK_Tab);
    screen.Type(window, "Ana");
    screen.Key(window, XK_Tab);
    screen.Type(window, "00:10:00");
    screen.Key(window, XK_Return);
    const bool on = [&] {
      for (int waited = 0; waited < kWaitMs; waited += 20) {
        if (ReadFile(dir + "/simport.regs") == "01 00 0b\n") return true;
        usleep(20000);
      }
      return false;
    }();
    ASSERT_TRUE(on) << "station 0 did not go on: " << ReadFile(dir + "/simport.regs");
    screen.RequestClose(window);
    ASSERT_EQ(run.Wait(kWaitMs), 0) << run.Stderr();
  }
  EXPECT_EQ(ReadFile(dir + "/simport.regs"), "01 00 0b\n");
  const std::vector<std::string> trace = Lines(ReadFile(dir + "/simport.trace"));
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back(), "ioperm 0x378 3 0 = 0");

  unlink((dir + "/simport.trace").c_str());
  Process next(program, {dir}, root.Path());
  const Window window = screen.WaitForWindow("Kalvero", kWaitMs);
  ASSERT_NE(window, 0u) << next.Stderr();
  EXPECT_EQ(ReadFile(dir + "/simport.regs"), "00 00 0b\n");
  screen.RequestClose(window);
  ASSERT_EQ(next.Wait(kWaitMs), 0) << next.Stderr();
  ExpectPortOfAnIdleRun(dir);
}

// Without a display the toolkit ends the program before it asks for the port
// or touches any file.
TEST_F(ProgramProcessTest, WithoutADisplayEndsWithTheToolkitsMessageAndTouchesNothing) {
  const std::string dir = root.MakeDir("prog");
  const std::string home = root.MakeDir("home");
  RunOptions options{home};
  options.display = false;
  Process run(CopyProgram(dir), options, root.Path());
  const int status = run.Wait(kWaitMs);
  EXPECT_NE(status, 0);
  EXPECT_NE(status, -1) << "the program did not end";
  EXPECT_NE(run.Stderr().find("cannot open display"), std::string::npos) << run.Stderr();
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"kalvero-simport"});
  EXPECT_EQ(Entries(home), std::vector<std::string>{});
}

struct StartErrorCase {
  const char* name;
  unsigned long key;
  int status;
};

class StartErrorTest : public ProgramProcessTest, public ::testing::WithParamInterface<StartErrorCase> {};

// The program's directory cannot be written by the user who starts it and
// has no log of today: the error box comes before any window, and the
// answer decides the exit status. No line is switched and no file made.
TEST_P(StartErrorTest, LogThatCannotBeMadeEndsTheStartAfterTheBox) {
  const std::string dir = root.MakeDir("prog");
  const std::string program = CopyProgram(dir);
  WriteFile(dir + "/simport.trace", "", 0666);
  WriteFile(dir + "/simport.regs", "ff 00 04\n", 0666);
  RunOptions options{dir};
  options.unprivileged = true;
  Process run(program, options, root.Path());
  const Window box = screen.WaitForWindow("kalvero-simport", kWaitMs);
  ASSERT_NE(box, 0u) << run.Stderr();
  EXPECT_FALSE(screen.HasWindow("Kalvero"));
  screen.Key(box, GetParam().key);
  EXPECT_EQ(run.Wait(kWaitMs), GetParam().status) << run.Stderr();
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"kalvero-simport", "simport.regs", "simport.trace"}));
  EXPECT_EQ(ReadFile(dir + "/simport.trace"), "ioperm 0x378 3 1 = 0\n");
  EXPECT_EQ(ReadFile(dir + "/simport.regs"), "ff 00 04\n");
}

INSTANTIATE_TEST_SUITE_P(Answers, StartErrorTest,
                         ::testing::Values(StartErrorCase{"Ok", XK_Return, 217},
                                           StartErrorCase{"Cancel", XK_Escape, 0}),
                         [](const ::testing::TestParamInfo<StartErrorCase>& info) {
                           return std::string(info.param.name);
                         });

class RunErrorTest : public ProgramProcessTest, public ::testing::WithParamInterface<bool> {};

// A bad duration for station 0, typed from the keyboard: the list has the
// focus, Down selects the first row, three Tabs reach the duration field.
TEST_P(RunErrorTest, OkGoesOnAndCancelEndsWithStatusZero) {
  const bool ok = GetParam();
  const std::string dir = root.MakeDir("prog");
  Process run(CopyProgram(dir), {dir}, root.Path());
  const Window window = screen.WaitForWindow("Kalvero", kWaitMs);
  ASSERT_NE(window, 0u) << run.Stderr();
  for (unsigned long key : {XK_Down, XK_Tab, XK_Tab, XK_Tab, XK_x, XK_Return}) screen.Key(window, key);
  const Window box = screen.WaitForWindow("kalvero-simport", kWaitMs);
  ASSERT_NE(box, 0u) << run.Stderr();
  screen.Key(box, ok ? XK_Return : XK_Escape);
  if (ok) {
    ASSERT_TRUE(screen.WaitUntilGone("kalvero-simport", kWaitMs));
    EXPECT_TRUE(run.Running());
    EXPECT_TRUE(screen.HasWindow("Kalvero"));
    screen.RequestClose(window);
  }
  EXPECT_EQ(run.Wait(kWaitMs), 0) << run.Stderr();
  EXPECT_EQ(ReadFile(dir + "/" + LogIn(dir)), kHeader);
  ExpectPortOfAnIdleRun(dir);
}

INSTANTIATE_TEST_SUITE_P(Answers, RunErrorTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Ok" : "Cancel");
                         });

}  // namespace
}  // namespace startend
