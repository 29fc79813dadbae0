#pragma once
// The leaves of an animated skeleton's node tree. CAnimNodeAnimation plays
// one animation resource through its own control (CAnimAnimationControl):
// when the weight reaching the leaf becomes non-zero the control joins the
// kit's animated skeleton (eased in at once), when it falls to zero it
// leaves. The weight becomes the control's master weight and the per-bone
// weights its track weights (bytes, weight x 255). A leaf reports every wrap
// of its control while weighted to the skeleton's blend-tree controller
// (OnAnimationFinished with its finish id), so one that plays once reports
// once, at its end; it feeds its events handler with its progress.
//
// CAnimNodeAnimationSlot plays an animation chosen at run time through the
// custom animation cache (engine/animation/CustomAnimationCache.h). It is
// empty (no resource), loaded (resource, cache slot and control) or failed
// (resource kept after a skeleton mismatch, no control, no cache slot); a
// loaded slot unloads itself when a propagation reaches it with weight 0
// while it is inactive.
//
// Failure: "Empty animation node in '%s'!\n", "Unable to load animation
// '%s'\n", "Unable to activate animation node %s\n", "Unable to deactivate
// animation node\n" (priority 4) and "Skeleton from animation '%s' does not
// match animated skeleton\n" (priority 8); the node stays usable and plays
// nothing, answering its queries with 0, null, "<invalid>", "Empty
// animation" or "Animation invalid".
//
// Threads: as the node tree: only the thread that ticks the skeleton.

#include "core/base/String.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/animation/AnimNode.h"
#include "platform/havok/KitAnimationControl.h"

#include <vector>

class CAnimAnimationControl;
class CAnimNodeAnimationDefinition;
class CAnimNodeAnimationSlotDefinition;
class CAnimationCacheSlot;
class CAnimationEventsHandler;
class CHavokRes;

class CAnimNodeAnimation : public CAnimNode, public hkaDefaultAnimationControlListener
{
public:
    // From a definition: its weight settings; a finish id when it asks for
    // finish reports; its resource, loop flag and initial speed when valid.
    CAnimNodeAnimation(const CAnimNodeAnimationDefinition& definition, CAnimAnimatedSkeleton* skeleton);
    // A script's leaf: fixed weight 1.0, the animation of that name
    // (GHavokRes), speed 1.0.
    CAnimNodeAnimation(CAnimAnimatedSkeleton* skeleton, const String& name, bool loop);
    // Leaves the control's listeners and drops the node's reference on it,
    // deletes the events handler (and drops the events scheduled for the
    // node) and releases the resource.
    ~CAnimNodeAnimation() override;

    void OnDeactivation() override;
    void UpdateRecursive(float weight, const float* boneWeights, float* rootMotionScale) override;
    String GetDescription() override;
    String GetName() const override;
    // Like SetSpeed on a leaf that is not stopped (speed 0), overflow count
    // kept.
    void RecursiveOverrideSpeed(float speed) override;
    void SetProgress(float seconds) override;
    float GetProgress() const override;
    void SetProgressNormalized(float fraction) override;
    // 0 without control or for a chain of length 0, else clamped to [0, 1].
    float GetProgressNormalized() const override;
    // Speed x the definition's speed scale; overflow count 0.
    void SetSpeed(float speed) override;
    float GetSpeed() const override;
    float* Debug_GetSpeedPointer() override;
    CAnimNodeAnimation* AsAnimationNode() override { return this; }
    // Saved state: the control's playback speed and local time (0 and 0
    // without control; ignored when read without control; a chain's offset
    // and binding are not saved). The checksum hashes both, and the
    // resource's path when the leaf holds one.
    uint32_t CalculateChecksum() const override;
    void SerializeState(BinarySerialization::CSerializationBuffer& buffer) const override;
    void DeserializeState(const BinarySerialization::CDeserializationBuffer& buffer) override;

    // The resource's path, "<invalid>" without control.
    String GetAnimationName() const;
    // Replaces the events handler by a new one over the chain's length.
    void CreateEventsHandler(int agentId, unsigned entityId);
    CAnimationEventsHandler* GetEventsHandler() const { return m_eventsHandler; }
    // A weight that reads as the float 0 becomes the fixed weight 1.0; the
    // control joins the kit skeleton.
    void DynamicActivate(CAnimAnimatedSkeleton* skeleton);
    // The root's extracted motion at the time (the resource must hold
    // exactly one animation): (0, 0, 0) and the identity otherwise.
    Vec3 GetAnimationTransposition(float time) const;
    Quaternion GetAnimationRotation(float time) const;
    // The chain's length; 0 without control.
    float GetAnimationLength() const;
    CAnimAnimationControl* GetAnimation() const { return m_control; }
    CHavokRes* GetResource() const { return m_resource; }
    int GetFinishId() const { return m_finishId; }

