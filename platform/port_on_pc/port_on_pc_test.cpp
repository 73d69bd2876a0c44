// Checks what the parallel-port object did on an emulated 32-bit PC with the
// real ioperm grant and port instructions: the console lines that its /init
// printed (port_on_pc_init.cpp), one "kvpc: STEP key=value ..." per step,
// after boot.sh has booted the machine.
//
// That port reads the control register with bits 6 and 7 set and has nothing
// on its data lines, so they read 0xFF while they are inputs. Control
// registers are compared only in the bits a PC parallel port defines: the
// four output lines (0 to 3), the interrupt enable (4) and the direction (5).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>

namespace {

constexpr unsigned kControlBits = 0x3F;
constexpr unsigned kDirectionInputs = 0x20;
constexpr unsigned kAllLinesLow = 0x0B;  // control bits 0, 1 and 3 are inverted on the way out

using Fields = std::map<std::string, std::string>;

// Step name -> its key=value fields.
const std::map<std::string, Fields>& Console() {
  static const std::map<std::string, Fields> steps = [] {
    std::map<std::string, Fields> read;
    std::ifstream file(PORT_ON_PC_CONSOLE);
    std::string line;
    while (std::getline(file, line)) {
      const size_t start = line.find("kvpc: ");
      if (start == std::string::npos) continue;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::istringstream words(line.substr(start + 6));
      std::string step, word;
      Fields fields;
      while (words >> word) {
        const size_t eq = word.find('=');
        if (eq == std::string::npos) {
          step += (step.empty() ? "" : " ") + word;
        } else {
          fields[word.substr(0, eq)] = word.substr(eq + 1);
        }
      }
      read[step] = fields;
    }
    return read;
  }();
  return steps;
}

std::string Field(const std::string& step, const std::string& key) {
  const auto s = Console().find(step);
  if (s == Console().end()) {
    ADD_FAILURE() << "no line \"kvpc: " << step << "\" in " << PORT_ON_PC_CONSOLE;
    return "";
  }
  const auto f = s->second.find(key);
  if (f == s->second.end()) {
    ADD_FAILURE() << "no " << key << "= in \"kvpc: " << step << "\"";
    return "";
  }
  return f->second;
}

// A missing field (already reported) reads as a value no register has.
unsigned Number(const std::string& step, const std::string& key) {
  const std::string text = Field(step, key);
  return text.empty() ? ~0u : static_cast<unsigned>(std::stoul(text, nullptr, 0));
}

unsigned Data(const std::string& step) { return Number(step, "data"); }
unsigned Control(const std::string& step) { return Number(step, "control") & kControlBits; }

TEST(PortOnPcTest, CreateIsGrantedThePortsThreeAddresses) {
  EXPECT_EQ(Field("create", "status"), "0");
  EXPECT_EQ(Field("create", "base"), "0x378");
  EXPECT_EQ(Field("create", "offset"), "0");
  EXPECT_EQ(Field("create", "bit"), "0");
}

// Every line was left high; the start writes put all twelve low, with the
// data lines driving their outputs.
TEST(PortOnPcTest, StartWritesPutEveryLineLow) {
  EXPECT_EQ(Data("before-start"), 0xFFu);
  EXPECT_EQ(Control("before-start"), 0x04u);
  EXPECT_EQ(Data("start"), 0x00u);
  EXPECT_EQ(Control("start"), kAllLinesLow);
}

struct StationCase {
  int station;
  unsigned dataOn;     // the data register while only this station is on
  unsigned controlOn;  // the control register then
};

void PrintTo(const StationCase& c, std::ostream* os) { *os << "station " << c.station; }

class StationLineTest : public ::testing::TestWithParam<StationCase> {};

// SetBit switches exactly the station's line, and switching it off again
// brings back the registers of the start.
TEST_P(StationLineTest, SetBitSwitchesOnlyTheStationsLine) {
  const StationCase& c = GetParam();
  const std::string station = "station " + std::to_string(c.station);
  EXPECT_EQ(Data(station + " on"), c.dataOn);
  EXPECT_EQ(Control(station + " on"), c.controlOn);
  EXPECT_EQ(Data(station + " off"), 0x00u);
  EXPECT_EQ(Control(station + " off"), kAllLinesLow);
}

INSTANTIATE_TEST_SUITE_P(
    Stations, StationLineTest,
    ::testing::Values(StationCase{0, 0x01, 0x0B}, StationCase{1, 0x02, 0x0B}, StationCase{2, 0x04, 0x0B},
                      StationCase{3, 0x08, 0x0B}, StationCase{4, 0x10, 0x0B}, StationCase{5, 0x20, 0x0B},
                      StationCase{6, 0x40, 0x0B}, StationCase{7, 0x80, 0x0B}, StationCase{8, 0x00, 0x0A},
                      StationCase{9, 0x00, 0x09}, StationCase{10, 0x00, 0x0F}, StationCase{11, 0x00, 0x03}),
    [](const ::testing::TestParamInfo<StationCase>& info) { return "Station" + std::to_string(info.param.station); });

// The data latch held 0x5A: reading the data register sets the direction bit
// and sees the idle input lines instead; GetBit reads them again.
TEST(PortOnPcTest, DataReadTurnsTheDataLinesIntoInputs) {
  EXPECT_EQ(Number("read-data", "value"), 0xFFu);
  EXPECT_EQ(Control("read-data"), kAllLinesLow | kDirectionInputs);
  EXPECT_EQ(Field("get-bit", "value"), "1");
  EXPECT_EQ(Control("get-bit"), kAllLinesLow | kDirectionInputs);
}

TEST(PortOnPcTest, NextDataWriteDrivesTheOutputsWithTheWrittenValue) {
  EXPECT_EQ(Data("write-data"), 0xA5u);
  EXPECT_EQ(Control("write-data"), kAllLinesLow);
}

// Stations 3 and 9 are on when the object goes: the range is given back, and
// a later grant finds both lines still high.
TEST(PortOnPcTest, DestroyGivesTheRangeBackAndLeavesTheLevels) {
  EXPECT_EQ(Data("before-destroy"), 0xADu);
  EXPECT_EQ(Control("before-destroy"), 0x09u);
  EXPECT_EQ(Field("destroy", "access"), "refused");
  EXPECT_EQ(Data("after-destroy"), Data("before-destroy"));
  EXPECT_EQ(Control("after-destroy"), Control("before-destroy"));
}

struct RefusalCase {
  const char* step;
  const char* base;
  const char* error;  // why the kernel refused
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.step; }

class RefusedSetBaseTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedSetBaseTest, StatusIsMinusOneAtTheNewBaseAndTheOldRangeIsGivenBack) {
  const RefusalCase& c = GetParam();
  EXPECT_EQ(Field(c.step, "status"), "-1");
  EXPECT_EQ(Field(c.step, "base"), c.base);
  EXPECT_EQ(Field(c.step, "errno"), c.error);
  EXPECT_EQ(Field(c.step, "old-range"), "refused");
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedSetBaseTest,
                         ::testing::Values(RefusalCase{"setbase-beyond-io-range", "0xfffe", "EINVAL"},
                                           RefusalCase{"setbase-unprivileged", "0x0278", "EPERM"}),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                           return std::string(info.param.error);
                         });

// The unprivileged process still held the range it was granted as root, so
// its refused SetBase really gave a range back.
TEST(PortOnPcTest, UnprivilegedProcessHeldItsRangeBeforeSetBase) {
  EXPECT_EQ(Field("unprivileged", "status"), "0");
  EXPECT_EQ(Field("unprivileged", "access"), "granted");
}

}  // namespace
