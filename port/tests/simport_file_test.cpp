// The file-backed simulated port of kalvero-simport, driven through TPortIntf
// in a fresh working directory; its three files are checked byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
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

}  // namespace
