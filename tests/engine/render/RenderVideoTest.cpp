// SKELETON: tests of the window, device and video modes are being written.
#include <gtest/gtest.h>
