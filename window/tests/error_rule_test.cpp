// An error that no handler catches: the error box, what OK and Cancel do, the
// timer that goes on while the box is open, and a second error.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "components/application.h"
#include "port/portio.h"
#include "runtime/program_path.h"
#include "window/tests/support/program_fixture.h"
#include "window/timetext.h"

namespace {

const std::string kSentences = "\r\rPress Ok to ignore and risk data corruption.\rPress Cancel to kill the program.";

using ErrorRuleTest = ProgramTest;

void ThrowOnClick(TBitBtn* button, const std::string& message) {
  button->SetEvent("OnClick", TNotifyEvent([message](TObject*) { throw std::runtime_error(message); }));
}

// The close request of the window manager, as the toolkit hands it on.
void SendDeleteEvent(GtkWidget* window) { gui::SendCloseRequest(window); }

void Click(TBitBtn* button) {
  gtk_button_clicked(GTK_BUTTON(button->Widget()));
  gui::Pump();
}

// Once the error box has been open for at least `openMs`, runs `whileOpen`
// with the box and then answers it with OK or Cancel.
void WhenErrorBoxOpen(int openMs, std::function<void(GtkWidget*)> whileOpen, bool ok) {
  struct Pending {
    int openMs;
    std::function<void(GtkWidget*)> whileOpen;
    bool ok;
    gint64 openedAt = 0;
  };
  auto* pending = new Pending{openMs, std::move(whileOpen), ok};
  g_timeout_add(
      20,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<Pending*>(data);
        GtkWidget* box = gui::OpenErrorBox();
        if (!box) return TRUE;
        if (p->openedAt == 0) p->openedAt = g_get_monotonic_time();
        if (g_get_monotonic_time() - p->openedAt < p->openMs * 1000LL) return TRUE;
        p->whileOpen(box);
        GtkWidget* button =
            gtk_dialog_get_widget_for_response(GTK_DIALOG(box), p->ok ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
        gtk_button_clicked(GTK_BUTTON(button));
        delete p;
        return FALSE;
      },
      pending);
}

struct MessageCase {
  const char* name;
  std::string message;
  std::string shown;
};

class ErrorBoxTextTest : public ProgramTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(ErrorBoxTextTest, ShowsTheMessageWithOneFullStopThenTheTwoSentences) {
  Start();
  ThrowOnClick(Form1->BitBtn1, GetParam().message);
  gui::ErrorBoxSeen seen;
  gui::AnswerNextErrorBox(true, &seen);
  Click(Form1->BitBtn1);
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.text, GetParam().shown + kSentences);
  // The caption is the program file's name without directory and extension.
  EXPECT_EQ(seen.caption, "error_rule_tests");
  EXPECT_EQ(seen.caption, Application->Title());
  EXPECT_TRUE(seen.hasErrorIcon);
  EXPECT_TRUE(seen.okIsDefault);
}

INSTANTIATE_TEST_SUITE_P(Messages, ErrorBoxTextTest,
                         ::testing::Values(MessageCase{"NoFullStop", "Invalid Time format", "Invalid Time format."},
                                           MessageCase{"EndsInFullStop", "Disk is gone.", "Disk is gone."},
                                           MessageCase{"Empty", "", ""}),
                         [](const ::testing::TestParamInfo<MessageCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ErrorRuleTest, BoxIsModalOverTheMainWindowWithOkAndCancel) {
  Start();
  ThrowOnClick(Form1->BitBtn1, "Broken");
  bool modal = false;
  GtkWindow* over = nullptr;
  bool hasCancel = false;
  WhenErrorBoxOpen(
      0,
      [&](GtkWidget* box) {
        modal = gtk_window_get_modal(GTK_WINDOW(box)) != FALSE;
        over = gtk_window_get_transient_for(GTK_WINDOW(box));
        hasCancel = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL) != nullptr;
      },
      true);
  Click(Form1->BitBtn1);
  EXPECT_TRUE(modal);
  EXPECT_EQ(over, GTK_WINDOW(Form1->Widget()));
  EXPECT_TRUE(hasCancel);
}

// A bad duration through "Aceptar": the steps before the error stay done,
// the rest of the handler is not done, and after OK the window takes input.
TEST_F(ErrorRuleTest, AfterOkTheRestOfTheHandlerIsNotDoneAndTheProgramGoesOn) {
  Start();
  SelectStation(7);
  SetTime(11, 0, 0);
  gui::ErrorBoxSeen seen;
  gui::AnswerNextErrorBox(true, &seen);
  EnterRental("Beto", "1x");
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.text, "Invalid Time format." + kSentences);
  EXPECT_EQ(Cell(7, 1), "11:00:00");  // the start time was set before the error
  EXPECT_EQ(Cell(7, 0), "Cliente");   // the client was to be stored after it
  EXPECT_EQ(Cell(7, 2), "00:00:00");
  EXPECT_EQ(Cell(7, 5), "00:00:00");
  EXPECT_FALSE(Row(7)->Checked());
  EXPECT_EQ(gui::OpenErrorBox(), nullptr);

  EnterRental("Beto", "00:20:00");
  EXPECT_EQ(Cell(7, 0), "Beto");
  EXPECT_EQ(Cell(7, 2), "11:20:00");
  EXPECT_TRUE(Row(7)->Checked());
}

