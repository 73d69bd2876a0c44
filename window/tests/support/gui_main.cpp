// Entry point of the GUI test programs: the toolkit is set up once, as the
// program itself does, before any test runs.
#include <gtest/gtest.h>

#include "components/application.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  Application->Setup(&argc, &argv);
  return RUN_ALL_TESTS();
}
