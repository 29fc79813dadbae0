// Placeholder: filled by its work.
#include <gtest/gtest.h>
