#pragma once
// Stand-in for the node definitions until they are built: the shared
// definitions runtime nodes are made from, in least form under the real
// names. A definition holds the node id and the own weight settings (fixed
// or master weight, remap points converted as the nodes convert them); an
// animation definition holds the animation resource with its playback
// settings, an animation-slot definition nothing more. Serialize ids stay the
// class tags, no properties script is read, and nothing spawns nodes.
//
// Failure: an animation definition whose resource is missing ("Unable to
// load animation %s!"), holds no binding, or was made for another skeleton
// ("Skeleton from animation '%s' does not match animated skeleton") is
// invalid; nodes made from it play nothing.
//
// Threads: built and read on the main thread.

#include "core/base/String.h"
#include "engine/animation/AnimNodeWeight.h"
#include "squirrel/host/ScriptObject.h"

#include <cstdint>

class CAnimAnimatedSkeleton;
class CHavokRes;

class CAnimNodeDefinition
{
public:
    explicit CAnimNodeDefinition(uint32_t tag)
        : m_serializeId(tag)
    {
    }
    virtual ~CAnimNodeDefinition() = default;
    CAnimNodeDefinition(const CAnimNodeDefinition&) = delete;
    CAnimNodeDefinition& operator=(const CAnimNodeDefinition&) = delete;

    virtual void RecursiveEnableMotionExtraction(bool) {}
    virtual void RecursiveSerializeId() {}

    void SetWeight(float weight) { m_weight.SetWeight(weight); }
    void SetMasterWeight(unsigned index) { m_weight.SetMasterWeight(index); }
    void SetMasterWeightRemapped(unsigned index, float p1, float p2, float p3)
    {
        m_weight.SetMasterWeightRemapped(index, p1, p2, p3);
    }
    void SetMasterWeightRemapped2(unsigned index, float p1, float p2, float p3, float p4)
    {
        m_weight.SetMasterWeightRemapped2(index, p1, p2, p3, p4);
    }

    int m_nodeId = -1;
    uint32_t m_serializeId;
    SAnimNodeWeight m_weight;
};

class CAnimNodeAnimationDefinition : public CAnimNodeDefinition
{
public:
    static constexpr uint32_t Tag = 0x9abcdef1u;

    // The animation resource of that name (GHavokRes), checked against the
    // skeleton's kit skeleton.
    CAnimNodeAnimationDefinition(const String& name, CAnimAnimatedSkeleton* skeleton, bool loop);
    // Releases the resource.
    ~CAnimNodeAnimationDefinition() override;

    void RecursiveEnableMotionExtraction(bool enable) override { m_motionExtraction = enable; }

    CHavokRes* m_resource = nullptr; // one reference held
    bool m_loop;
    bool m_floatTracks = false;
    bool m_motionExtraction = true;
    bool m_reportFinish = true;
    CScriptObject m_properties; // null: no properties script
    float m_initialSpeed;       // 1.0 when looping, else 0.0
    float m_speedScale = 1.0f;
    bool m_valid = true;
};

class CAnimNodeAnimationSlotDefinition : public CAnimNodeDefinition
{
public:
    static constexpr uint32_t Tag = 0x8b12d6adu;

    CAnimNodeAnimationSlotDefinition()
        : CAnimNodeDefinition(Tag)
    {
    }
};
