// SKELETON: the environment that starts the renderer once for the program.
#include <gtest/gtest.h>
