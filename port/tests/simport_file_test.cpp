// The file-backed simulated port of kalvero-simport, driven through TPortIntf
// in a fresh working directory; its three files are checked byte for byte.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>

#include "port/portintf.h"

namespace {

namespace fs = std::filesystem;

class SimportFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/simport_test.XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }

  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }

  static std::string Read(const char* file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static void Write(const char* file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }

 private:
  fs::path dir_;
  fs::path previous_;
};

TEST_F(SimportFileTest, GrantWithoutRegisterFileStartsAtZeroAndTracesEveryAccess) {
  auto port = std::make_unique<TPortIntf>();
  EXPECT_EQ(port->Status, 0);
  EXPECT_EQ(Read("simport.trace"), "ioperm 0x378 3 1 = 0\n");
  EXPECT_FALSE(fs::exists("simport.regs"));

  port->Offset = 0;
  port->Bit = 3;
  port->SetBit(1);
  EXPECT_EQ(Read("simport.regs"), "08 00 00\n");
  port->Offset = 2;
  port->Bit = 0;
  port->SetBit(1);
  EXPECT_EQ(Read("simport.regs"), "08 00 01\n");
  port.reset();

  EXPECT_EQ(Read("simport.trace"),
            "ioperm 0x378 3 1 = 0\n"
            "in 0x378 = 0x00\n"
            "in 0x37a = 0x00\n"
            "out 0x37a 0x00\n"
            "out 0x378 0x08\n"
            "in 0x37a = 0x00\n"
            "out 0x37a 0x01\n"
            "ioperm 0x378 3 0 = 0\n");
  EXPECT_EQ(Read("simport.regs"), "08 00 01\n");
}

TEST_F(SimportFileTest, RefuseFileRefusesEveryRequestAndNothingIsAccessed) {
  Write("simport.refuse", "");
  Write("simport.regs", "ff 00 04\n");
  {
    TPortIntf port;
    EXPECT_EQ(port.Status, -1);
    port.WritePort(0x37A, 0x0B);
    port.WritePort(0x378, 0x00);
    port.SetBit(0);
  }
  EXPECT_EQ(Read("simport.trace"),
            "ioperm 0x378 3 1 = -1\n"
            "ioperm 0x378 3 0 = -1\n");
  EXPECT_EQ(Read("simport.regs"), "ff 00 04\n");
}

TEST_F(SimportFileTest, RefuseFileIsLookedAtWhenTheRequestIsMade) {
  Write("simport.refuse", "");
  auto refused = std::make_unique<TPortIntf>();
  fs::remove("simport.refuse");
  refused.reset();
  TPortIntf granted;
  EXPECT_EQ(granted.Status, 0);
  EXPECT_EQ(Read("simport.trace"),
            "ioperm 0x378 3 1 = -1\n"
            "ioperm 0x378 3 0 = 0\n"
            "ioperm 0x378 3 1 = 0\n");
}

TEST_F(SimportFileTest, RegistersPersistFromOnePortObjectToTheNext) {
  Write("simport.regs", "00 7f 00\n");
  {
    TPortIntf first;
    first.WritePort(0x37A, 0x0B);
    first.WritePort(0x378, 0x00);
    first.Offset = 0;
    first.Bit = 5;
    first.SetBit(1);
    first.WritePort(0x379, 0x00);  // the status register takes no writes
  }
  EXPECT_EQ(Read("simport.regs"), "20 7f 0b\n");

  TPortIntf second;
  EXPECT_EQ(second.ReadPort(0x378), 0x20);
  EXPECT_EQ(second.ReadPort(0x379), 0x7F);
  EXPECT_EQ(second.ReadPort(0x37A), 0x0B);
  EXPECT_EQ(Read("simport.trace"),
            "ioperm 0x378 3 1 = 0\n"
            "out 0x37a 0x0b\n"
            "out 0x378 0x00\n"
            "in 0x378 = 0x00\n"
            "in 0x37a = 0x0b\n"
            "out 0x37a 0x0b\n"
            "out 0x378 0x20\n"
            "out 0x379 0x00\n"
            "ioperm 0x378 3 0 = 0\n"
            "ioperm 0x378 3 1 = 0\n"
            "in 0x378 = 0x20\n"
            "in 0x379 = 0x7f\n"
            "in 0x37a = 0x0b\n");
}

// A register file in the form the port writes is read at the grant without a
// word; anything else is named on standard error and the registers start at
// zero as without a file. Either way the first port write leaves the one
// line of the new state, whatever the old file held.
struct RegsCase {
  const char* name;
  const char* text;  // nullptr: no file
  size_t length;     // of text, which may hold NULs
  bool complains;
  uint8_t data, status, control;
};

