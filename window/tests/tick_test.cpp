// The one-second tick: the countdown of ticked rows, time-up with its notice,
// and each station's parallel-port line following its row's check box, seen
// through the cells, the check boxes, the notice window and the simulated
// port's registers and trace.

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "window/station_cells.h"
#include "window/tests/support/screen_pixels.h"
#include "window/tests/support/program_fixture.h"

// Reads the main window's private working row.
struct TForm1Probe {
  static TListItem* CurrentItem() { return Form1->CurrentItem; }
};

namespace {


using Trace = std::vector<std::string>;

Trace Repeat(int count, const std::string& line) { return Trace(static_cast<size_t>(count), line); }

Trace Join(std::initializer_list<Trace> parts) {
  Trace all;
  for (const Trace& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Trace Writes(const Trace& trace) {
  Trace writes;
  for (const std::string& line : trace) {
    if (line.rfind("out ", 0) == 0) writes.push_back(line);
  }
  return writes;
}

std::string Notice(int station) { return "Tiempo finalizado: TV " + std::to_string(station); }

class TickTest : public ProgramTest {
 protected:
  TPopupNotifier* Notifier() const { return Form1->PopupNotifier1; }

  // A rental through the widgets: select the row, type, press Enter.
  void Rent(int station, const std::string& client, const std::string& duration) {
    SelectStation(station);
    EnterRental(client, duration);
    ASSERT_TRUE(Row(station)->Checked());
  }

  // A running row set up directly in its cells.
  void SetRunning(int station, const std::string& ordered, const std::string& remaining) {
    Row(station)->SetSubItem(kOrdered, ordered);
    Row(station)->SetSubItem(kRemaining, remaining);
    Row(station)->SetChecked(true);
  }

  // One tick and the port traffic it caused.
  Trace TickTraffic() {
    port.ClearTrace();
    Tick();
    return port.Trace();
  }

  // Every check box as the screen shows it, after the whole list is drawn
  // again unless `asShown`: filled white, as a box that takes clicks is
  // drawn, on the selected row too; never in the grey of a disabled box.
  void ExpectEveryBoxDrawnActive(bool asShown = false) {
    if (!asShown) gui::Repaint(GTK_WIDGET(List()));
    for (int n = 0; n < Form1->ListView1->Count(); ++n) {
      const gui::DrawnRow drawn = gui::FindDrawnRow(List(), n);
      ASSERT_GT(drawn.box.width, 6) << "no check box drawn in row " << n;
      EXPECT_EQ(gui::ColourText(drawn.fill), gui::ColourText(0xFFFFFF))
          << "box of row " << n << (Row(n)->Selected() ? " (selected)" : "");
    }
  }
};

// ---- A three-second rental on station 4, tick by tick ---------------------

struct ExampleTick {
  const char* remaining;
  const char* consumed;
  bool ticked;
  bool noticeShown;
  uint8_t data;  // data register after the tick
  Trace traffic;
};

// Run with port access granted and refused: the table and the notice behave
// the same; a refused port sees no traffic at all.
class ThreeSecondRentalTest : public TickTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ThreeSecondRentalTest, StationFourCountsThreeSecondsDownAndGoesOff) {
  const bool refused = GetParam();
  if (refused) {
    port.RefuseGrant(true);
    port.SetData(0xA5);
    port.SetControl(0x24);
  }
  Start();
  Rent(4, "Ana", "00:00:03");
  ASSERT_EQ(Cell(4, kOrdered), "00:00:03");
  ASSERT_EQ(Cell(4, kRemaining), "00:00:03");
  ASSERT_EQ(Cell(4, kConsumed), "00:00:00");
  const std::string start = Cell(4, kStart);
  const std::string end = Cell(4, kEnd);

  const Trace idle = Join({Repeat(8, "in 0x378 = 0x00"), Repeat(4, "in 0x37a = 0x0b")});
  const Trace on = Join({Repeat(8, "in 0x378 = 0x10"), Repeat(4, "in 0x37a = 0x0b")});
  const ExampleTick ticks[] = {
      {"00:00:02", "00:00:00", true, false, 0x10,
       Join({Repeat(4, "in 0x378 = 0x00"),
             {"in 0x378 = 0x00", "in 0x37a = 0x0b", "out 0x37a 0x0b", "out 0x378 0x10"},
             Repeat(3, "in 0x378 = 0x10"), Repeat(4, "in 0x37a = 0x0b")})},
      {"00:00:01", "00:00:01", true, false, 0x10, on},
      {"00:00:00", "00:00:02", true, false, 0x10, on},
      {"00:00:00", "00:00:03", false, true, 0x00,
       Join({Repeat(4, "in 0x378 = 0x10"),
             {"in 0x378 = 0x10", "in 0x37a = 0x0b", "out 0x37a 0x0b", "out 0x378 0x00"},
             Repeat(3, "in 0x378 = 0x00"), Repeat(4, "in 0x37a = 0x0b")})},
      {"00:00:00", "00:00:03", false, true, 0x00, idle},
  };

  int number = 0;
  for (const ExampleTick& t : ticks) {
    SCOPED_TRACE("tick " + std::to_string(++number));
    if (!refused) port.ClearTrace();
    Tick();
    EXPECT_EQ(Cell(4, kRemaining), t.remaining);
    EXPECT_EQ(Cell(4, kConsumed), t.consumed);
    EXPECT_EQ(Row(4)->Checked(), t.ticked);
    EXPECT_EQ(Notifier()->Visible(), t.noticeShown);
    if (t.noticeShown) {
      EXPECT_EQ(Notifier()->Text(), Notice(4));
    }
    if (refused) {
      EXPECT_EQ(port.Trace(), Trace({"ioperm 0x378 3 1 = -1"}));
      EXPECT_EQ(port.Data(), 0xA5);
      EXPECT_EQ(port.Control(), 0x24);
    } else {
      EXPECT_EQ(port.Trace(), t.traffic);
      EXPECT_EQ(port.Data(), t.data);
      EXPECT_EQ(port.Control(), 0x0B);
    }
  }
  // The tick leaves the client, start and end cells alone.
  EXPECT_EQ(Cell(4, kClient), "Ana");
  EXPECT_EQ(Cell(4, kStart), start);
  EXPECT_EQ(Cell(4, kEnd), end);
}

INSTANTIATE_TEST_SUITE_P(Port, ThreeSecondRentalTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Refused") : std::string("Granted");
                         });

// ---- A row ticked with nothing left to run ----------------------------------

struct ZeroCase {
  const char* name;
  int station;
  const char* earlierRental;  // a rental run out before the box is ticked, or nullptr
  int earlierTicks;           // ticks that run it out
  bool byZeroRental;          // ticked by a rental of 00:00:00 instead of a click
  const char* consumedAfter;
};

void PrintTo(const ZeroCase& c, std::ostream* os) { *os << c.name; }

class ZeroRemainingTest : public TickTest, public ::testing::WithParamInterface<ZeroCase> {};

TEST_P(ZeroRemainingTest, NextTickUnticksWithNoticeAndTheLineNeverGoesOn) {
  const ZeroCase& c = GetParam();
  Start();
  if (c.earlierRental) {
    Rent(c.station, "Ana", c.earlierRental);
    for (int i = 0; i < c.earlierTicks; ++i) Tick();
    ASSERT_FALSE(Row(c.station)->Checked());
    Notifier()->Hide();
  }
  if (c.byZeroRental) {
    Rent(c.station, "Eva", "00:00:00");
  } else {
    gui::ClickCheckBox(List(), c.station);
  }
  ASSERT_TRUE(Row(c.station)->Checked());
  ASSERT_EQ(Cell(c.station, kRemaining), "00:00:00");

  const Trace traffic = TickTraffic();
  EXPECT_FALSE(Row(c.station)->Checked());
  EXPECT_TRUE(Notifier()->Visible());
  EXPECT_EQ(Notifier()->Text(), Notice(c.station));
  EXPECT_EQ(Cell(c.station, kRemaining), "00:00:00");
  EXPECT_EQ(Cell(c.station, kConsumed), c.consumedAfter);
  EXPECT_EQ(traffic, Join({Repeat(8, "in 0x378 = 0x00"), Repeat(4, "in 0x37a = 0x0b")}));
}

const ZeroCase kZeroCases[] = {
    {"IdleRowTickedByOperator", 6, nullptr, 0, false, "00:00:00"},
    {"RentalOfZeroDuration", 5, nullptr, 0, true, "00:00:00"},
    {"RunOutRentalTickedAgain", 3, "00:00:02", 3, false, "00:00:02"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ZeroRemainingTest, ::testing::ValuesIn(kZeroCases),
                         [](const ::testing::TestParamInfo<ZeroCase>& info) { return std::string(info.param.name); });

// ---- Two time-ups in one tick ----------------------------------------------

TEST_F(TickTest, TwoTimeUpsInOneTickSwitchBothOffAndShowTheLast) {
  Start();
  Rent(2, "Ana", "00:00:01");
  Rent(9, "Luis", "00:00:01");

  Tick();
  EXPECT_TRUE(Row(2)->Checked());
  EXPECT_TRUE(Row(9)->Checked());
  EXPECT_EQ(port.Data(), 0x04);
  EXPECT_EQ(port.Control(), 0x09);
  EXPECT_FALSE(Notifier()->Visible());

  const Trace traffic = TickTraffic();
  EXPECT_FALSE(Row(2)->Checked());
  EXPECT_FALSE(Row(9)->Checked());
  for (int station : {2, 9}) {
    EXPECT_EQ(Cell(station, kRemaining), "00:00:00");
    EXPECT_EQ(Cell(station, kConsumed), "00:00:01");
  }
  EXPECT_TRUE(Notifier()->Visible());
  EXPECT_EQ(Notifier()->Text(), Notice(9));
  EXPECT_EQ(traffic, Join({Repeat(2, "in 0x378 = 0x04"),
                           {"in 0x378 = 0x04", "in 0x37a = 0x09", "out 0x37a 0x09", "out 0x378 0x00"},
                           Repeat(5, "in 0x378 = 0x00"),
                           {"in 0x37a = 0x09", "in 0x37a = 0x09", "out 0x37a 0x0b"},
                           Repeat(2, "in 0x37a = 0x0b")}));
  EXPECT_EQ(port.Data(), 0x00);
  EXPECT_EQ(port.Control(), 0x0B);
}

// ---- Pause and resume by the check box ---------------------------------------

TEST_F(TickTest, OperatorPausesAndResumesByTheCheckBox) {
  Start();
  Rent(3, "Ana", "00:00:05");
  const std::string end = Cell(3, kEnd);
  Tick();
  Tick();
  ASSERT_EQ(Cell(3, kRemaining), "00:00:03");
  ASSERT_EQ(Cell(3, kConsumed), "00:00:01");
  ASSERT_EQ(port.Data(), 0x08);

  gui::ClickCheckBox(List(), 3);
  ASSERT_FALSE(Row(3)->Checked());
  EXPECT_EQ(port.Data(), 0x08) << "the line follows the box only at the next tick";
  EXPECT_EQ(Writes(TickTraffic()), Trace({"out 0x37a 0x0b", "out 0x378 0x00"}));
  EXPECT_EQ(port.Data(), 0x00);
  EXPECT_EQ(Cell(3, kRemaining), "00:00:03");
  EXPECT_EQ(Cell(3, kConsumed), "00:00:01");

  // Paused: further ticks change nothing and write nothing.
  EXPECT_EQ(Writes(TickTraffic()), Trace());
  EXPECT_EQ(Cell(3, kRemaining), "00:00:03");
  EXPECT_EQ(Cell(3, kConsumed), "00:00:01");

  gui::ClickCheckBox(List(), 3);
  ASSERT_TRUE(Row(3)->Checked());
  EXPECT_EQ(Writes(TickTraffic()), Trace({"out 0x37a 0x0b", "out 0x378 0x08"}));
  EXPECT_EQ(port.Data(), 0x08);
  EXPECT_EQ(Cell(3, kRemaining), "00:00:02");
  EXPECT_EQ(Cell(3, kConsumed), "00:00:02");
  EXPECT_EQ(Cell(3, kEnd), end) << "pauses do not move the end time";
  EXPECT_FALSE(Notifier()->Visible());
}

// ---- Where a click on a row lands ------------------------------------------

// A spot of a row, found from its "TV" cell as drawn, clicked once or
// double-clicked.
struct RowSpot {
  const char* name;
  bool onBox;
  double (*x)(const gui::DrawnRow&);
  double (*y)(const gui::DrawnRow&);
  bool twice = false;
};

double BoxLeft(const gui::DrawnRow& r) { return r.box.x; }
double BoxMiddleX(const gui::DrawnRow& r) { return r.box.x + r.box.width / 2; }
double BoxRight(const gui::DrawnRow& r) { return r.box.x + r.box.width - 1; }
double BoxTop(const gui::DrawnRow& r) { return r.box.y; }
double BoxMiddleY(const gui::DrawnRow& r) { return r.box.y + r.box.height / 2; }
double BoxBottom(const gui::DrawnRow& r) { return r.box.y + r.box.height - 1; }
double NumberMiddleX(const gui::DrawnRow& r) { return r.caption.x + r.caption.width / 2.0; }
double NumberMiddleY(const gui::DrawnRow& r) { return r.caption.y + r.caption.height / 2.0; }
// The client cell, 99 pixels wide, follows the "TV" cell.
double ClientCellX(const gui::DrawnRow& r) { return r.cell.x + r.cell.width + 40.0; }

const RowSpot kRowSpots[] = {
    {"BoxMiddle", true, BoxMiddleX, BoxMiddleY},
    {"BoxTopLeftCorner", true, BoxLeft, BoxTop},
    {"BoxBottomRightCorner", true, BoxRight, BoxBottom},
    {"JustLeftOfTheBox", false, [](const gui::DrawnRow& r) { return r.box.x - 2.0; }, BoxMiddleY},
    {"JustBelowTheBox", false, BoxMiddleX, [](const gui::DrawnRow& r) { return r.box.y + r.box.height + 1.0; }},
    {"BetweenBoxAndNumber", false, [](const gui::DrawnRow& r) { return r.box.x + r.box.width + 1.0; }, BoxMiddleY},
    {"OnTheNumber", false, NumberMiddleX, NumberMiddleY},
    {"BlankRightOfTheNumber", false, [](const gui::DrawnRow& r) { return r.cell.x + r.cell.width - 3.0; },
     BoxMiddleY},
    {"OnTheClientCell", false, ClientCellX, BoxMiddleY},
    {"DoubleClickOnTheNumber", false, NumberMiddleX, NumberMiddleY, true},
    {"DoubleClickOnTheClientCell", false, ClientCellX, BoxMiddleY, true},
};

void PrintTo(const RowSpot& s, std::ostream* os) { *os << s.name; }

class RowClickTest : public TickTest, public ::testing::WithParamInterface<std::tuple<RowSpot, bool>> {
 protected:
  const RowSpot& Spot() const { return std::get<0>(GetParam()); }
  bool Running() const { return std::get<1>(GetParam()); }

  void ClickSpot(int station) {
    const gui::DrawnRow drawn = gui::FindDrawnRow(List(), station);
    ASSERT_GT(drawn.box.width, 6) << "no check box drawn in row " << station;
    ASSERT_GT(drawn.caption.width, 0) << "no number drawn in row " << station;
    ASSERT_LT(drawn.box.x + drawn.box.width, drawn.caption.x);
    gui::ClickList(List(), Spot().x(drawn), Spot().y(drawn), Spot().twice ? 2 : 1);
  }
};

// Only a click inside the box ticks or unticks it; a click anywhere else in
// the row selects the row and nothing more, so the next tick treats the
// station as before. No click changes how the boxes are drawn.
TEST_P(RowClickTest, OnlyAClickInsideTheBoxTogglesItAnyClickSelectsTheRow) {
  Start();
  const int station = Running() ? 3 : 7;
  if (Running()) {
    Rent(station, "Ana", "00:00:05");
    Tick();
    Tick();
    ASSERT_EQ(Cell(station, kRemaining), "00:00:03");
    ASSERT_EQ(port.Data(), 0x08);
  }
  SelectStation(0);

  ASSERT_NO_FATAL_FAILURE(ClickSpot(station));
  EXPECT_TRUE(Row(station)->Selected());
  EXPECT_EQ(Form1->Edit1->Text(), Running() ? "Ana" : "Cliente");
  EXPECT_EQ(Row(station)->Checked(), Running() != Spot().onBox);
  ExpectEveryBoxDrawnActive();

  const Trace traffic = TickTraffic();
  if (Running() && Spot().onBox) {  // paused: the line goes off, the time stops
    EXPECT_EQ(Writes(traffic), Trace({"out 0x37a 0x0b", "out 0x378 0x00"}));
    EXPECT_EQ(Cell(station, kRemaining), "00:00:03");
  } else if (Running()) {  // runs on
    EXPECT_EQ(Writes(traffic), Trace());
    EXPECT_EQ(Cell(station, kRemaining), "00:00:02");
    EXPECT_EQ(port.Data(), 0x08);
  } else if (Spot().onBox) {  // ticked with nothing left: time-up at once
    EXPECT_EQ(Writes(traffic), Trace());
    EXPECT_FALSE(Row(station)->Checked());
    EXPECT_TRUE(Notifier()->Visible());
    EXPECT_EQ(Notifier()->Text(), Notice(station));
  } else {  // stays idle, no false time-up
    EXPECT_EQ(Writes(traffic), Trace());
    EXPECT_FALSE(Row(station)->Checked());
    EXPECT_FALSE(Notifier()->Visible());
  }
  EXPECT_EQ(Writes(TickTraffic()), Trace());
}

INSTANTIATE_TEST_SUITE_P(Spots, RowClickTest, ::testing::Combine(::testing::ValuesIn(kRowSpots), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<RowSpot, bool>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "OfARunningRow" : "OfAnIdleRow");
                         });

// ---- How the boxes look with every station running ------------------------------

// A click off every box, where an operator makes one.
struct OffBoxClick {
  const char* name;
  void (*click)(GtkTreeView* view);
};

void PrintTo(const OffBoxClick& c, std::ostream* os) { *os << c.name; }

const OffBoxClick kOffBoxClicks[] = {
    {"OnANumber",
     [](GtkTreeView* view) {
       const gui::DrawnRow drawn = gui::FindDrawnRow(view, 5);
       gui::ClickList(view, NumberMiddleX(drawn), NumberMiddleY(drawn));
     }},
    {"OnAClientCell", [](GtkTreeView* view) { gui::ClickRow(view, 5, 1); }},
    {"OnTheScrollBar",
     [](GtkTreeView* view) {
       GtkWidget* frame = gtk_widget_get_parent(GTK_WIDGET(view));
       GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(frame));
       ASSERT_TRUE(gtk_widget_get_visible(bar)) << "the list shows no scroll bar";
       gui::ClickWidget(bar);
     }},
};

