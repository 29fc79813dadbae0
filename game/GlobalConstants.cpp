#include "game/GlobalConstants.h"

constinit const Vec4 gDiffuseLightCubeNormals[6] = {
    {1, 0, 0, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, -1, 0},
};

// Exact where the angle is a multiple of 90 degrees.
namespace
{
constexpr float kHalfRoot3 = 0.866025403784f;
}

// clang-format off
constinit const float cos12[12] = {
    kHalfRoot3,  0.5f,  0.0f, -0.5f, -kHalfRoot3, -1.0f,
    -kHalfRoot3, -0.5f, 0.0f, 0.5f,  kHalfRoot3,  1.0f,
};
constinit const float sin12[12] = {
    0.5f,  kHalfRoot3,  1.0f,  kHalfRoot3,  0.5f,  0.0f,
    -0.5f, -kHalfRoot3, -1.0f, -kHalfRoot3, -0.5f, 0.0f,
};
// clang-format on
