// The program's start and end in process: the working directory, closing the
// main window by "Salir" or by the window manager, and the end steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "components/application.h"
#include "runtime/program_path.h"
#include "window/tests/support/program_fixture.h"

namespace {

namespace fs = std::filesystem;

struct DirCase {
  const char* name;
  std::string programFile;  // under the program directory; "" for an unknown path
  bool movesThere;
};

class WorkingDirTest : public ProgramTest, public ::testing::WithParamInterface<DirCase> {};

// The program is started in another directory. It moves to the directory of
// its program file, or stays where it was started when it cannot.
TEST_P(WorkingDirTest, LogIsMadeInTheProgramDirectoryOrWhereTheProgramStarted) {
  const DirCase& c = GetParam();
  const fs::path started = PathOf("started-here");
  fs::create_directory(started);
  fs::current_path(started);
  runtime::SetProgramFilePathForTesting(c.programFile.empty() ? "" : PathOf(c.programFile));
  Start();
  const fs::path expected = c.movesThere ? fs::path(Dir()) : started;
  const fs::path other = c.movesThere ? started : fs::path(Dir());
  EXPECT_EQ(fs::current_path(), expected);
  // Dates in the log's name are separated by "-".
  EXPECT_TRUE(fs::exists(expected / "5-3-09_est.csv"));
  EXPECT_FALSE(fs::exists(other / "5-3-09_est.csv"));
  EXPECT_TRUE(Form1->Visible());
}

INSTANTIATE_TEST_SUITE_P(ProgramPaths, WorkingDirTest,
                         ::testing::Values(DirCase{"ProgramDirectory", "kalvero", true},
                                           DirCase{"PathUnknown", "", false},
                                           DirCase{"DirectoryGone", "gone/kalvero", false}),
                         [](const ::testing::TestParamInfo<DirCase>& info) { return std::string(info.param.name); });

void SendDeleteEvent(GtkWidget* window) { gui::SendCloseRequest(window); }

struct CloseCase {
  const char* name;
  std::function<void()> close;
  bool aboutShown;
};

const std::function<void()> kSalirMenu = [] { gtk_menu_item_activate(GTK_MENU_ITEM(Form1->MenuItem2->Widget())); };
const std::function<void()> kSalirAction = [] { Form1->Salir_->Execute(); };
const std::function<void()> kWindowManager = [] { SendDeleteEvent(Form1->Widget()); };

class CloseTest : public ProgramTest, public ::testing::WithParamInterface<CloseCase> {
 protected:
  // Runs the event loop until the application is told to end, with `close`
  // done from within it; false when the loop had to be stopped after 5 s.
  bool RunLoopClosingWith(const std::function<void()>& close) {
    struct Loop {
      std::function<void()> close;
      bool stoppedByTest = false;
      guint guard = 0;
    } loop{close};
    g_timeout_add(
        50,
        [](gpointer data) -> gboolean {
          static_cast<Loop*>(data)->close();
          return FALSE;
        },
        &loop);
    loop.guard = g_timeout_add(
        5000,
        [](gpointer data) -> gboolean {
          auto* l = static_cast<Loop*>(data);
          l->stoppedByTest = true;
          l->guard = 0;
          Application->Terminate();
          return FALSE;
        },
        &loop);
    Application->Run();
    if (loop.guard) g_source_remove(loop.guard);
    return !loop.stoppedByTest;
  }
};

// Station 2 has run three ticks (2 s consumed) when the window is closed: FormClose logs it,
// once, and the program ends with status 0.
TEST_P(CloseTest, RunsFormCloseOnceAndEndsTheProgram) {
  const CloseCase& c = GetParam();
  Start();
  SelectStation(2);
  EnterRental("Ana", "00:10:00");
  for (int i = 0; i < 3; ++i) Tick();
  std::vector<TCloseAction> closes;
  Form1->SetEvent("OnClose", TCloseEvent([&](TObject* sender, TCloseAction& action) {
                    closes.push_back(action);
                    Form1->FormClose(sender, action);
                  }));
  if (c.aboutShown) {
    Form1->MenuItem3->Click();
    ASSERT_TRUE(Form2->Visible());
  }
  ASSERT_TRUE(RunLoopClosingWith(c.close)) << "the close did not end the event loop";
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(closes, std::vector<TCloseAction>{caFree});
  // The close ends the loop; it neither hides nor frees the windows.
  EXPECT_TRUE(Form1->Visible());
  EXPECT_EQ(Form2->Visible(), c.aboutShown);
  EXPECT_EQ(End(), 0);
  EXPECT_EQ(ReadFile(LogName()), "TV,Cliente,Consumido\n2,Ana,00:00:02\n");
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseTest,
                         ::testing::Values(CloseCase{"SalirMenu", kSalirMenu, false},
                                           CloseCase{"SalirAction", kSalirAction, false},
                                           CloseCase{"WindowManager", kWindowManager, false},
                                           CloseCase{"SalirMenuAboutShown", kSalirMenu, true},
                                           CloseCase{"WindowManagerAboutShown", kWindowManager, true}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) {
                           return std::string(info.param.name);
                         });

using EndTest = ProgramTest;

// Stations 0 and 9 are on at the end. The About box goes first, then the
// main window, then the port is given back without a write, so both lines
// stay on.
TEST_F(EndTest, FreesTheWindowsLastCreatedFirstThenThePortAndLeavesTheLinesOn) {
  Start();
  SelectStation(0);
  EnterRental("Ana", "00:10:00");
  SelectStation(9);
  EnterRental("Beto", "00:10:00");
  Tick();
  ASSERT_EQ(port.Data(), 0x01);
  ASSERT_EQ(port.Control(), 0x09);  // station 9 is control bit 1, which is on when clear
  Form1->MenuItem3->Click();
  // Each window notes, as it goes, whether the port had been given back yet.
  struct Watch {
    std::string name;
    const SimulatedParallelPort* port;
    std::vector<std::string>* order;
  };
  std::vector<std::string> order;
  Watch form1{"Form1", &port, &order};
  Watch form2{"Form2", &port, &order};
  auto noteFreeing = +[](GtkWidget*, gpointer data) {
    auto* w = static_cast<Watch*>(data);
    w->order->push_back(w->name + (w->port->Trace().empty() ? "" : " after the port"));
  };
  g_signal_connect(Form1->Widget(), "destroy", G_CALLBACK(noteFreeing), &form1);
  g_signal_connect(Form2->Widget(), "destroy", G_CALLBACK(noteFreeing), &form2);
  port.ClearTrace();
  EXPECT_EQ(End(), 0);
  EXPECT_EQ(order, (std::vector<std::string>{"Form2", "Form1"}));
  EXPECT_EQ(port.Trace(), std::vector<std::string>{"ioperm 0x378 3 0 = 0"});
  EXPECT_EQ(port.Data(), 0x01);
  EXPECT_EQ(port.Control(), 0x09);
}

}  // namespace
