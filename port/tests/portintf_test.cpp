// Port traffic of TPortIntf, seen through an in-memory parallel port at 0x378.
#include "port/portintf.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "port/portio.h"
#include "port/simulated_port.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Trace = std::vector<std::string>;

// Every TPortIntf made in these tests reaches sim through portio::Current(), so sim's trace holds
// each ioperm, in and out the object makes, in order.
class PortIntfTest : public ::testing::Test {
 protected:
  // SetUp runs before the test body, so even the constructor's grant request already lands in sim.
  void SetUp() override { portio::Install(&sim); }
  // The installed pointer refers to this fixture's own sim, so it must be removed before the
  // fixture and its sim are destroyed; after that, Current() falls back to Default().
  void TearDown() override { portio::Install(nullptr); }

  // Creates the port object (granted or refused) and forgets the grant request.
  std::unique_ptr<TPortIntf> Open(bool refused = false) {
    // Refusal has to be set before construction because the constructor makes the grant request.
    // Changing it afterwards only affects later requests, such as those from SetBase and the
    // destructor.
    sim.RefuseGrant(refused);
    auto port = std::make_unique<TPortIntf>();
    // This drops the "ioperm 0x378 3 1" line, so each test's trace starts with the operation under
    // test.
    sim.ClearTrace();
    return port;
  }

  SimulatedParallelPort sim;
};

// This test constructs the object directly instead of using Open, so the grant request stays in
// the trace. The nonzero register presets show that creating the object writes no register.
TEST_F(PortIntfTest, CreateAsksForTheThreeRegistersAndTouchesNoRegister) {
  sim.SetData(0x5A);
  sim.SetControl(0x24);
  TPortIntf port;
  EXPECT_EQ(port.Base, 888);
  EXPECT_EQ(port.Offset, 0);
  EXPECT_EQ(port.Bit, 0);
  EXPECT_EQ(port.Status, 0);
  // Base 888 is printed as 0x378. The count of 3 covers data, status and control.
  EXPECT_THAT(sim.Trace(), ElementsAre("ioperm 0x378 3 1 = 0"));
  EXPECT_EQ(sim.Data(), 0x5A);
  EXPECT_EQ(sim.Control(), 0x24);
}

// With Status -1, every operation returns before touching the port. The trace therefore holds only
// the refused grant, and the preset registers stay exactly as set.
TEST_F(PortIntfTest, RefusedPortIsCreatedAndNoOperationTouchesThePort) {
  sim.RefuseGrant(true);
  sim.SetData(0x81);
  sim.SetStatus(0x78);
  sim.SetControl(0x0B);
  TPortIntf port;
  EXPECT_EQ(port.Status, -1);
  EXPECT_EQ(port.Base, 888);

  port.WritePort(0x37A, 0x0B);
  port.WritePort(0x378, 0x00);
  for (uint16_t offset : {0, 1, 2}) {
    port.Offset = offset;
    for (int bit : {0, 3, 7}) {
      port.Bit = bit;
      port.SetBit(0);
      port.SetBit(1);
      // The result is 0 even where a preset bit is 1 (data 0x81 has bit 0 set), because a refused
      // ReadRegister returns 0 without reading.
      EXPECT_EQ(port.GetBit(), 0);
    }
    port.WriteRegister(0x55);
    EXPECT_EQ(port.ReadRegister(), 0);
  }
  EXPECT_EQ(port.ReadPort(0x379), 0);

  EXPECT_THAT(sim.Trace(), ElementsAre("ioperm 0x378 3 1 = -1"));
  EXPECT_EQ(sim.Data(), 0x81);
  EXPECT_EQ(sim.Status(), 0x78);
  EXPECT_EQ(sim.Control(), 0x0B);
}

// data and control are preset before Open. traffic is the whole trace after creation. dataAfter
// and controlAfter are the registers afterwards.
struct SetBitCase {
  const char* name;
  bool refused;
  uint16_t offset;
  int bit;
  uint8_t value;
  uint8_t data;
  uint8_t control;
  Trace traffic;
  uint8_t dataAfter;
  uint8_t controlAfter;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const SetBitCase& c, std::ostream* os) { *os << c.name; }

// Each case gets the fixture's installed sim and its Open helper.
class SetBitTraffic : public PortIntfTest, public ::testing::WithParamInterface<SetBitCase> {};

