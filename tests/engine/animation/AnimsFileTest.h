#pragma once
// CAnimsFileTest: a resource test with the kit writer's "anims" file at
// "data\\anims": a skeleton "Rig" (root, spine one up) and its attachment
// "hand_prop" on the spine at (0.1, 0, 0.2). The kit resources are shut
// down after each test.
#include "engine/resource/ResourceManagers.h"
#include "tests/engine/animation/AnimationTestSupport.h"
#include "tests/engine/resource/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <string>

class CAnimsFileTest : public CResourceTest
{
public:
    static constexpr const char* Path = "data\\anims";

protected:
    void SetUp() override
    {
        CResourceTest::SetUp();
        const std::string bytes = AnimationTest::FixtureFile("anims");
        ASSERT_FALSE(bytes.empty());
        AddFile(std::string(Path) + ".hkt", bytes);
    }
    void TearDown() override
    {
        GHavokRes.Shutdown();
        CResourceTest::TearDown();
    }
};
