// Clips: keys sampled between frames (clamped to the clip), rotations kept on
// one hemisphere, damaged clips sampled as nothing, and the extracted motion
// between two local times across wraps, crops and backward play.
#include "platform/havok/KitAnimationContainer.h"
#include "tests/platform/havok/KitAnimationClips.h"
#include "tests/platform/havok/KitTestStart.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using KitAnimationClip = CKitTest;
using KitClips::AngleAboutZ;
using KitClips::MakeClip;
using KitClips::Qs;

TEST_F(KitAnimationClip, KeysInterpolateBetweenFramesAndClampToTheClip)
{
    // 2 s, 3 keys: one transform track, one float track. The last key holds
    // the second's rotation negated (the same rotation, other hemisphere).
    hkQsTransformf last = Qs(2, 4, 0, 90, 3);
    last.m_rotation.m_vec.setNeg(last.m_rotation.m_vec);
    hkaAnimation* clip = MakeClip(2.0f, 3, 1, {Qs(0, 0, 0, 0, 1), Qs(2, 0, 0, 90, 1), last}, 1, {0, 1, 3});
    struct SCase
    {
        hkReal time;
        hkReal x, y, degrees, scale, value;
    };
    const SCase cases[] = {
        {-1.0f, 0, 0, 0, 1, 0}, {0.0f, 0, 0, 0, 1, 0},  {0.5f, 1, 0, 45, 1, 0.5f}, {1.0f, 2, 0, 90, 1, 1},
        {1.5f, 2, 2, 90, 2, 2}, {2.0f, 2, 4, 90, 3, 3}, {7.0f, 2, 4, 90, 3, 3},
    };
    for (const SCase& c : cases)
    {
        hkQsTransformf sampled;
        hkReal value = -1.0f;
        clip->sampleTracks(c.time, &sampled, &value);
        EXPECT_NEAR(sampled.m_translation(0), c.x, 1e-5f) << c.time;
        EXPECT_NEAR(sampled.m_translation(1), c.y, 1e-5f) << c.time;
        EXPECT_NEAR(std::fabs(AngleAboutZ(sampled.m_rotation)), c.degrees, 1e-3f) << c.time;
        EXPECT_NEAR(sampled.m_scale(0), c.scale, 1e-5f) << c.time;
        EXPECT_NEAR(value, c.value, 1e-5f) << c.time;
    }
    clip->removeReference();
}

TEST_F(KitAnimationClip, ClipsWhoseKeysDoNotMatchTheirCountsSampleAsNothing)
{
    struct SCase
    {
        const char* what;
        int frames, tracks, keys;
    };
    const SCase cases[] = {
        {"a key short", 2, 2, 3},
        {"tracks without frames", 0, 1, 0},
        {"a key too many", 1, 1, 2},
    };
    for (const SCase& c : cases)
    {
        std::vector<hkQsTransformf> keys(c.keys, Qs(5, 5, 5, 30, 2));
        hkaAnimation* clip = MakeClip(1.0f, c.frames, c.tracks, keys, 1, std::vector<hkReal>(c.frames, 7.0f));
        EXPECT_FALSE(clip->isValid()) << c.what;
        hkQsTransformf sampled[2];
        hkReal value = -1.0f;
        clip->sampleTracks(0.5f, sampled, &value);
        for (int track = 0; track < c.tracks; ++track)
            EXPECT_TRUE(sampled[track].isApproximatelyEqual(hkQsTransformf::getIdentity(), 0.0f)) << c.what;
        EXPECT_EQ(value, 0.0f) << c.what;
        clip->removeReference();
    }
}

