// "Aceptar" as the operator uses it: select a station's row, type a client and
// a duration, press Enter. Rows are staged directly where a test needs a
// rental that has run for a while; everything else goes through the widgets.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "window/station_cells.h"
#include "window/tests/support/program_fixture.h"

namespace {


const char kHeader[] = "TV,Cliente,Consumido\n";

// Everything a press may change in a station row.
struct RowState {
  std::string client, start, end, remaining, consumed, ordered;
  bool checked = false;

  bool operator==(const RowState& o) const {
    return client == o.client && start == o.start && end == o.end && remaining == o.remaining &&
           consumed == o.consumed && ordered == o.ordered && checked == o.checked;
  }
};

void PrintTo(const RowState& r, std::ostream* os) {
  *os << "{client \"" << r.client << "\", start " << r.start << ", end " << r.end << ", remaining " << r.remaining
      << ", consumed " << r.consumed << ", ordered " << r.ordered << (r.checked ? ", ticked}" : ", unticked}");
}

// The error box's text for a message.
std::string BoxText(const std::string& message) {
  return message + ".\r\rPress Ok to ignore and risk data corruption.\rPress Cancel to kill the program.";
}

// While it lives, answers OK to any error box that opens and remembers that
// one did.
class ErrorBoxWatch {
 public:
  ErrorBoxWatch() : id_(g_timeout_add(20, &Check, this)) {}
  ~ErrorBoxWatch() { g_source_remove(id_); }
  ErrorBoxWatch(const ErrorBoxWatch&) = delete;
  ErrorBoxWatch& operator=(const ErrorBoxWatch&) = delete;
  bool Seen() const { return seen_; }

 private:
  static gboolean Check(gpointer self) {
    if (GtkWidget* box = gui::OpenErrorBox()) {
      static_cast<ErrorBoxWatch*>(self)->seen_ = true;
      gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    }
    return TRUE;
  }

  guint id_;
  bool seen_ = false;
};

class RentalEntryTest : public ProgramTest {
 protected:
  void Stage(int station, const RowState& r) {
    Row(station)->SetSubItem(kClient, r.client);
    Row(station)->SetSubItem(kStart, r.start);
    Row(station)->SetSubItem(kEnd, r.end);
    Row(station)->SetSubItem(kRemaining, r.remaining);
    Row(station)->SetSubItem(kConsumed, r.consumed);
    Row(station)->SetSubItem(kOrdered, r.ordered);
    Row(station)->SetChecked(r.checked);
  }

  RowState Read(int station) const {
    return {Cell(station, kClient),    Cell(station, kStart),    Cell(station, kEnd),       Cell(station, kRemaining),
            Cell(station, kConsumed), Cell(station, kOrdered), Row(station)->Checked()};
  }

