#pragma once
// Runs the program in this process, as its main block does, in a temporary
// program directory with a simulated parallel port and a clock of the test's
// own. Start() runs the start steps and creates the windows; the fixture ends
// the program in its orderly way when the test is done.

#include <gtest/gtest.h>

#include <string>

#include "port/simulated_port.h"
#include "runtime/clock.h"
#include "window/Unit1.h"
#include "window/Unit2.h"
#include "window/tests/support/operator.h"

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The start steps and both windows; the main window is shown, its timer
  // stopped unless keepTimer (tests call the tick themselves).
  void Start(bool keepTimer = false);
  // The orderly end: windows freed, port freed, log closed. Returns the exit
  // status of a normal end (217 when closing the log failed).
  int End();
  bool Started() const { return started_; }

  // The clock the program reads: 5 March 2009 10:15:30 unless set.
  void SetClock(int year, int month, int day, int hour, int minute, int second);
  void SetTime(int hour, int minute, int second);

  // The program's directory and files in it.
  const std::string& Dir() const { return dir_; }
  std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }
  std::string LogName() const;
  std::string ReadFile(const std::string& name) const;
  void WriteFile(const std::string& name, const std::string& bytes) const;

  // Station table.
  TListItem* Row(int station) const { return Form1->ListView1->Item(station); }
  std::string Cell(int station, int cell) const { return Row(station)->SubItem(cell); }
  GtkTreeView* List() const { return Form1->ListView1->TreeView(); }
  GtkWidget* ClientField() const { return Form1->Edit1->Widget(); }
  GtkWidget* DurationField() const { return Form1->Edit2->Widget(); }

  // The operator: select a station's row by clicking it, type a client and a
  // duration (replacing what the fields hold) and press Enter in the
  // duration field.
  void SelectStation(int station);
  void EnterRental(const std::string& client, const std::string& duration);
  // One tick, as the timer gives it.
  void Tick();

  SimulatedParallelPort port;

 private:
  std::string dir_;
  std::string startDir_;
  runtime::LocalDateTime now_{2009, 3, 5, 10, 15, 30, 0};
  bool started_ = false;
};