const RegsCase kRegsCases[] = {
    {"Missing", nullptr, 0, false, 0x00, 0x00, 0x00},
    {"AsWritten", "ab 7f 0b\n", 9, false, 0xAB, 0x7F, 0x0B},
    {"UppercaseDigits", "AB 7F 0B\n", 9, false, 0xAB, 0x7F, 0x0B},
    {"WithoutFinalLineFeed", "12 34 0b", 8, false, 0x12, 0x34, 0x0B},
    {"CPrefixes", "0x12 0x34 0x56\n", 15, true, 0, 0, 0},
    {"ThreeDigitByte", "123 45 67\n", 10, true, 0, 0, 0},
    {"TwoBytes", "12 34\n", 6, true, 0, 0, 0},
    {"FourBytes", "12 34 56 78\n", 12, true, 0, 0, 0},
    {"SecondLine", "12 34 56\n\n", 10, true, 0, 0, 0},
    {"TabBetweenBytes", "12\t34 56\n", 9, true, 0, 0, 0},
    {"NotHex", "12 34 5g\n", 9, true, 0, 0, 0},
    {"Empty", "", 0, true, 0, 0, 0},
    {"Binary", "\x00\xff\x12\x80\x01\x02\x03\x04\x05", 9, true, 0, 0, 0},
};

void PrintTo(const RegsCase& c, std::ostream* os) { *os << c.name; }

class SimportRegsTest : public SimportFileTest, public ::testing::WithParamInterface<RegsCase> {};

TEST_P(SimportRegsTest, ReadsOnlyTheLineItWritesAndElseSaysSoAndStartsAtZero) {
  const RegsCase& c = GetParam();
  if (c.text) Write("simport.regs", std::string(c.text, c.length));
  ::testing::internal::CaptureStderr();
  TPortIntf port;
  const std::string complaint = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(port.Status, 0);

  if (c.complains) {
    EXPECT_EQ(complaint,
              "kalvero-simport: simport.regs is not one line \"dd ss cc\" of hex bytes; "
              "the registers start at 00 00 00\n");
  } else {
    EXPECT_EQ(complaint, "");
  }
  EXPECT_EQ(port.ReadPort(0x379), c.status);
  EXPECT_EQ(port.ReadPort(0x37A), c.control);
  EXPECT_EQ(port.ReadPort(0x378), c.data);  // control bit 5 is clear in every case
  port.WritePort(0x379, 0x00);              // changes no register, rewrites the file
  char expected[16];
  std::snprintf(expected, sizeof expected, "%02x %02x %02x\n", unsigned{c.data}, unsigned{c.status},
                unsigned{c.control});
  EXPECT_EQ(Read("simport.regs"), expected);
}

INSTANTIATE_TEST_SUITE_P(Files, SimportRegsTest, ::testing::ValuesIn(kRegsCases),
                         [](const ::testing::TestParamInfo<RegsCase>& info) { return std::string(info.param.name); });

// On a full device every failed write is named on standard error, once per
// write, and the port goes on working.
TEST_F(SimportFileTest, FullDeviceNamesEveryFailedWriteAndThePortWorksOn) {
  ASSERT_EQ(symlink("/dev/full", "simport.trace"), 0);
  ::testing::internal::CaptureStderr();
  {
    TPortIntf port;
    EXPECT_EQ(port.Status, 0);
    ASSERT_EQ(symlink("/dev/full", "simport.regs"), 0);
    port.WritePort(0x37A, 0x0B);
    EXPECT_EQ(port.ReadPort(0x37A), 0x0B);
  }
  const std::string traceFull = "kalvero-simport: cannot write simport.trace: No space left on device\n";
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            traceFull + "kalvero-simport: cannot write simport.regs: No space left on device\n" + traceFull +
                traceFull + traceFull);
}

// Killed without any chance to flush, the program leaves every line it traced
// and the register line of its last write on disk.
TEST_F(SimportFileTest, KilledProgramLeavesEveryTraceLineAndTheLastRegisters) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto* port = new TPortIntf();
    port->WritePort(0x37A, 0x0B);
    port->WritePort(0x378, 0x00);
    port->Offset = 0;
    port->Bit = 6;
    port->SetBit(1);
    ::kill(::getpid(), SIGKILL);
    std::_Exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(Read("simport.trace"),
            "ioperm 0x378 3 1 = 0\n"
            "out 0x37a 0x0b\n"
            "out 0x378 0x00\n"
            "in 0x378 = 0x00\n"
            "in 0x37a = 0x0b\n"
            "out 0x37a 0x0b\n"
            "out 0x378 0x40\n");
  EXPECT_EQ(Read("simport.regs"), "40 00 0b\n");
}

}  // namespace
