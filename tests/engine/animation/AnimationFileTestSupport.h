#pragma once
// Kit files for the animation leaf and cache tests, put into the global file
// system as in-memory files: a skeleton file (the skeleton "Rig": root and
// spine one up) and animation files whose clips are bound to a skeleton by
// name. A clip holds still at its reference transforms unless the test gives
// it keys (two transform tracks, frame-major) or root motion.

#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitAnimationContainer.h"
#include "platform/havok/KitRootLevelContainer.h"
#include "tests/engine/resource/ResourceTestSupport.h"
#include "tools/kitwriter/KitWriter.h"

#include <string>
#include <vector>

struct SClipFixture
{
    float duration = 1.0f;
    int frames = 0;                         // 0: no tracks
    std::vector<hkQsTransformf> keys;       // frames x 2 tracks
    std::vector<hkQsTransformf> rootMotion; // empty, or one per frame
};

class CAnimationFileTest : public CResourceTest
{
protected:
    static constexpr const char* SkeletonName = "Rig";

    // "<path>.hkt" holding the skeleton "Rig" in an animation container.
    void AddSkeletonFile(const std::string& path)
    {
        hkaSkeleton* rig = KitWriter::MakeSkeleton(SkeletonName, {{"root", -1, {0, 0, 0}}, {"spine", 0, {0, 0, 1}}});
        auto* container = new hkaAnimationContainer();
        container->addSkeleton(rig);
        Save(path, container, rig);
        rig->removeReference();
    }

    // "<path>.hkt" holding one binding per clip, each made for skeleton.
    void AddAnimationFile(const std::string& path, const std::vector<SClipFixture>& clips,
                          const char* skeleton = SkeletonName)
    {
        auto* container = new hkaAnimationContainer();
        for (const SClipFixture& clip : clips)
        {
            auto* animation = new hkaAnimation();
            animation->m_duration = clip.duration;
            animation->m_numFrames = clip.frames;
            animation->m_numberOfTransformTracks = clip.frames > 0 ? 2 : 0;
            for (const hkQsTransformf& key : clip.keys)
                animation->m_transforms.pushBack(key);
            for (const hkQsTransformf& frame : clip.rootMotion)
                animation->m_extractedMotion.pushBack(frame);
            auto* binding = new hkaAnimationBinding();
            binding->m_originalSkeletonName = skeleton;
            binding->setAnimation(animation);
            container->addAnimation(animation);
            container->addBinding(binding);
            binding->removeReference();
            animation->removeReference();
        }
        Save(path, container, nullptr);
    }

    // Clips of those lengths, without tracks.
    static std::vector<SClipFixture> Clips(std::initializer_list<float> durations)
    {
        std::vector<SClipFixture> clips;
        for (float duration : durations)
        {
            SClipFixture clip;
            clip.duration = duration;
            clips.push_back(clip);
        }
        return clips;
    }

private:
    // Saves the container (and the skeleton as its own entry) and takes over
    // the container's reference.
    void Save(const std::string& path, hkaAnimationContainer* container, hkaSkeleton* skeleton)
    {
        hkRootLevelContainer file;
        if (skeleton)
            file.m_namedVariants.pushBack(
                hkRootLevelContainer::NamedVariant("Rig", skeleton, hkaSkeleton::staticClass()));
        file.m_namedVariants.pushBack(
            hkRootLevelContainer::NamedVariant("Animation Container", container, hkaAnimationContainer::staticClass()));
        const std::vector<uint8_t> bytes = KitWriter::SaveToBytes(file);
        ASSERT_FALSE(bytes.empty()) << path;
        AddFile(path + ".hkt", std::string(bytes.begin(), bytes.end()));
        container->removeReference();
    }
};
