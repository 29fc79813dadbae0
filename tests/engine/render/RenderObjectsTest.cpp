// SKELETON: tests of the object tables are being written.
#include <gtest/gtest.h>