TEST_P(SetBitTraffic, ReadsAndWritesExactlyThisTraffic) {
  const SetBitCase& c = GetParam();
  sim.SetData(c.data);
  sim.SetControl(c.control);
  auto port = Open(c.refused);
  port->Offset = c.offset;
  port->Bit = c.bit;
  // SetBit reads the register once with no direction step. Example "DataLineOffClearsBit5":
  // control 0x2B has bit 5 set, so that read returns the connector's 0xff instead of the latch
  // 0x00. Bit 4 is 1, so it writes 0xff ^ 0x10 = 0xef, after clearing bit 5 (0x2B to 0x0B).
  port->SetBit(c.value);
  EXPECT_THAT(sim.Trace(), ElementsAreArray(c.traffic));
  EXPECT_EQ(sim.Data(), c.dataAfter);
  EXPECT_EQ(sim.Control(), c.controlAfter);
  EXPECT_EQ(port->Offset, c.offset);
  EXPECT_EQ(port->Bit, c.bit);
}

// While control bit 5 is set the data register reads the connector, which the
// simulated port drives at 0xff; SetBit works on the byte as read.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetBitTraffic,
    ::testing::Values(
        SetBitCase{"Refused", true, 0, 3, 1, 0x00, 0x0B, {}, 0x00, 0x0B},
        SetBitCase{"RefusedControl", true, 2, 0, 0, 0x00, 0x0B, {}, 0x00, 0x0B},
        SetBitCase{"DataLineAlreadyOn", false, 0, 3, 1, 0x08, 0x0B, {"in 0x378 = 0x08"}, 0x08, 0x0B},
        SetBitCase{"DataLineAlreadyOff", false, 0, 0, 0, 0xFE, 0x0B, {"in 0x378 = 0xfe"}, 0xFE, 0x0B},
        SetBitCase{"ControlLineAlreadySet", false, 2, 2, 0, 0x00, 0x0B, {"in 0x37a = 0x0b"}, 0x00, 0x0B},
        SetBitCase{"ControlLineSets", false, 2, 2, 1, 0x00, 0x0B,
                   {"in 0x37a = 0x0b", "out 0x37a 0x0f"}, 0x00, 0x0F},
        SetBitCase{"ControlLineClearsAndKeepsBit5", false, 2, 0, 0, 0x00, 0x2B,
                   {"in 0x37a = 0x2b", "out 0x37a 0x2a"}, 0x00, 0x2A},
        SetBitCase{"DataLineOnWithBit5AlreadyClear", false, 0, 7, 1, 0x01, 0x0B,
                   {"in 0x378 = 0x01", "in 0x37a = 0x0b", "out 0x37a 0x0b", "out 0x378 0x81"}, 0x81, 0x0B},
        SetBitCase{"DataLineOffClearsBit5", false, 0, 4, 0, 0x00, 0x2B,
                   {"in 0x378 = 0xff", "in 0x37a = 0x2b", "out 0x37a 0x0b", "out 0x378 0xef"}, 0xEF, 0x0B}),
    [](const ::testing::TestParamInfo<SetBitCase>& info) { return std::string(info.param.name); });

// No state is cached between calls. The second SetBit reads the latch again (0x02, bit 5 being
// clear) and writes 0x02 ^ 0x40 = 0x42, which keeps bit 1.
TEST_F(PortIntfTest, SecondSetBitOnOneRegisterReadsAgainAndKeepsTheFirstBit) {
  sim.SetControl(0x0B);
  auto port = Open();
  port->Offset = 0;
  port->Bit = 1;
  port->SetBit(1);
  port->Bit = 6;
  port->SetBit(1);
  EXPECT_THAT(sim.Trace(), ElementsAre("in 0x378 = 0x00", "in 0x37a = 0x0b", "out 0x37a 0x0b", "out 0x378 0x02",
                                       "in 0x378 = 0x02", "in 0x37a = 0x0b", "out 0x37a 0x0b", "out 0x378 0x42"));
  EXPECT_EQ(sim.Data(), 0x42);
}

// control is preset before Open, and controlAfter is the control register after the read.
struct RegisterReadCase {
  const char* name;
  uint16_t offset;
  uint8_t control;
  Trace traffic;
  uint8_t result;
  uint8_t controlAfter;
};

void PrintTo(const RegisterReadCase& c, std::ostream* os) { *os << c.name; }

class ReadRegisterTraffic : public PortIntfTest, public ::testing::WithParamInterface<RegisterReadCase> {};

