// SKELETON: tests of the frame cycle on the device are being written.
#include <gtest/gtest.h>
