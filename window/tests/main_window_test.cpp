#include <gtest/gtest.h>

#include "window/tests/support/program_fixture.h"

using MainWindowTest = ProgramTest;

TEST_F(MainWindowTest, StartFillsTwelveIdleStations) {
  Start();
  ASSERT_EQ(Form1->ListView1->Count(), 12);
  for (int n = 0; n < 12; ++n) {
    EXPECT_EQ(Row(n)->Caption(), std::to_string(n));
    EXPECT_EQ(Cell(n, 0), "Cliente");
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(Cell(n, c), "00:00:00");
    EXPECT_FALSE(Row(n)->Checked());
  }
  EXPECT_EQ(Form1->ListView1->Selected(), nullptr);
  EXPECT_EQ(Form1->StatusBar1->SimpleText(), "Ready");
}

TEST_F(MainWindowTest, SmokeRentalThroughWidgets) {
  Start();
  SelectStation(4);
  ASSERT_EQ(Form1->ListView1->Selected(), Row(4));
  EXPECT_EQ(Form1->Edit1->Text(), "Cliente");
  EnterRental("X", "01:30:00");
  EXPECT_EQ(Form1->Edit2->Text(), "01:30:00");
  EXPECT_EQ(Cell(4, 0), "X");
  EXPECT_EQ(Cell(4, 1), "10:15:30");
  EXPECT_EQ(Cell(4, 2), "11:45:30");
  EXPECT_TRUE(Row(4)->Checked());
  gui::ClickCheckBox(List(), 4);
  EXPECT_FALSE(Row(4)->Checked());
  Tick();
}