TEST_P(ReadRegisterTraffic, ReadsTheSelectedRegister) {
  const RegisterReadCase& c = GetParam();
  // The latch 0x55 and the connector 0xA5 differ, so the result shows which one a data read
  // returned.
  sim.SetData(0x55);
  sim.SetDataInput(0xA5);
  sim.SetStatus(0x78);
  sim.SetControl(c.control);
  auto port = Open();
  port->Offset = c.offset;
  EXPECT_EQ(port->ReadRegister(), c.result);
  EXPECT_THAT(sim.Trace(), ElementsAreArray(c.traffic));
  EXPECT_EQ(sim.Control(), c.controlAfter);
  // The direction step only writes the control register, so the data latch must keep 0x55.
  EXPECT_EQ(sim.Data(), 0x55);
}

// A data read first turns the data lines into inputs (control bit 5), so it
// returns the levels on the connector, not the latch.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadRegisterTraffic,
    ::testing::Values(
        RegisterReadCase{"DataSetsBit5First", 0, 0x0B,
                         {"in 0x37a = 0x0b", "out 0x37a 0x2b", "in 0x378 = 0xa5"}, 0xA5, 0x2B},
        RegisterReadCase{"DataWithBit5AlreadySet", 0, 0x2B,
                         {"in 0x37a = 0x2b", "out 0x37a 0x2b", "in 0x378 = 0xa5"}, 0xA5, 0x2B},
        RegisterReadCase{"Status", 1, 0x0B, {"in 0x379 = 0x78"}, 0x78, 0x0B},
        RegisterReadCase{"ControlHasNoDirectionStep", 2, 0x0B, {"in 0x37a = 0x0b"}, 0x0B, 0x0B}),
    [](const ::testing::TestParamInfo<RegisterReadCase>& info) { return std::string(info.param.name); });

// The read sets bit 5 (0x0B | 0x20 = 0x2B). The write then clears it again (0x2B & ~0x20 = 0x0B)
// before the out to 0x378, so the value is driven onto the lines.
TEST_F(PortIntfTest, WriteRegisterOnDataTurnsTheLinesBackIntoOutputs) {
  sim.SetControl(0x0B);
  auto port = Open();
  port->Offset = 0;
  port->ReadRegister();
  EXPECT_EQ(sim.Control(), 0x2B);
  sim.ClearTrace();

  port->WriteRegister(0x3C);
  EXPECT_THAT(sim.Trace(), ElementsAre("in 0x37a = 0x2b", "out 0x37a 0x0b", "out 0x378 0x3c"));
  EXPECT_EQ(sim.Control(), 0x0B);
  EXPECT_EQ(sim.Data(), 0x3C);
}

// 0x24 has bit 5 set, yet no direction step is taken. A control write goes out as given, so it can
// switch the data lines to inputs.
TEST_F(PortIntfTest, WriteRegisterOnControlIsOneWriteOfTheValue) {
  sim.SetControl(0x0B);
  auto port = Open();
  port->Offset = 2;
  port->WriteRegister(0x24);
  EXPECT_THAT(sim.Trace(), ElementsAre("out 0x37a 0x24"));
  EXPECT_EQ(sim.Control(), 0x24);
}

// 0xA5 is 1010 0101, so bits 0, 2, 5 and 7 give 1. Offset 2 keeps the direction step out of the
// reads.
TEST_F(PortIntfTest, GetBitGivesTheSelectedBitAsZeroOrOne) {
  sim.SetControl(0xA5);
  auto port = Open();
  port->Offset = 2;
  for (int bit = 0; bit < 8; ++bit) {
    port->Bit = bit;
    EXPECT_EQ(port->GetBit(), (0xA5 >> bit) & 1) << "bit " << bit;
  }
}

// Control starts at 0x00 and is written as 0x20. The connector value 0x10 gives 1 at bit 4, where
// the latch 0x00 would give 0.
TEST_F(PortIntfTest, GetBitOnDataReadsTheConnectorWithItsDirectionStep) {
  sim.SetData(0x00);
  sim.SetDataInput(0x10);
  auto port = Open();
  port->Offset = 0;
  port->Bit = 4;
  EXPECT_EQ(port->GetBit(), 1);
  EXPECT_THAT(sim.Trace(), ElementsAre("in 0x37a = 0x00", "out 0x37a 0x20", "in 0x378 = 0x10"));
}