  // Ends the program in its orderly way (the log is closed) and gives the
  // log's bytes.
  std::string LogAtEnd() {
    End();
    return ReadFile(LogName());
  }
};

TEST_F(RentalEntryTest, WorkedExampleOnStation4) {
  Start();
  SelectStation(4);

  EnterRental("X", "01:30:00");
  EXPECT_EQ(Read(4), (RowState{"X", "10:15:30", "11:45:30", "01:30:00", "00:00:00", "01:30:00", true}));
  // The press leaves the fields and the selection as they were.
  EXPECT_EQ(Form1->Edit1->Text(), "X");
  EXPECT_EQ(Form1->Edit2->Text(), "01:30:00");
  EXPECT_EQ(Form1->ListView1->Selected(), Row(4));

  // Twenty minutes on, as the tick leaves it.
  Row(4)->SetSubItem(kRemaining, "01:09:59");
  Row(4)->SetSubItem(kConsumed, "00:20:00");
  SetTime(10, 35, 31);
  EnterRental("X", "00:30:00");
  EXPECT_EQ(Read(4), (RowState{"X", "10:15:30", "12:15:30", "01:39:59", "00:20:00", "02:00:00", true}));

  Row(4)->SetSubItem(kRemaining, "00:59:59");
  Row(4)->SetSubItem(kConsumed, "01:00:00");
  SetTime(11, 16, 0);
  EnterRental("Y", "00:45:00");
  EXPECT_EQ(Read(4), (RowState{"Y", "11:16:00", "12:01:00", "00:45:00", "00:00:00", "00:45:00", true}));

  EXPECT_EQ(LogAtEnd(), std::string(kHeader) + "4,X,01:00:00\n");
}

// The row before the press: client X since 09:00:00, 01:30:00 ordered, paused.
struct PathCase {
  const char* name;
  const char* consumed;  // staged consumed cell
  const char* client;    // typed client text
  RowState after;        // the row after a press with duration 00:10:00 at 10:15:30
  const char* logged;    // the line the press puts into the log, or ""
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

const PathCase kPathCases[] = {
    {"AnotherClientWithConsumedTime", "00:50:00", "Y",
     {"Y", "10:15:30", "10:25:30", "00:10:00", "00:00:00", "00:10:00", true}, "4,X,00:50:00\n"},
    {"AnotherClientWithNothingConsumed", "00:00:00", "Y",
     {"Y", "10:15:30", "10:25:30", "00:10:00", "00:00:00", "00:10:00", true}, ""},
    {"SameClientWithNothingConsumed", "00:00:00", "X",
     {"X", "10:15:30", "11:55:30", "00:50:00", "00:00:00", "01:40:00", true}, ""},
    {"SameClientWithConsumedTime", "00:50:00", "X",
     {"X", "09:00:00", "10:40:00", "00:50:00", "00:50:00", "01:40:00", true}, ""},
    {"LetterCaseMakesAnotherClient", "00:50:00", "x",
     {"x", "10:15:30", "10:25:30", "00:10:00", "00:00:00", "00:10:00", true}, "4,X,00:50:00\n"},
    {"TrailingBlankMakesAnotherClient", "00:50:00", "X ",
     {"X ", "10:15:30", "10:25:30", "00:10:00", "00:00:00", "00:10:00", true}, "4,X,00:50:00\n"},
};

class RentalPathTest : public RentalEntryTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(RentalPathTest, PressFollowsTheClientAndConsumedTime) {
  const PathCase& c = GetParam();
  Start();
  Stage(4, {"X", "09:00:00", "10:30:00", "00:40:00", c.consumed, "01:30:00", false});
  SelectStation(4);
  EnterRental(c.client, "00:10:00");
  EXPECT_EQ(Read(4), c.after);
  EXPECT_EQ(LogAtEnd(), std::string(kHeader) + c.logged);
}

INSTANTIATE_TEST_SUITE_P(Paths, RentalPathTest, ::testing::ValuesIn(kPathCases),
                         [](const ::testing::TestParamInfo<PathCase>& info) { return info.param.name; });

TEST_F(RentalEntryTest, EmptyClientIsAClientLikeAnyOther) {
  Start();
  Stage(4, {"X", "09:00:00", "10:30:00", "00:40:00", "00:50:00", "01:30:00", true});
  SelectStation(4);
  EnterRental("", "00:10:00");
  EXPECT_EQ(Read(4), (RowState{"", "10:15:30", "10:25:30", "00:10:00", "00:00:00", "00:10:00", true}));

  // A second empty client text on that row is the same client.
  Row(4)->SetSubItem(kConsumed, "00:05:00");
  SetTime(10, 20, 31);
  EnterRental("", "00:10:00");
  EXPECT_EQ(Read(4), (RowState{"", "10:15:30", "10:35:30", "00:20:00", "00:05:00", "00:20:00", true}));

  EXPECT_EQ(LogAtEnd(), std::string(kHeader) + "4,X,00:50:00\n");
}

TEST_F(RentalEntryTest, EmptyDurationForAnotherClientEndsAtTheNextTick) {
  Start();
  Stage(4, {"X", "09:00:00", "10:30:00", "00:40:00", "00:50:00", "01:30:00", true});
  SelectStation(4);
  EnterRental("Y", "");
  EXPECT_EQ(Read(4), (RowState{"Y", "10:15:30", "10:15:30", "00:00:00", "00:00:00", "00:00:00", true}));
  Tick();
  EXPECT_FALSE(Row(4)->Checked());
  EXPECT_EQ(LogAtEnd(), std::string(kHeader) + "4,X,00:50:00\n");
}

TEST_F(RentalEntryTest, EmptyDurationForTheSameClientResumesAPausedRow) {
  Start();
  Stage(4, {"X", "09:00:00", "11:11:11", "00:40:00", "00:50:00", "01:30:00", false});
  SelectStation(4);
  EnterRental("X", "");
  EXPECT_EQ(Read(4), (RowState{"X", "09:00:00", "10:30:00", "00:40:00", "00:50:00", "01:30:00", true}));
  EXPECT_EQ(LogAtEnd(), kHeader);
}

TEST_F(RentalEntryTest, PressRightAfterSelectingAddsTheRemainingTime) {
  Start();
  Stage(4, {"X", "10:00:00", "11:30:00", "01:00:00", "00:29:59", "01:30:00", true});
  SelectStation(4);
  ASSERT_EQ(Form1->Edit1->Text(), "X");
  ASSERT_EQ(Form1->Edit2->Text(), "01:00:00");
  gui::PressKey(DurationField(), GDK_Return);
  EXPECT_EQ(Read(4), (RowState{"X", "10:00:00", "12:30:00", "02:00:00", "00:29:59", "02:30:00", true}));

  // A row in its initial state is ticked with nothing to run.
  SelectStation(7);
  gui::PressKey(ClientField(), GDK_Return);
  EXPECT_EQ(Read(7), (RowState{"Cliente", "10:15:30", "10:15:30", "00:00:00", "00:00:00", "00:00:00", true}));
  Tick();
  EXPECT_FALSE(Row(7)->Checked());

  EXPECT_EQ(LogAtEnd(), kHeader);
}

TEST_F(RentalEntryTest, SumsWrapAt24Hours) {
  SetTime(23, 30, 0);
  Start();
  SelectStation(2);
  EnterRental("X", "01:00:00");
  EXPECT_EQ(Cell(2, kStart), "23:30:00");
  EXPECT_EQ(Cell(2, kEnd), "00:30:00");

  Stage(5, {"X", "03:00:00", "23:00:00", "15:00:00", "04:59:59", "20:00:00", true});
  SelectStation(5);
  EnterRental("X", "05:00:00");
  EXPECT_EQ(Read(5), (RowState{"X", "03:00:00", "04:00:00", "20:00:00", "04:59:59", "01:00:00", true}));
}

struct BadDurationCase {
  const char* name;
  const char* duration;
  const char* message;
};

void PrintTo(const BadDurationCase& c, std::ostream* os) { *os << '"' << c.duration << '"'; }

const BadDurationCase kBadDurations[] = {
    {"BadCharacter", "1:30x", "Invalid Time format"},
    {"HourOutOfRange", "25", "25:0:0.0 is not a valid time specification"},
};

class BadDurationTest : public RentalEntryTest, public ::testing::WithParamInterface<BadDurationCase> {};

TEST_P(BadDurationTest, AnotherClientIsLoggedAndResetBeforeTheError) {
  const BadDurationCase& c = GetParam();
  Start();
  for (bool checked : {true, false}) {
    const int station = checked ? 4 : 6;
    Stage(station, {"X", "09:00:00", "10:30:00", "00:40:00", "00:50:00", "01:30:00", checked});
    SelectStation(station);
    gui::ErrorBoxSeen seen;
    gui::AnswerNextErrorBox(true, &seen);
    EnterRental("Y", c.duration);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, BoxText(c.message));
    EXPECT_EQ(Read(station), (RowState{"X", "10:15:30", "10:30:00", "00:00:00", "00:00:00", "00:00:00", checked}));
  }

