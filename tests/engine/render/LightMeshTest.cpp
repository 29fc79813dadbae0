// STUB: skeleton
#include <gtest/gtest.h>
