// Test programs run headless with the application object, as the program does.
#include <gtest/gtest.h>

#include <cstdlib>

#include "shell/app.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  vesk::AppClass application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
