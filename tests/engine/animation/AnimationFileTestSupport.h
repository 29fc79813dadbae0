#pragma once
// Kit files for the animation leaf and cache tests, put into the global file
// system as in-memory files: a skeleton file (the skeleton "Rig": root and
// spine one up) and animation files of one binding per clip
// (AnimationTestSupport.h), each made for a skeleton by name.

#include "tests/engine/animation/AnimationTestSupport.h"
#include "tests/engine/resource/ResourceTestSupport.h"

#include <initializer_list>
#include <string>
#include <vector>

class CAnimationFileTest : public CResourceTest
{
protected:
    static constexpr const char* SkeletonName = "Rig";

    // "<path>.hkt" holding the skeleton "Rig".
    void AddSkeletonFile(const std::string& path)
    {
        AddFile(path + ".hkt",
                AnimationTest::SkeletonFile(SkeletonName, {{"root", -1, {0, 0, 0}}, {"spine", 0, {0, 0, 1}}}));
    }

    // "<path>.hkt" holding one binding per clip, each made for skeleton.
    void AddAnimationFile(const std::string& path, const std::vector<AnimationTest::SClip>& clips,
                          const char* skeleton = SkeletonName)
    {
        const std::string bytes = AnimationTest::AnimationFile(clips, skeleton);
        ASSERT_FALSE(bytes.empty()) << path;
        AddFile(path + ".hkt", bytes);
    }

    // Clips of those lengths, without tracks.
    static std::vector<AnimationTest::SClip> Clips(std::initializer_list<float> durations)
    {
        std::vector<AnimationTest::SClip> clips;
        for (float duration : durations)
        {
            AnimationTest::SClip clip;
            clip.duration = duration;
            clips.push_back(clip);
        }
        return clips;
    }
};
