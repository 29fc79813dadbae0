// SKELETON: tests of the object creation, upload and release on the device are being written.
#include <gtest/gtest.h>
