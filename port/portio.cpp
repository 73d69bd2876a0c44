/*
 * Sends port I/O to a test-installed backend, else to Default().
 */
#include "port/portio.h"

namespace portio {

namespace {
Backend* installed = nullptr;
}

Backend& Current() { return installed != nullptr ? *installed : Default(); }

void Install(Backend* b) { installed = b; }

}  // namespace portio
