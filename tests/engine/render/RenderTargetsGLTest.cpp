// SKELETON: tests of the render targets and common resources are being written.
#include <gtest/gtest.h>
