// SKELETON: tests of the frame cycle are being written.
#include <gtest/gtest.h>