// The real timer goes on while the box is open; the main window takes no
// input meanwhile, not even a close request.
TEST_F(ErrorRuleTest, TimerKeepsTickingWhileTheBoxIsOpen) {
  Start(true);
  SelectStation(0);
  EnterRental("Ana", "00:10:00");
  SelectStation(1);
  gui::ClearEntry(ClientField());
  gui::TypeText(ClientField(), "Beto");
  gui::ClearEntry(DurationField());
  gui::TypeText(DurationField(), "bad");
  const int32_t remainingAtOpen = TimeTextToMs(Cell(0, 3));
  int32_t remainingWhileOpen = -1;
  bool lineOnWhileOpen = false;
  TListItem* selectedAfterClick = nullptr;
  int closes = 0;
  Form1->SetEvent("OnClose", TCloseEvent([&](TObject* sender, TCloseAction& action) {
                    ++closes;
                    Form1->FormClose(sender, action);
                  }));
  WhenErrorBoxOpen(
      3200,
      [&](GtkWidget*) {
        remainingWhileOpen = TimeTextToMs(Cell(0, 3));
        lineOnWhileOpen = (port.Data() & 0x01) != 0;
        gui::ClickRow(List(), 8);
        selectedAfterClick = Form1->ListView1->Selected();
        SendDeleteEvent(Form1->Widget());
      },
      true);
  gui::PressKey(DurationField(), GDK_Return);  // opens the box and returns once it is answered
  EXPECT_LE(remainingWhileOpen, remainingAtOpen - 2000);
  EXPECT_TRUE(lineOnWhileOpen);
  EXPECT_EQ(selectedAfterClick, Row(1));
  EXPECT_EQ(closes, 0);
  EXPECT_FALSE(Application->Terminated());
}

// The box holds the input of the main window only: while it is open the
// About box closes on its Cerrar and the time-up notice hides on a click,
// while a click on a row of the main window selects nothing.
TEST_F(ErrorRuleTest, OtherWindowsTakeInputWhileTheBoxIsOpen) {
  Start();
  Form1->MenuItem3Click(Form1->MenuItem3);
  // Moved aside, as an operator would, so that the error box (centred over
  // the main window) does not cover its Cerrar.
  gtk_window_move(GTK_WINDOW(Form2->Widget()), 720, 560);
  Form1->PopupNotifier1->SetText("Tiempo finalizado: TV 3");
  Form1->PopupNotifier1->Show();
  ASSERT_TRUE(gui::PumpUntil([] {
    gint x = 0;
    gint y = 0;
    if (Form2->Widget()->window) gdk_window_get_origin(Form2->Widget()->window, &x, &y);
    return x >= 720 && gtk_widget_get_mapped(Form1->PopupNotifier1->Window());
  }));
  ThrowOnClick(Form1->BitBtn1, "Broken");
  bool aboutHidden = false;
  bool noticeHidden = false;
  TListItem* selectedAfterClick = Row(0);
  WhenErrorBoxOpen(
      0,
      [&](GtkWidget*) {
        gui::ClickWidget(Form2->BitBtn1->Widget());
        aboutHidden = !Form2->Visible();
        gui::ClickWidget(Form1->PopupNotifier1->Window());
        noticeHidden = !Form1->PopupNotifier1->Visible();
        gui::ClickRow(List(), 4);
        selectedAfterClick = Form1->ListView1->Selected();
      },
      true);
  Click(Form1->BitBtn1);
  EXPECT_TRUE(aboutHidden);
  EXPECT_TRUE(noticeHidden);
  EXPECT_EQ(selectedAfterClick, nullptr);
  // After OK the main window takes input again.
  gui::ClickRow(List(), 4);
  EXPECT_EQ(Form1->ListView1->Selected(), Row(4));
}

// --- Ends of the process: each runs in a child copy of this test program.

const char* const kParentDirVariable = "KALVERO_TEST_PARENT_DIR";

// A death test's statement runs in a fresh copy of this program whose fixture
// makes a program directory of its own. The child works in the parent's
// directory instead, handed down through the environment, so that the parent
// can read what the child's end steps left there.
std::string DirSharedWithChild(const std::string& own) {
  if (const char* inherited = std::getenv(kParentDirVariable)) return inherited;
  setenv(kParentDirVariable, own.c_str(), 1);
  return own;
}

void AppendLine(const std::string& path, const std::string& line) {
  std::ofstream(path, std::ios::app) << line << '\n';
}

// Forwards to the simulated port and writes each call's line to a file at
// once, so that the child's port traffic outlives it.
class PortTraceFile : public portio::Backend {
 public:
  PortTraceFile(SimulatedParallelPort& port, std::string path) : port_(port), path_(std::move(path)) {}
  int Ioperm(unsigned long from, unsigned long num, int turnOn) override {
    const int result = port_.Ioperm(from, num, turnOn);
    Flush();
    return result;
  }
  uint8_t In(uint16_t address) override {
    const uint8_t value = port_.In(address);
    Flush();
    return value;
  }
  void Out(uint16_t address, uint8_t value) override {
    port_.Out(address, value);
    Flush();
  }