class RunningBoxesTest : public TickTest, public ::testing::WithParamInterface<OffBoxClick> {};

// The ticks repaint only their two changed cells of a row, so the boxes keep
// the look they were last drawn with: after a click off them, all twelve
// show their tick on white as they did before, both as the ticks left them
// and drawn afresh, and every line stays on.
TEST_P(RunningBoxesTest, TwelveRunningBoxesLookTheSameAfterAClickOffThem) {
  Start();
  for (int n = 0; n < 12; ++n) SetRunning(n, "01:00:00", "01:00:00");
  Tick();
  ASSERT_EQ(port.Data(), 0xFF);
  ASSERT_NO_FATAL_FAILURE(GetParam().click(List()));
  Tick();
  Tick();
  ExpectEveryBoxDrawnActive(true);
  ExpectEveryBoxDrawnActive();
  for (int n = 0; n < 12; ++n) EXPECT_TRUE(Row(n)->Checked()) << "station " << n;
  EXPECT_EQ(Writes(TickTraffic()), Trace());
  EXPECT_EQ(port.Data(), 0xFF);
  EXPECT_EQ(port.Control(), 0x04);
}

INSTANTIATE_TEST_SUITE_P(Clicks, RunningBoxesTest, ::testing::ValuesIn(kOffBoxClicks),
                         [](const ::testing::TestParamInfo<OffBoxClick>& info) { return std::string(info.param.name); });

