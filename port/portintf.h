// TPortIntf: access to one PC parallel port. Creating it asks the kernel for
// the port's three register addresses; Status records the answer (0 granted,
// -1 refused). While Status is -1 no operation touches the port.
#pragma once

#include <cstdint>

class TPortIntf {
 public:
  uint16_t Base;    // address of the data register; status at Base+1, control at Base+2
  uint16_t Offset;  // register used by the register and bit operations: 0 data, 1 status, 2 control
  int32_t Bit;      // bit 0 to 7 of that register used by GetBit and SetBit
  int32_t Status;   // 0 = access granted, -1 = refused

  TPortIntf();           // Create
  virtual ~TPortIntf();  // Destroy: gives the range back, leaves every register as it is

  TPortIntf(const TPortIntf&) = delete;
  TPortIntf& operator=(const TPortIntf&) = delete;

  void SetBase(uint16_t newBase);
  uint8_t ReadRegister();
  uint8_t GetBit();
  void SetBit(uint8_t value);
  void WriteRegister(uint8_t value);
  uint8_t ReadPort(uint16_t address);
  void WritePort(uint16_t address, uint8_t value);
};
