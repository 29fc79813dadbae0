#pragma once
// A sample actor's blend tree made in code, for the saved-state fuzz target
// and bench: "Legs" (active at start) of "Default", "Walk" and "Run" with
// the custom slot states, "Arms" (active) of "Default" and "Wave", "Face"
// (inactive) of "Default" and "Talk", all under one root blend; one custom
// handler "Hand", a scalar and a vector input property, two private values
// and four master weights. Each state's leaf is an animation of the given
// clips in turn on the definition's skeleton, or an empty blend without
// clips (a skeleton without bones then does). AddSampleActorFiles puts a
// rig and clips for it into the file system as in-memory kit files.
//
// Threads: one, as the controller.

#include "core/files/FileSystem.h"
#include "engine/animation/AnimNodeDefinition.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/blendtree/BlendTreeController.h"
#include "engine/blendtree/BlendTreeControllerDefinition.h"
#include "engine/blendtree/BlendTreeCustomEventHandler.h"
#include "engine/blendtree/BlendTreeCustomEventHandlerDefinition.h"
#include "engine/blendtree/BlendTreeFSM.h"
#include "tests/engine/animation/AnimationTestSupport.h"

#include <cmath>

#include <initializer_list>
#include <string>
#include <vector>

namespace BlendTreeSample
{
class CPlainHandlerDefinition final : public CBlendTreeCustomEventHandlerDefinition
{
public:
    using CBlendTreeCustomEventHandlerDefinition::CBlendTreeCustomEventHandlerDefinition;
    CBlendTreeCustomEventHandler* SpawnInstance(const CBlendTreeControllerDefinition::CSpawnContext&,
                                                CBlendTreeController* controller) const override
    {
        return new CBlendTreeCustomEventHandler(this, controller);
    }
};

// "<rig>.hkt": a chain of that many bones, 0.1 apart, as the skeleton
// rigName; "<clip>.hkt" for each clip: one track per bone over frames keys,
// the bones swinging about x, clip i lasting 1 + 0.2 i seconds.
inline void AddSampleActorFiles(const std::string& rig, const char* rigName, int bones,
                                const std::vector<std::string>& clips, int frames)
{
    std::vector<KitWriter::SBone> chain;
    for (int bone = 0; bone < bones; ++bone)
        chain.push_back({"bone" + std::to_string(bone), bone - 1, {0.0f, 0.0f, 0.1f}});
    const std::string rigFile = AnimationTest::SkeletonFile(rigName, chain);
    GFileSystem.SetVirtualFile(String((rig + ".hkt").c_str()), rigFile.data(), uint32_t(rigFile.size()));
    for (size_t c = 0; c < clips.size(); ++c)
    {
        AnimationTest::SClip clip;
        clip.duration = 1.0f + 0.2f * float(c);
        clip.frames = frames;
        clip.transformTracks = bones;
        for (int frame = 0; frame < frames; ++frame)
            for (int bone = 0; bone < bones; ++bone)
            {
                hkQsTransformf key;
                key.setIdentity();
                key.m_translation.set(0.0f, 0.0f, 0.1f);
                key.m_rotation.setAxisAngle(hkVector4f(1, 0, 0),
                                            0.3f * std::sin(0.2f * float(frame + bone) + float(c)));
                clip.transforms.push_back(key);
            }
        const std::string file = AnimationTest::AnimationFile({clip}, rigName);
        GFileSystem.SetVirtualFile(String((clips[c] + ".hkt").c_str()), file.data(), uint32_t(file.size()));
    }
}

inline void IgnoreFloat(CBlendTreeController&, float) {}
inline void IgnoreVector(CBlendTreeController&, const Vec2&) {}

class CSampleActorDefinition final : public CBlendTreeControllerDefinition
{
public:
    // Takes the skeleton (may be null without clips).
    CSampleActorDefinition(CAnimAnimatedSkeleton* skeleton, std::vector<std::string> clips)
        : m_clips(std::move(clips))
    {
        m_skeleton = skeleton;
        auto* root = new CAnimNodeBlendDefinition();
        m_rootNode = root;
        CBlendTreeFSMDefinition* legs = Machine(*root, "Legs", {"Default", "Walk", "Run"}, true);
        SpawnCustomAnimationSlot(legs, m_customSlotStates);
        Machine(*root, "Arms", {"Default", "Wave"}, true);
        Machine(*root, "Face", {"Default", "Talk"}, false);
        AddCustomEventHandler(new CPlainHandlerDefinition(String("Hand"), false));
        m_inputPropertyDefs.PushBack(CInputPropertyDef(CInputPropertyDef::SCALAR, 2.0f, &IgnoreFloat));
        m_inputPropertyDefs.PushBack(CInputPropertyDef(1.0f, &IgnoreVector));
        DefinePrivateValue(0.5f, String("Timer"));
        DefinePrivateValue(1.0f);
    }

private:
    CBlendTreeFSMDefinition* Machine(CAnimNodeBlendDefinition& root, const char* name,
                                     std::initializer_list<const char*> states, bool activeAtStart)
    {
        auto* select = new CAnimNodeSelectDefinition();
        root.AddChild(select);
        CBlendTreeFSMDefinition* fsm = SpawnFSM(String(name), select, 0, activeAtStart);
        for (const char* state : states)
        {
            CAnimNodeDefinition* node =
                m_clips.empty() ? static_cast<CAnimNodeDefinition*>(new CAnimNodeBlendDefinition())
                                : new CAnimNodeAnimationDefinition(
                                      String(m_clips[m_nextClip++ % m_clips.size()].c_str()), m_skeleton, true);
            node->m_nodeId = m_nextNodeId++;
            const int index = fsm->AddState(String(state), node, nullptr);
            fsm->AddTransition(0, index, CBlendTreeEvent(CBlendTreeEvent::PLAY, String(state)), 0.2f, nullptr);
            fsm->AddTransition(index, 0, CBlendTreeEvent(CBlendTreeEvent::STOP, String(state)), 0.2f, nullptr);
        }
        return fsm;
    }

    std::vector<std::string> m_clips;
    size_t m_nextClip = 0;
};

class CSampleActorController final : public CBlendTreeController
{
public:
    using CBlendTreeController::CBlendTreeController;
    unsigned GetMasterWeightsCount() const override { return 4; }
};
} // namespace BlendTreeSample
