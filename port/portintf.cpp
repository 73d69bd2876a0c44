#include "port/portintf.h"

#include "port/portio.h"

namespace {

constexpr uint16_t kDefaultBase = 888;  // 0x378, the first parallel port
constexpr unsigned long kRegisterCount = 3;
constexpr uint16_t kDataOffset = 0;
constexpr uint16_t kControlOffset = 2;
constexpr uint8_t kDataInputs = 0x20;  // control bit 5: 1 = data lines are inputs

int Ask(uint16_t base) { return portio::Current().Ioperm(base, kRegisterCount, 1) == 0 ? 0 : -1; }

void GiveBack(uint16_t base) { portio::Current().Ioperm(base, kRegisterCount, 0); }

}  // namespace

TPortIntf::TPortIntf() : Base(kDefaultBase), Offset(0), Bit(0), Status(-1) { Status = Ask(Base); }

TPortIntf::~TPortIntf() { GiveBack(Base); }

void TPortIntf::SetBase(uint16_t newBase) {
  if (newBase == Base) return;
  GiveBack(Base);
  Status = Ask(newBase);
  Base = newBase;
}

uint8_t TPortIntf::ReadRegister() {
  if (Status == -1) return 0;
  portio::Backend& io = portio::Current();
  if (Offset == kDataOffset) {
    // Turn the data lines into inputs so that the read sees the connector.
    const uint16_t control = static_cast<uint16_t>(Base + kControlOffset);
    io.Out(control, static_cast<uint8_t>(io.In(control) | kDataInputs));
  }
  return io.In(static_cast<uint16_t>(Base + Offset));
}

uint8_t TPortIntf::GetBit() { return static_cast<uint8_t>((ReadRegister() >> Bit) & 1); }

void TPortIntf::SetBit(uint8_t value) {
  if (Status == -1) return;
  // A plain read: the data lines keep driving their outputs.
  const uint8_t current = portio::Current().In(static_cast<uint16_t>(Base + Offset));
  if (((current >> Bit) & 1) == value) return;
  WriteRegister(static_cast<uint8_t>(current ^ (1u << Bit)));
}

void TPortIntf::WriteRegister(uint8_t value) {
  if (Status == -1) return;
  portio::Backend& io = portio::Current();
  if (Offset == kDataOffset) {
    // Make the data lines drive their outputs before the data is latched.
    const uint16_t control = static_cast<uint16_t>(Base + kControlOffset);
    io.Out(control, static_cast<uint8_t>(io.In(control) & ~kDataInputs));
  }
  io.Out(static_cast<uint16_t>(Base + Offset), value);
}

uint8_t TPortIntf::ReadPort(uint16_t address) {
  if (Status == -1) return 0;
  return portio::Current().In(address);
}

void TPortIntf::WritePort(uint16_t address, uint8_t value) {
  if (Status == -1) return;
  portio::Current().Out(address, value);
}