// ---- Space on the focused row ----------------------------------------------------------

struct SpaceCase {
  const char* name;
  int column;  // where the row was clicked
  bool running;
};

void PrintTo(const SpaceCase& c, std::ostream* os) { *os << c.name; }

class SpaceKeyTest : public TickTest, public ::testing::WithParamInterface<SpaceCase> {};

// Space ticks or unticks the focused row's box once a press, whichever cell
// of the row was clicked, and the row stays selected; the next tick follows
// the box.
TEST_P(SpaceKeyTest, SpaceTogglesTheBoxOfARowClickedInAnyCell) {
  const SpaceCase& c = GetParam();
  Start();
  const int station = 3;
  if (c.running) {
    Rent(station, "Ana", "00:00:05");
    Tick();
    ASSERT_EQ(port.Data(), 0x08);
  }
  SelectStation(0);
  gui::ClickRow(List(), station, c.column);
  ASSERT_TRUE(Row(station)->Selected());
  ASSERT_EQ(Row(station)->Checked(), c.running);

  for (int press = 1; press <= 3; ++press) {
    gui::PressKey(GTK_WIDGET(List()), GDK_space);
    EXPECT_EQ(Row(station)->Checked(), c.running != (press % 2 == 1)) << "after Space " << press;
    EXPECT_TRUE(Row(station)->Selected()) << "after Space " << press;
  }
  EXPECT_EQ(Form1->Edit1->Text(), c.running ? "Ana" : "Cliente");

  const Trace traffic = TickTraffic();
  if (c.running) {  // paused: the line goes off
    EXPECT_EQ(Writes(traffic), Trace({"out 0x37a 0x0b", "out 0x378 0x00"}));
    EXPECT_EQ(Cell(station, kRemaining), "00:00:04");
  } else {  // ticked with nothing left: time-up at once, the line never on
    EXPECT_EQ(Writes(traffic), Trace());
    EXPECT_FALSE(Row(station)->Checked());
    EXPECT_EQ(Notifier()->Text(), Notice(station));
  }
}