// WritePort ignores Offset and Bit and compares nothing, so even the unchanged 0x0B is written.
TEST_F(PortIntfTest, WritePortWritesAtOnceWithoutReadingEvenAnUnchangedValue) {
  sim.SetControl(0x0B);
  auto port = Open();
  port->WritePort(0x37A, 0x0B);
  port->WritePort(0x378, 0x00);
  EXPECT_THAT(sim.Trace(), ElementsAre("out 0x37a 0x0b", "out 0x378 0x00"));
}

// Unlike ReadRegister, ReadPort takes a full address and never takes a direction step.
TEST_F(PortIntfTest, ReadPortReadsTheAbsoluteAddress) {
  sim.SetStatus(0x78);
  auto port = Open();
  EXPECT_EQ(port->ReadPort(0x379), 0x78);
  EXPECT_THAT(sim.Trace(), ElementsAre("in 0x379 = 0x78"));
}

// The destructor releases the range without checking Status. A refused object therefore still
// makes a release request, which sim, still refusing, answers with -1.
TEST_F(PortIntfTest, DestroyGivesTheRangeBackAndLeavesTheLinesAsTheyAre) {
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "granted");
    sim.SetData(0xFF);
    sim.SetControl(0x04);
    auto port = Open(refused);
    port.reset();
    EXPECT_THAT(sim.Trace(), ElementsAre(refused ? "ioperm 0x378 3 0 = -1" : "ioperm 0x378 3 0 = 0"));
    EXPECT_EQ(sim.Data(), 0xFF);
    EXPECT_EQ(sim.Control(), 0x04);
  }
}

// refusedAtCreate applies to the constructor. refusedAfter applies to SetBase and the destructor.
// traffic is what SetBase alone produces, and destroyLine is the destructor's single line.
struct SetBaseCase {
  const char* name;
  bool refusedAtCreate;
  bool refusedAfter;
  uint16_t newBase;
  Trace traffic;
  int32_t status;
  const char* destroyLine;
};

void PrintTo(const SetBaseCase& c, std::ostream* os) { *os << c.name; }

class SetBaseTraffic : public PortIntfTest, public ::testing::WithParamInterface<SetBaseCase> {};

TEST_P(SetBaseTraffic, MovesTheGrantToTheNewRange) {
  const SetBaseCase& c = GetParam();
  auto port = Open(c.refusedAtCreate);
  sim.RefuseGrant(c.refusedAfter);
  port->SetBase(c.newBase);
  EXPECT_THAT(sim.Trace(), ElementsAreArray(c.traffic));
  EXPECT_EQ(port->Status, c.status);
  EXPECT_EQ(port->Base, c.newBase);
  sim.ClearTrace();
  port.reset();
  EXPECT_THAT(sim.Trace(), ElementsAre(c.destroyLine));
}

// "SameBaseRefusedAsksNothing": SetBase returns at once for an unchanged base, so Status stays -1
// even though sim now grants. "NewBaseGrantedAfterRefusal": the old range is released even though
// it was never granted.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetBaseTraffic,
    ::testing::Values(
        SetBaseCase{"SameBaseGranted", false, false, 0x378, {}, 0, "ioperm 0x378 3 0 = 0"},
        SetBaseCase{"SameBaseRefusedAsksNothing", true, false, 0x378, {}, -1, "ioperm 0x378 3 0 = 0"},
        SetBaseCase{"NewBaseGranted", false, false, 0x278,
                    {"ioperm 0x378 3 0 = 0", "ioperm 0x278 3 1 = 0"}, 0, "ioperm 0x278 3 0 = 0"},
        SetBaseCase{"NewBaseRefused", false, true, 0x278,
                    {"ioperm 0x378 3 0 = -1", "ioperm 0x278 3 1 = -1"}, -1, "ioperm 0x278 3 0 = -1"},
        SetBaseCase{"NewBaseGrantedAfterRefusal", true, false, 0x3BC,
                    {"ioperm 0x378 3 0 = 0", "ioperm 0x3bc 3 1 = 0"}, 0, "ioperm 0x3bc 3 0 = 0"}),
    [](const ::testing::TestParamInfo<SetBaseCase>& info) { return std::string(info.param.name); });

// This test has no fixture, so it installs its own sim and removes it before sim goes out of
// scope. Default() returns a static object, so comparing addresses is a valid check.
TEST(PortIoSeam, InstallReplacesTheDefaultUntilNullptrPutsItBack) {
  SimulatedParallelPort sim;
  portio::Install(&sim);
  EXPECT_EQ(&portio::Current(), &sim);
  portio::Install(nullptr);
  EXPECT_EQ(&portio::Current(), &portio::Default());
}

}  // namespace
