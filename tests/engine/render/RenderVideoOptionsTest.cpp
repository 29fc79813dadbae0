// SKELETON: tests of the option lists are being written.
#include <gtest/gtest.h>