const SpaceCase kSpaceCases[] = {
    {"IdleRowClickedOnItsClient", 1, false},
    {"RunningRowClickedOnItsClient", 1, true},
    {"IdleRowClickedOnItsRemainingTime", 4, false},
    {"RunningRowClickedOnItsRemainingTime", 4, true},
    {"RunningRowClickedOnItsNumber", 0, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, SpaceKeyTest, ::testing::ValuesIn(kSpaceCases),
                         [](const ::testing::TestParamInfo<SpaceCase>& info) { return std::string(info.param.name); });

// ---- The station-to-line table -------------------------------------------------

struct LinesCase {
  const char* name;
  std::vector<int> running;
  uint8_t data;
  uint8_t control;
};

void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class StationLinesTest : public TickTest, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(StationLinesTest, RunningStationsSetTheirLinesAndGoBackOff) {
  const LinesCase& c = GetParam();
  Start();
  for (int station : c.running) SetRunning(station, "00:10:00", "00:10:00");
  Tick();
  EXPECT_EQ(port.Data(), c.data);
  EXPECT_EQ(port.Control(), c.control);

  for (int station : c.running) Row(station)->SetChecked(false);
  Tick();
  EXPECT_EQ(port.Data(), 0x00);
  EXPECT_EQ(port.Control(), 0x0B);
}

const LinesCase kLinesCases[] = {
    {"Station0", {0}, 0x01, 0x0B},
    {"Station1", {1}, 0x02, 0x0B},
    {"Station2", {2}, 0x04, 0x0B},
    {"Station3", {3}, 0x08, 0x0B},
    {"Station4", {4}, 0x10, 0x0B},
    {"Station5", {5}, 0x20, 0x0B},
    {"Station6", {6}, 0x40, 0x0B},
    {"Station7", {7}, 0x80, 0x0B},
    {"Station8", {8}, 0x00, 0x0A},
    {"Station9", {9}, 0x00, 0x09},
    {"Station10", {10}, 0x00, 0x0F},
    {"Station11", {11}, 0x00, 0x03},
    {"AllTwelve", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0xFF, 0x04},
};

INSTANTIATE_TEST_SUITE_P(Cases, StationLinesTest, ::testing::ValuesIn(kLinesCases),
                         [](const ::testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

// ---- Idle tick, wrapped times, the working row -----------------------------------

TEST_F(TickTest, FirstTickWithNothingRunningReadsTwelveTimesAndWritesNothing) {
  Start();
  EXPECT_EQ(TickTraffic(), Join({Repeat(8, "in 0x378 = 0x00"), Repeat(4, "in 0x37a = 0x0b")}));
  for (int n = 0; n < 12; ++n) {
    EXPECT_EQ(Cell(n, kRemaining), "00:00:00");
    EXPECT_EQ(Cell(n, kConsumed), "00:00:00");
  }
  EXPECT_FALSE(Notifier()->Visible());
}

TEST_F(TickTest, RemainingAboveOrderedShowsTheMagnitudeOfTheDifference) {
  Start();
  SetRunning(7, "00:30:00", "01:20:00");
  Tick();
  EXPECT_EQ(Cell(7, kRemaining), "01:19:59");
  EXPECT_EQ(Cell(7, kConsumed), "00:49:59");
  EXPECT_TRUE(Row(7)->Checked());
  EXPECT_EQ(port.Data(), 0x80);
}

TEST_F(TickTest, TickLeavesTheWorkingRowOnTheLastStation) {
  Start();
  Rent(4, "Ana", "00:01:00");
  ASSERT_EQ(TForm1Probe::CurrentItem(), Row(4));
  Tick();
  EXPECT_EQ(TForm1Probe::CurrentItem(), Row(11));
}

// ---- What a tick shows ----------------------------------------------------------------

// The countdown shows on screen at each tick, while the rows keep the height
// the toolkit gives them (25 pixels under 27-pixel headings, where the
// operator and the end-to-end runs aim their clicks).
TEST_F(TickTest, CountdownShowsAtEveryTickInRowsOfUnchangedHeight) {
  Start();
  SetRunning(3, "01:00:00", "00:59:00");
  const std::vector<guchar> remaining = gui::CellPixels(List(), 3, 1 + kRemaining);
  const std::vector<guchar> consumed = gui::CellPixels(List(), 3, 1 + kConsumed);
  const std::vector<guchar> client = gui::CellPixels(List(), 3, 1 + kClient);
  ASSERT_FALSE(remaining.empty());
  Tick();
  ASSERT_EQ(Cell(3, kRemaining), "00:58:59");
  ASSERT_EQ(Cell(3, kConsumed), "00:01:00");
  EXPECT_NE(gui::CellPixels(List(), 3, 1 + kRemaining), remaining);
  EXPECT_NE(gui::CellPixels(List(), 3, 1 + kConsumed), consumed);
  EXPECT_EQ(gui::CellPixels(List(), 3, 1 + kClient), client);

  int headingX = 0, headingHeight = 0;
  gtk_tree_view_convert_bin_window_to_widget_coords(List(), 0, 0, &headingX, &headingHeight);
  EXPECT_EQ(headingHeight, 27);
  for (int n = 0; n < 12; ++n) {
    GtkTreePath* path = gtk_tree_path_new_from_indices(n, -1);
    GdkRectangle area;
    gtk_tree_view_get_background_area(List(), path, nullptr, &area);
    gtk_tree_path_free(path);
    EXPECT_EQ(area.y, 25 * n) << "station " << n;
    EXPECT_EQ(area.height, 25) << "station " << n;
  }
}

// ---- The notice window ------------------------------------------------------------

// The toplevel window that the X server finds at a point of the screen.
GdkWindow* ToplevelAt(int x, int y) {
  gdk_display_warp_pointer(gdk_display_get_default(), gdk_screen_get_default(), x, y);
  gdk_display_sync(gdk_display_get_default());
  gint wx = 0;
  gint wy = 0;
  GdkWindow* w = gdk_window_at_pointer(&wx, &wy);
  return w ? gdk_window_get_toplevel(w) : nullptr;
}

int NoticeWindowCount() {
  int count = 0;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    if (g_strcmp0(gtk_widget_get_name(GTK_WIDGET(w->data)), "PopupNotifier1") == 0) ++count;
  }
  g_list_free(windows);
  return count;
}

class NoticeTest : public TickTest {
 protected:
  // The next tick runs station's time out: its box is ticked with nothing left.
  void TimeUp(int station) {
    gui::ClickCheckBox(List(), station);
    Tick();
    gui::Pump();
    ASSERT_EQ(Notifier()->Text(), Notice(station));
  }
  GdkWindow* NoticeGdkWindow() const { return Notifier()->Window()->window; }
  void NoticeOrigin(int* x, int* y) const { gdk_window_get_origin(NoticeGdkWindow(), x, y); }
};

TEST_F(NoticeTest, IsABorderlessBoxWithTitleAndText) {
  Start();
  EXPECT_FALSE(Notifier()->Visible());
  TimeUp(1);
  ASSERT_TRUE(Notifier()->Visible());
  GtkWindow* window = GTK_WINDOW(Notifier()->Window());
  EXPECT_EQ(gtk_window_get_window_type(window), GTK_WINDOW_POPUP) << "no frame or title bar";
  gint width = 0;
  gint height = 0;
  gdk_drawable_get_size(NoticeGdkWindow(), &width, &height);
  EXPECT_EQ(width, 325);
  EXPECT_EQ(height, 110);
  EXPECT_EQ(Notifier()->Title(), "AVISO :: Kalvero");
  EXPECT_EQ(Notifier()->Text(), "Tiempo finalizado: TV 1");
  EXPECT_EQ(NoticeWindowCount(), 1);
}

// The notice's icon, the stored 1 x 1 picture, as the screen shows it.
TEST_F(NoticeTest, ShowsTheStoredIconAtItsTopLeft) {
  Start();
  TimeUp(1);
  ASSERT_TRUE(Notifier()->Visible());
  GtkWidget* window = Notifier()->Window();
  ASSERT_TRUE(gui::PumpUntil([window] { return gtk_widget_get_mapped(window); }));
  std::vector<GtkWidget*> images;
  std::function<void(GtkWidget*)> collect = [&](GtkWidget* w) {
    if (GTK_IS_IMAGE(w)) images.push_back(w);
    if (GTK_IS_CONTAINER(w)) gtk_container_foreach(GTK_CONTAINER(w), [](GtkWidget* c, gpointer f) {
        (*static_cast<std::function<void(GtkWidget*)>*>(f))(c);
      }, &collect);
  };
  collect(window);
  ASSERT_EQ(images.size(), 1u);
  GtkWidget* icon = images[0];
  ASSERT_EQ(gtk_image_get_storage_type(GTK_IMAGE(icon)), GTK_IMAGE_PIXBUF) << "the picture was not decoded";
  EXPECT_EQ(icon->allocation.width, 1);
  EXPECT_EQ(icon->allocation.height, 1);

  gint dx = 0;
  gint dy = 0;
  ASSERT_TRUE(gtk_widget_translate_coordinates(icon, window, 0, 0, &dx, &dy));
  GdkPixbuf* shot = gui::Shot(NoticeGdkWindow(), GdkRectangle{dx, dy, 1, 1});
  ASSERT_NE(shot, nullptr);
  const guchar* p = gdk_pixbuf_get_pixels(shot);
  EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{169, 157, 188}));
  g_object_unref(shot);
}

