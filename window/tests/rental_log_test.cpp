// The day's rental log as the program keeps it: made with its header at
// start, appended to by the rental entry and the close of the main window,
// written to disk once per 256 bytes of lines and once more at the end.
#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "components/application.h"
#include "window/station_cells.h"
#include "window/tests/support/program_fixture.h"

namespace {


const std::string kHeader = "TV,Cliente,Consumido\n";

std::string BoxText(const std::string& message) {
  return message + ".\r\rPress Ok to ignore and risk data corruption.\rPress Cancel to kill the program.";
}

class RentalLogTest : public ProgramTest {
 protected:
  void Stage(int station, const std::string& client, const std::string& consumed) {
    Row(station)->SetSubItem(kClient, client);
    Row(station)->SetSubItem(kConsumed, consumed);
  }

  // "Salir" in the "Archivo" menu, as the operator chooses it.
  void CloseByMenu() {
    gtk_menu_item_activate(GTK_MENU_ITEM(Form1->MenuItem2->Widget()));
    gui::Pump();
  }

  // The window manager's close request (the title bar's close button).
  void CloseByWindowManager() {
    gui::SendCloseRequest(Form1->Widget());
    gui::Pump();
  }

  // A second run of the program in the same directory.
  void Restart() {
    End();
    Application->ResetForTesting();
    Start();
  }

  std::vector<std::string> LogFilesInDir() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Dir())) {
      const std::string name = entry.path().filename().string();
      if (name.size() > 8 && name.compare(name.size() - 8, 8, "_est.csv") == 0) names.push_back(name);
    }
    return names;
  }
};

