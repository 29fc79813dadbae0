// SKELETON: tests of the video, level-shot and setting messages are being written.
#include <gtest/gtest.h>
