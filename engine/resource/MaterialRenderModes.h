#pragma once
// The blend and cull choices a material stores, one byte each; the renderer
// turns them into its blend and rasterizer states. Blend modes run from 0 to
// 4, cull tests from 0 to 2.

#include <cstdint>

enum EBlendMode : uint8_t
{
};

enum ECullTest : uint8_t
{
};
