// SKELETON: tests of the window, device and video modes on the device are being written.
#include <gtest/gtest.h>
