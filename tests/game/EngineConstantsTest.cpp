// The engine units' constants: the file names, and the numeric tables of the
// particle emitters and the character controller.
#include "engine/render/ShaderCache.h"
#include "engine/save/SaveSystem.h"
#include "game/GlobalConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace
{

TEST(EngineConstants, FileNamesAreTheDataLayouts)
{
    // The first member is a std::string, so the comparison below is by content and not by pointer.
    // Each doubled backslash is one character in the text.
    const std::pair<std::string, const char*> files[] = {
        {CACHE_NAME.c_str(), "cache.bin"},
        {NATIVE_CACHE_NAME.c_str(), "cache.bin"},
        {CShaderCache::CACHE_DIR, "\\cache"},
        {CShaderCache::DEFAULT_CACHE_PATH, "data\\default_cache.bin"},
        {CShaderCache::DEFAULT_CACHE_VER_PATH, "data\\default_cache.bin.ver"},
        {CSaveSystem::FINAL_SHOT, "data\\initial_shots\\finalshot.png"},
        {CSaveSystem::FINAL_SHOT_SMALL, "data\\initial_shots\\finalshot_small.png"},
    };
    for (const auto& [value, expected] : files)
        EXPECT_EQ(value, expected);
}

TEST(EngineConstants, CircleTablesStepThirtyDegreesAndCloseExactly)
{
    for (int i = 0; i < 12; ++i)
    {
        // Entry i holds the angle of step i + 1, so index 0 is 30 degrees, index 2 is 90 and index
        // 11 is the full 360.
        const double angle = (i + 1) * std::numbers::pi / 6;
        EXPECT_NEAR(cos12[i], std::cos(angle), 1e-7) << i;
        EXPECT_NEAR(sin12[i], std::sin(angle), 1e-7) << i;
        // Whole quarter turns are exact, so the circle closes on (1, 0).
        if ((i + 1) % 3 == 0)
        {
            // On an axis one value is 1 or -1 and the other 0: at i = 5, 180 degrees, the cosine
            // is -1 and the sine 0, so the magnitudes add up to 1.
            EXPECT_EQ(std::fabs(cos12[i]) + std::fabs(sin12[i]), 1.0f) << i;
        }
    }
    // The sum above drops the signs; these two entries must be exactly positive one.
    EXPECT_EQ(cos12[11], 1.0f);
    EXPECT_EQ(sin12[2], 1.0f);
}

TEST(EngineConstants, LightCubeNormalsAreTheSixAxisDirections)
{
    // The order counts too: x, y, z, each positive first, so negative z is index 5.
    const Vec4 expected[] = {{1, 0, 0, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, -1, 0}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(gDiffuseLightCubeNormals[i], expected[i]) << i;
}

} // namespace