TEST_F(RentalLogTest, NewFileHoldsTheHeaderRightAfterStart) {
  const mode_t saved = umask(027);
  Start();
  umask(saved);
  EXPECT_EQ(ReadFile("5-3-09_est.csv"), kHeader);
  struct stat info {};
  ASSERT_EQ(stat(PathOf("5-3-09_est.csv").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

struct DateCase {
  const char* name;
  int year, month, day;
  const char* file;
};

void PrintTo(const DateCase& c, std::ostream* os) { *os << c.file; }

const DateCase kDateCases[] = {
    {"FifthOfMarch2009", 2009, 3, 5, "5-3-09_est.csv"},
    {"ChristmasDay2010", 2010, 12, 25, "25-12-10_est.csv"},
    {"NewYearsDay2000", 2000, 1, 1, "1-1-00_est.csv"},
};

class RentalLogNameTest : public RentalLogTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(RentalLogNameTest, FileIsNamedAfterTheDateAtStart) {
  const DateCase& c = GetParam();
  SetClock(c.year, c.month, c.day, 10, 15, 30);
  Start();
  EXPECT_EQ(LogFilesInDir(), std::vector<std::string>{c.file});
  EXPECT_EQ(ReadFile(c.file), kHeader);
}

INSTANTIATE_TEST_SUITE_P(Dates, RentalLogNameTest, ::testing::ValuesIn(kDateCases),
                         [](const ::testing::TestParamInfo<DateCase>& info) { return info.param.name; });

struct ExistingCase {
  const char* name;
  const char* before;
  const char* between;  // what goes between the file's last byte and the new line
};

void PrintTo(const ExistingCase& c, std::ostream* os) { *os << c.name; }

const ExistingCase kExistingCases[] = {
    {"Empty", "", ""},
    {"WithoutHeader", "1,Luis,00:10:00\n", ""},
    // The broken line stays as it is; the new one goes below it.
    {"NotEndingInLineEnd", "TV,Cliente,Consumido\n1,Luis,00:1", "\n"},
};

class RentalLogExistingTest : public RentalLogTest, public ::testing::WithParamInterface<ExistingCase> {};

TEST_P(RentalLogExistingTest, LinesGoAfterTheLastByteWithoutHeader) {
  const std::string before = GetParam().before;
  WriteFile("5-3-09_est.csv", before);
  Start();
  EXPECT_EQ(ReadFile("5-3-09_est.csv"), before);
  Stage(2, "Ana", "00:20:00");
  CloseByMenu();
  EXPECT_EQ(End(), 0);
  EXPECT_EQ(ReadFile("5-3-09_est.csv"), before + GetParam().between + "2,Ana,00:20:00\n");
}

INSTANTIATE_TEST_SUITE_P(Files, RentalLogExistingTest, ::testing::ValuesIn(kExistingCases),
                         [](const ::testing::TestParamInfo<ExistingCase>& info) { return info.param.name; });

TEST_F(RentalLogTest, TwoRunsOnOneDateShareTheFileAndItsHeader) {
  Start();
  Stage(1, "Ana", "00:20:00");
  CloseByMenu();
  SetTime(18, 0, 0);
  Restart();
  Stage(1, "Eva", "00:05:00");
  CloseByMenu();
  EXPECT_EQ(End(), 0);
  EXPECT_EQ(ReadFile("5-3-09_est.csv"), kHeader + "1,Ana,00:20:00\n1,Eva,00:05:00\n");
}

TEST_F(RentalLogTest, RunPastMidnightWritesIntoTheStartDatesFile) {
  SetClock(2009, 12, 31, 23, 59, 58);
  Start();
  SelectStation(3);
  EnterRental("Ana", "00:10:00");
  SetClock(2010, 1, 1, 0, 0, 1);
  for (int i = 0; i < 3; ++i) Tick();
  ASSERT_EQ(Cell(3, kConsumed), "00:00:02");
  CloseByMenu();
  EXPECT_EQ(End(), 0);
  EXPECT_EQ(LogFilesInDir(), std::vector<std::string>{"31-12-09_est.csv"});
  EXPECT_EQ(ReadFile("31-12-09_est.csv"), kHeader + "3,Ana,00:00:02\n");
}

TEST_F(RentalLogTest, CloseLogsStationsWithConsumedTimeInStationOrder) {
  Start();
  Stage(9, "Marta", "01:00:00");
  Stage(2, "Luis", "00:30:00");
  Stage(3, "Ana, Eva", "00:12:30");
  // Ordered but nothing consumed yet: nothing to log.
  Stage(5, "Pepe", "00:00:00");
  Row(5)->SetSubItem(kOrdered, "01:00:00");
  Row(5)->SetSubItem(kRemaining, "01:00:00");
  Row(5)->SetChecked(true);
  // Consumed time under the initial client text.
  Row(11)->SetSubItem(kConsumed, "00:00:01");
  CloseByMenu();
  EXPECT_TRUE(Application->Terminated());
  // The close leaves the rows as they were.
  EXPECT_TRUE(Row(5)->Checked());
  EXPECT_EQ(Cell(9, kConsumed), "01:00:00");
  EXPECT_EQ(End(), 0);
  EXPECT_EQ(ReadFile("5-3-09_est.csv"),
            kHeader + "2,Luis,00:30:00\n3,Ana, Eva,00:12:30\n9,Marta,01:00:00\n11,Cliente,00:00:01\n");
}

TEST_F(RentalLogTest, CloseLogsRentalsThatRanForMoreThanOneTick) {
  Start();
  SelectStation(4);
  EnterRental("Ana", "01:00:00");
  Tick();
  SelectStation(6);
  EnterRental("Eva", "00:30:00");
  Tick();
  // Station 4 has run two ticks, station 6 one.
  ASSERT_EQ(Cell(4, kConsumed), "00:00:01");
  ASSERT_EQ(Cell(6, kConsumed), "00:00:00");
  CloseByWindowManager();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(End(), 0);
  EXPECT_EQ(ReadFile("5-3-09_est.csv"), kHeader + "4,Ana,00:00:01\n");
}

// Lines put one at a time by the rental entry (another client entered on a
// station logs its rental), each line 12 bytes plus its client's length.
struct BoundaryCase {
  const char* name;
  std::vector<int> lineLengths;    // with the line end
  std::vector<size_t> onDiskAfter;  // bytes of lines on disk after each line
};

void PrintTo(const BoundaryCase& c, std::ostream* os) { *os << c.name; }

const BoundaryCase kBoundaryCases[] = {
    {"BoundaryInsideALine", {100, 100, 100}, {0, 0, 256}},
    {"LinesFillTheBufferExactly", {128, 128, 20}, {0, 0, 256}},
    {"LineEndIsTheFirstByteOver", {100, 157, 20}, {0, 256, 256}},
    {"SecondBoundary", {200, 200, 200}, {0, 256, 512}},
};

class RentalLogBufferTest : public RentalLogTest, public ::testing::WithParamInterface<BoundaryCase> {};

TEST_P(RentalLogBufferTest, DiskIsWrittenOncePer256BytesAndAtTheEnd) {
  const BoundaryCase& c = GetParam();
  Start();
  std::string lines;
  for (size_t i = 0; i < c.lineLengths.size(); ++i) {
    const int station = static_cast<int>(i);
    const std::string client(static_cast<size_t>(c.lineLengths[i] - 12), static_cast<char>('a' + i));
    Stage(station, client, "00:01:00");
    SelectStation(station);
    EnterRental("Z", "00:10:00");
    ASSERT_EQ(Cell(station, kClient), "Z");
    lines += std::to_string(station) + "," + client + ",00:01:00\n";
    EXPECT_EQ(ReadFile("5-3-09_est.csv"), kHeader + lines.substr(0, c.onDiskAfter[i])) << "after line " << i;
  }
  ASSERT_EQ(lines.size(), static_cast<size_t>(std::accumulate(c.lineLengths.begin(), c.lineLengths.end(), 0)));
  EXPECT_EQ(End(), 0);
  EXPECT_EQ(ReadFile("5-3-09_est.csv"), kHeader + lines);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, RentalLogBufferTest, ::testing::ValuesIn(kBoundaryCases),
                         [](const ::testing::TestParamInfo<BoundaryCase>& info) { return info.param.name; });

// The log is a link to a device that is always full: every write of the
// buffer fails.
class RentalLogDiskFullTest : public RentalLogTest {
 protected:
  void SetUp() override {
    RentalLogTest::SetUp();
    std::filesystem::create_symlink("/dev/full", PathOf("5-3-09_est.csv"));
  }

  // More than a buffer's worth of lines for the close to log.
  void StageEveryStation() {
    for (int n = 0; n < 12; ++n) Stage(n, std::string(30, static_cast<char>('a' + n)), "00:05:00");
  }
};

TEST_F(RentalLogDiskFullTest, FailedCloseShowsTheBoxAndTheProgramRunsOn) {
  Start(true);
  StageEveryStation();
  Stage(0, "Ana", "00:05:00");
  Row(0)->SetSubItem(kOrdered, "01:00:00");
  Row(0)->SetSubItem(kRemaining, "00:55:00");
  Row(0)->SetChecked(true);

  gui::ErrorBoxSeen first;
  gui::AnswerNextErrorBox(true, &first);
  CloseByMenu();
  EXPECT_TRUE(first.shown);
  EXPECT_EQ(first.text, BoxText("Disk Full"));
  EXPECT_TRUE(Form1->Visible());
  EXPECT_FALSE(Application->Terminated());
  // The timer still counts station 0 down.
  EXPECT_TRUE(gui::PumpUntil([this] { return Cell(0, kRemaining) != "00:55:00"; }, 10000));

  // Asking again runs the close handler again, and fails again.
  gui::ErrorBoxSeen second;
  gui::AnswerNextErrorBox(true, &second);
  CloseByWindowManager();
  EXPECT_TRUE(second.shown);
  EXPECT_EQ(second.text, BoxText("Disk Full"));
  EXPECT_TRUE(Form1->Visible());
  EXPECT_FALSE(Application->Terminated());

  // The log stays open: a line logged by the rental entry waits in the
  // buffer, and writing it out at the end fails too.
  Stage(5, "Eva", "00:05:00");
  SelectStation(5);
  EnterRental("Luis", "00:10:00");
  ASSERT_EQ(Cell(5, kClient), "Luis");
  testing::internal::CaptureStdout();
  const int status = End();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 217);
  EXPECT_NE(out.find("Disk Full"), std::string::npos) << out;
}

}  // namespace