  // A good duration afterwards completes the entry from this press's time,
  // with nothing more to log.
  SetTime(10, 20, 0);
  EnterRental("Y", "00:10:00");
  EXPECT_EQ(Read(6), (RowState{"Y", "10:20:00", "10:30:00", "00:10:00", "00:00:00", "00:10:00", true}));

  EXPECT_EQ(LogAtEnd(), std::string(kHeader) + "4,X,00:50:00\n6,X,00:50:00\n");
}

TEST_P(BadDurationTest, SameClientCanOnlyMoveTheStart) {
  const BadDurationCase& c = GetParam();
  Start();
  struct {
    int station;
    const char* consumed;
    const char* startAfter;
  } const rows[] = {{4, "00:50:00", "09:00:00"}, {6, "00:00:00", "10:15:30"}};
  for (const auto& r : rows) {
    Stage(r.station, {"X", "09:00:00", "10:30:00", "00:40:00", r.consumed, "01:30:00", false});
    SelectStation(r.station);
    gui::ErrorBoxSeen seen;
    gui::AnswerNextErrorBox(true, &seen);
    EnterRental("X", c.duration);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, BoxText(c.message));
    EXPECT_EQ(Read(r.station),
              (RowState{"X", r.startAfter, "10:30:00", "00:40:00", r.consumed, "01:30:00", false}));
  }
  EXPECT_EQ(LogAtEnd(), kHeader);
}