    // --- Listener of the control ---
    // A wrap while weighted: the controller's OnAnimationFinished(finish id).
    void loopOverflowCallback(hkaDefaultAnimationControl* control, hkReal deltaTime, hkUint32 overflows) override;
    void loopUnderflowCallback(hkaDefaultAnimationControl* control, hkReal deltaTime, hkUint32 underflows) override;
    void easedInCallback(hkaDefaultAnimationControl*, hkReal) override {}
    void easedOutCallback(hkaDefaultAnimationControl*, hkReal) override {}

protected:
    // For slots: registered in the node list only, no resource, no control.
    CAnimNodeAnimation(CAnimAnimatedSkeleton* skeleton, const CAnimNodeDefinition* definition, int finishId);

    // A new control over binding 0 of the resource: eased out, master
    // weight 0, this node its listener.
    void SetupControl(bool loop, float speed);
    // Out of the control's listeners, the node's reference dropped.
    void DropControl();
    void ReleaseResource();
    void ReportFinished(hkaDefaultAnimationControl* control);
    // Reads the leaf's chunk; the speed and local time reach the control
    // only with toControl.
    void DeserializeLeafState(const BinarySerialization::CDeserializationBuffer& buffer, bool toControl);

    CAnimAnimationControl* m_control = nullptr; // one reference owned
    CHavokRes* m_resource = nullptr;            // one reference held
    CAnimationEventsHandler* m_eventsHandler = nullptr;
    int m_finishId = -1;

private:
    // The definition's speed scale, 1 without definition.
    float GetSpeedScale() const;
    // The bone-to-track table for the control's current binding, made anew
    // when the control moves to another binding.
    const hkInt16* BoneTracks(const hkaAnimationBinding* binding);

    // The control's track of each bone of the skeleton, -1 where none
    // drives it, for m_boneTracksBinding: looking a bone up in a binding's
    // track list is a scan of the list, too slow for every bone on every
    // tick. The resource keeps its bindings while it is held.
    std::vector<hkInt16> m_boneTracks;
    const hkaAnimationBinding* m_boneTracksBinding = nullptr;
    // The bone weights the control's track weights were last written from,
    // valid until the table is made again.
    std::vector<float> m_appliedBoneWeights;
    bool m_appliedBoneWeightsValid = false;
};

class CAnimNodeAnimationSlot : public CAnimNodeAnimation
{
public:
    // Empty; the finish id is the definition's node id.
    CAnimNodeAnimationSlot(const CAnimNodeAnimationSlotDefinition& definition, CAnimAnimatedSkeleton* skeleton);
    // Releases the cache slot, then as a leaf.
    ~CAnimNodeAnimationSlot() override;

    // Plays the named animation from the cache (with cachedOnly only one it
    // already holds); false when there is none or it was made for another
    // skeleton. The same animation with the same loop flag keeps playing.
    bool LoadAnimation(const String& name, bool loop, bool cachedOnly);

    void UpdateRecursive(float weight, const float* boneWeights, float* rootMotionScale) override;
    void SetSpeed(float speed) override;
    void RecursiveOverrideSpeed(float speed) override;
    // Saved state: the loop flag and the resource's path ("" when empty),
    // then the leaf's chunk. A saved path is loaded (LoadAnimation, not
    // cached only) with the saved flag before the leaf's values are read;
    // a slot that keeps its own animation (an empty path, or one that fails
    // to load) keeps its control's speed and time as well.
    void SerializeState(BinarySerialization::CSerializationBuffer& buffer) const override;
    void DeserializeState(const BinarySerialization::CDeserializationBuffer& buffer) override;

    bool IsLooping() const { return m_loop; }
    CAnimationCacheSlot* GetCacheSlot() const { return m_cacheSlot; }

private:
    // Handler, control, resource and cache slot all go.
    void Unload();

    bool m_loop = false;
    CAnimationCacheSlot* m_cacheSlot = nullptr; // one user held
};