TEST_F(KitAnimationClip, ExtractedMotionGoesRoundTheClipAsOftenAsItLoops)
{
    // 1 s, 2 m along x, evenly; no rotation.
    hkaAnimation* clip = MakeClip(1.0f, 2, 0, {}, 0, {}, {Qs(0, 0, 0), Qs(2, 0, 0)});
    struct SCase
    {
        hkReal from, to;
        int loops;
        hkReal cropStart, cropEnd, x;
    };
    const SCase cases[] = {
        {0.25f, 0.75f, 0, 0, 0, 1.0f},
        {0.75f, 0.25f, 0, 0, 0, -1.0f},
        {0.75f, 0.25f, 1, 0, 0, 1.0f},
        {0.75f, 0.25f, 3, 0, 0, 5.0f},
        {0.25f, 0.75f, -1, 0, 0, -1.0f},
        {0.25f, 0.75f, -2, 0, 0, -3.0f},
        // The clip cut to 0.25 .. 0.75 (1 m a cycle); times outside it clamp.
        {0.5f, 0.5f, 1, 0.25f, 0.25f, 1.0f},
        {0.7f, 0.3f, 1, 0.25f, 0.25f, 0.2f},
        {0.0f, 1.0f, 0, 0.25f, 0.25f, 1.0f},
        // A huge loop count costs little and stays exact enough.
        {0.0f, 1.0f, 1000000, 0, 0, 2000002.0f},
    };
    for (const SCase& c : cases)
    {
        hkQsTransformf delta;
        clip->getExtractedMotionDeltaReferenceFrame(c.from, c.to, c.loops, delta, c.cropStart, c.cropEnd);
        EXPECT_NEAR(delta.m_translation(0), c.x, 1e-5f * std::fmax(1.0f, std::fabs(c.x)))
            << c.from << " -> " << c.to << " loops " << c.loops;
        EXPECT_NEAR(delta.m_translation(1), 0.0f, 1e-5f);
    }
    clip->removeReference();
}

TEST_F(KitAnimationClip, ExtractedMotionIsInTheFrameOfItsStartAndWithoutMotionTheIdentity)
{
    // 1 s: 1 m along y and a quarter turn about z in all.
    hkaAnimation* clip = MakeClip(1.0f, 2, 0, {}, 0, {}, {Qs(0, 0, 0), Qs(0, 1, 0, 90)});
    struct SCase
    {
        hkReal from, to;
        int loops;
        hkReal x, y, degrees;
    };
    const SCase cases[] = {
        {0.0f, 1.0f, 0, 0, 1, 90},
        // From the half-way frame (0.5 m, 45 degrees): the rest seen from it.
        {0.5f, 1.0f, 0, 0.35355339f, 0.35355339f, 45},
        // The rest of this cycle, then a whole one from the end pose.
        {0.5f, 1.0f, 1, -0.35355339f, 1.06066017f, 135},
    };
    for (const SCase& c : cases)
    {
        hkQsTransformf delta;
        clip->getExtractedMotionDeltaReferenceFrame(c.from, c.to, c.loops, delta);
        EXPECT_NEAR(delta.m_translation(0), c.x, 1e-5f) << c.from << " loops " << c.loops;
        EXPECT_NEAR(delta.m_translation(1), c.y, 1e-5f) << c.from << " loops " << c.loops;
        EXPECT_NEAR(AngleAboutZ(delta.m_rotation), c.degrees, 1e-3f) << c.from << " loops " << c.loops;
    }
    hkQsTransformf frame;
    clip->getExtractedMotionReferenceFrame(0.5f, frame);
    EXPECT_TRUE(frame.isApproximatelyEqual(Qs(0, 0.5f, 0, 45), 1e-5f));
    clip->removeReference();

    hkaAnimation* still = MakeClip(1.0f, 2, 1, {Qs(1, 0, 0), Qs(2, 0, 0)});
    EXPECT_FALSE(still->hasExtractedMotion());
    hkQsTransformf delta = Qs(9, 9, 9, 10);
    still->getExtractedMotionDeltaReferenceFrame(0.0f, 1.0f, 2, delta);
    EXPECT_TRUE(delta.isApproximatelyEqual(hkQsTransformf::getIdentity(), 0.0f));
    still->removeReference();
}
} // namespace