INSTANTIATE_TEST_SUITE_P(Durations, BadDurationTest, ::testing::ValuesIn(kBadDurations),
                         [](const ::testing::TestParamInfo<BadDurationCase>& info) { return info.param.name; });

TEST_F(RentalEntryTest, FailedLogWriteLeavesTheRowUnchanged) {
  // The day's log exists, so the start only opens it for appending, and every
  // write of its buffer meets a full device.
  std::filesystem::create_symlink("/dev/full", PathOf(LogName()));
  Start();
  SelectStation(4);
  gui::ErrorBoxSeen seen;
  gui::AnswerNextErrorBox(true, &seen);
  // Rentals of ever another client fill the 256-byte buffer until a press
  // has to write it out.
  RowState before;
  for (int press = 0; press < 20 && !seen.shown; ++press) {
    Row(4)->SetSubItem(kConsumed, "01:00:00");
    before = Read(4);
    EnterRental(press % 2 ? "AAAAAAAAAAAAA" : "BBBBBBBBBBBBB", "00:10:00");
  }
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.text, BoxText("Disk Full"));
  EXPECT_EQ(Read(4), before);
}

TEST_F(RentalEntryTest, PressWithNoRowSelectedChangesNothing) {
  Start();
  ASSERT_EQ(Form1->ListView1->Selected(), nullptr);
  RowState rows[12];
  for (int n = 0; n < 12; ++n) rows[n] = Read(n);
  {
    ErrorBoxWatch watch;
    EnterRental("X", "01:00:00");
    gui::PumpFor(100);
    EXPECT_FALSE(watch.Seen());
  }
  for (int n = 0; n < 12; ++n) EXPECT_EQ(Read(n), rows[n]) << "station " << n;
  EXPECT_EQ(LogAtEnd(), kHeader);
}

TEST_F(RentalEntryTest, ClickSetsTheModalResultAndKeepsTheWindow) {
  Start();
  Form1->ModalResult = 0;
  SelectStation(3);
  gui::ClearEntry(ClientField());
  gui::TypeText(ClientField(), "X");
  gtk_button_clicked(GTK_BUTTON(Form1->BitBtn1->Widget()));
  gui::Pump();
  EXPECT_EQ(Form1->ModalResult, 1);
  EXPECT_TRUE(Form1->Visible());
  EXPECT_EQ(Cell(3, kClient), "X");
  EXPECT_TRUE(Row(3)->Checked());
}

TEST_F(RentalEntryTest, PastedClientKeepsItsFirstLineOnly) {
  Start();
  SelectStation(2);
  gui::ClearEntry(ClientField());
  gui::SetClipboardText("Ana\n0,X,23:59:59");
  gui::PressKey(ClientField(), GDK_v, GDK_CONTROL_MASK);
  ASSERT_TRUE(gui::PumpUntil([] { return !Form1->Edit1->Text().empty(); }));
  EXPECT_EQ(Form1->Edit1->Text(), "Ana");
  gui::ClearEntry(DurationField());
  gui::TypeText(DurationField(), "00:10:00");
  gui::PressKey(DurationField(), GDK_Return);
  ASSERT_EQ(Cell(2, kClient), "Ana");

  Row(2)->SetSubItem(kConsumed, "00:05:00");
  EnterRental("Eva", "00:10:00");
  EXPECT_EQ(LogAtEnd(), std::string(kHeader) + "2,Ana,00:05:00\n");
}

// Text that reaches the field other than by pasting (an input method's
// commit inserts at the cursor) is cut at its first line break too.
TEST_F(RentalEntryTest, InsertedClientTextKeepsItsFirstLineOnly) {
  Start();
  for (const char* text : {"Ana\n0,X,23:59:59", "Ana\r\n0,X,23:59:59", "Ana\r0,X"}) {
    gui::ClearEntry(ClientField());
    g_signal_emit_by_name(ClientField(), "insert-at-cursor", text);
    EXPECT_EQ(Form1->Edit1->Text(), "Ana") << text;
  }
}

}  // namespace