TEST_F(NoticeTest, LaterTimeUpReplacesTheTextAndRaisesTheOneWindow) {
  Start();
  TimeUp(1);
  int x = 0;
  int y = 0;
  NoticeOrigin(&x, &y);
  const int px = x + 160;
  const int py = y + 60;
  ASSERT_EQ(ToplevelAt(px, py), NoticeGdkWindow());

  // Another window comes over the notice.
  GtkWidget* cover = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_window_move(GTK_WINDOW(cover), x, y);
  gtk_widget_set_size_request(cover, 400, 200);
  gtk_widget_show(cover);
  gui::Pump();
  ASSERT_EQ(ToplevelAt(px, py), cover->window);

  TimeUp(5);
  EXPECT_TRUE(Notifier()->Visible());
  EXPECT_EQ(Notifier()->Text(), Notice(5));
  EXPECT_EQ(ToplevelAt(px, py), NoticeGdkWindow()) << "the notice is brought to the front";
  EXPECT_EQ(NoticeWindowCount(), 1);
  gtk_widget_destroy(cover);
}

TEST_F(NoticeTest, StaysUntilClickedAndComesBackAtTheNextTimeUp) {
  Start();
  TimeUp(6);
  // The operator goes on working while it is shown; neither time nor
  // further ticks hide it.
  Rent(0, "Ana", "00:10:00");
  gui::PumpFor(1500);
  Tick();
  Tick();
  gui::Pump();
  EXPECT_TRUE(Notifier()->Visible());
  EXPECT_EQ(Cell(0, kRemaining), "00:09:58") << "the notice blocks no tick";

  int x = 0;
  int y = 0;
  NoticeOrigin(&x, &y);
  gui::ClickScreenAt(x + 100, y + 50);
  EXPECT_FALSE(Notifier()->Visible());

  TimeUp(2);
  EXPECT_TRUE(Notifier()->Visible());
  EXPECT_EQ(NoticeWindowCount(), 1);
}

// ---- Ticks from the real timer ------------------------------------------------------

TEST_F(TickTest, TimerDeliversTicksFromTheEventLoop) {
  Start(true);
  EXPECT_EQ(Form1->Timer1->Interval(), 1000);
  EXPECT_TRUE(Form1->Timer1->Enabled());
  Rent(1, "Ana", "00:00:05");
  ASSERT_TRUE(gui::PumpUntil([this] { return Cell(1, kRemaining) != "00:00:05"; }, 5000));
  EXPECT_EQ(Cell(1, kRemaining), "00:00:04");
  EXPECT_EQ(Cell(1, kConsumed), "00:00:00");
  EXPECT_TRUE(Row(1)->Checked());
  EXPECT_EQ(port.Data(), 0x02);
  EXPECT_EQ(TForm1Probe::CurrentItem(), Row(11));
}

}  // namespace