 private:
  void Flush() {
    for (const std::string& line : port_.Trace()) AppendLine(path_, line);
    port_.ClearTrace();
  }
  SimulatedParallelPort& port_;
  std::string path_;
};

class ProcessEndTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    shared_ = DirSharedWithChild(Dir());
  }
  void TearDown() override {
    unsetenv(kParentDirVariable);
    ProgramTest::TearDown();
  }

  std::string Trace() const { return ReadFile("trace"); }
  // This process never starts the program, so the date separator is not set
  // here: the log's name is written out.
  std::string Log() const { return ReadFile("5-3-09_est.csv"); }

  // In the child: starts in the shared directory with the port traffic and
  // the freeing of the windows written to the file "trace", logs one rental
  // into the log's buffer (station 3, Ana, three ticks: 2 s consumed) and
  // leaves the next one running (Beto, three ticks), which only FormClose
  // would log.
  void StartChildWithRentals() {
    alarm(30);  // a child that fails to end is killed, and the test fails
    if (shared_ != Dir()) std::filesystem::remove_all(Dir());
    runtime::SetProgramFilePathForTesting(shared_ + "/kalvero");
    static PortTraceFile traced(port, shared_ + "/trace");
    portio::Install(&traced);
    Start();
    NoteFreeing(Form1, "Form1 freed");
    NoteFreeing(Form2, "Form2 freed");
    SelectStation(3);
    EnterRental("Ana", "00:10:00");
    for (int i = 0; i < 3; ++i) Tick();
    EnterRental("Beto", "00:05:00");
    for (int i = 0; i < 3; ++i) Tick();
    SelectStation(5);
  }

  struct FreeingNote {
    std::string path;
    std::string line;
  };

  static void WriteFreeingNote(GtkWidget*, gpointer data) {
    const auto* note = static_cast<FreeingNote*>(data);
    AppendLine(note->path, note->line);
  }

  void NoteFreeing(TForm* form, const char* line) {
    auto* note = new FreeingNote{shared_ + "/trace", line};  // the child ends without freeing it
    g_signal_connect(form->Widget(), "destroy", G_CALLBACK(WriteFreeingNote), note);
  }

  // What the end steps leave: the windows freed, the last one created first,
  // then the port given back; the log closed with its buffer written out,
  // and nothing logged by FormClose.
  void ExpectEndStepsDoneWithoutFormClose() {
    const std::string trace = Trace();
    const std::string tail = "Form2 freed\nForm1 freed\nioperm 0x378 3 0 = 0\n";
    ASSERT_GE(trace.size(), tail.size()) << trace;
    EXPECT_EQ(trace.substr(trace.size() - tail.size()), tail);
    EXPECT_EQ(Log(), "TV,Cliente,Consumido\n3,Ana,00:00:02\n");
  }

  std::string shared_;
};

enum class Answer { CancelButton, CloseTheBox };

// Answers the next error box with something other than OK.
void RefuseNextErrorBox(Answer answer) {
  if (answer == Answer::CancelButton) {
    gui::AnswerNextErrorBox(false);
    return;
  }
  g_timeout_add(
      20,
      [](gpointer) -> gboolean {
        GtkWidget* box = gui::OpenErrorBox();
        if (!box) return TRUE;
        SendDeleteEvent(box);
        return FALSE;
      },
      nullptr);
}

class RefusedBoxTest : public ProcessEndTest, public ::testing::WithParamInterface<Answer> {};

TEST_P(RefusedBoxTest, EndsAtOnceWithStatusZeroAfterTheEndSteps) {
  EXPECT_EXIT(
      {
        StartChildWithRentals();
        RefuseNextErrorBox(GetParam());
        EnterRental("Cid", "x");
        gui::PumpFor(10000);
      },
      ::testing::ExitedWithCode(0), "");
  ExpectEndStepsDoneWithoutFormClose();
}

INSTANTIATE_TEST_SUITE_P(Answers, RefusedBoxTest, ::testing::Values(Answer::CancelButton, Answer::CloseTheBox),
                         [](const ::testing::TestParamInfo<Answer>& info) {
                           return std::string(info.param == Answer::CancelButton ? "Cancel" : "BoxClosed");
                         });

// The box of the first error stays unanswered; the timer's error while it is
// open ends the program without a second box.
TEST_F(ProcessEndTest, SecondErrorWhileTheBoxIsOpenEndsAtOnceWithStatusZero) {
  EXPECT_EXIT(
      {
        StartChildWithRentals();
        ThrowOnClick(Form1->BitBtn1, "First");
        Form1->Timer1->SetEvent("OnTimer", TNotifyEvent([](TObject*) { throw std::runtime_error("Second"); }));
        Form1->Timer1->SetInterval(200);
        Form1->Timer1->SetEnabled(true);
        Click(Form1->BitBtn1);
        gui::PumpFor(10000);
      },
      ::testing::ExitedWithCode(0), "");
  ExpectEndStepsDoneWithoutFormClose();
}

}  // namespace
