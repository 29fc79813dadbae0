#pragma once
// The IK tests' and bench's rig and foot-placement settings: pelvis - hip -
// knee - foot per side (legs of 0.45 + 0.45, knees bent forward, ankles 0.1
// above the model's ground), optionally pelvis - shoulder - hand.
#include "engine/animation/AnimIK.h"
#include "tests/engine/animation/AnimationTestSupport.h"

#include <string>
#include <vector>

namespace AnimIKTest
{
inline std::string LegsFile(const char* name, bool withArm)
{
    std::vector<KitWriter::SBone> bones = {
        {"pelvis", -1, {0, 0, 0.948528f}},      {"hip_l", 0, {0.1f, 0, 0}},  {"knee_l", 1, {0, 0.15f, -0.424264f}},
        {"foot_l", 2, {0, -0.15f, -0.424264f}}, {"hip_r", 0, {-0.1f, 0, 0}}, {"knee_r", 4, {0, 0.15f, -0.424264f}},
        {"foot_r", 5, {0, -0.15f, -0.424264f}}};
    if (withArm)
    {
        bones.push_back({"shoulder", 0, {0.3f, 0, 0}});
        bones.push_back({"hand", 7, {0.4f, 0, 0}});
    }
    return AnimationTest::SkeletonFile(name, bones);
}

// Both legs; ankles planted at 0.15, raised at 0.4; knees 5 to 120 degrees;
// rays 1 up and down; ground gains that reach 1 within a frame.
inline SIKFootPlacementSettings Feet(float errorWeight)
{
    SIKFootPlacementSettings s;
    s.m_kneeAxisBS.set(1, 0, 0);
    s.m_ankleHeightPlanted = 0.15f;
    s.m_ankleHeightRaised = 0.4f;
    s.m_ankleHeightMax = 0.7f;
    s.m_ankleHeightMin = -0.7f;
    s.m_kneeAngleMax = 120;
    s.m_kneeAngleMin = 5;
    s.m_raycastDistanceUp = 1;
    s.m_raycastDistanceDown = 1;
    s.m_groundAscendingGain = s.m_groundDescendingGain = 100;
    s.m_plantedGain = s.m_raisedGain = 1;
    s.m_errorWeight = errorWeight;
    s.m_left = {String("hip_l"), String("knee_l"), String("foot_l")};
    s.m_right = {String("hip_r"), String("knee_r"), String("foot_r")};
    return s;
}
} // namespace AnimIKTest
