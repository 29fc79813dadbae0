#pragma once
// The animation kit's container of a kit file's animation data, in least
// form: its skeletons, animations, the bindings of animations to skeletons,
// bone attachments and mesh bindings (skins). Kit files carry it as one
// block (platform/havok/KitFile.h); skeletons are shared with the file's
// skeleton entries.
//
// An animation (a clip) is evenly sampled: m_numFrames keys over its
// duration, each holding one transform per transform track and one value per
// float track, and optionally the root's extracted motion at every key. A
// binding names the skeleton it was made for and maps the animation's tracks
// to bones and float slots; an attachment names
// a bone and the attachment's frame relative to it; a mesh binding names a
// mesh of the file's scene (platform/havok/KitScene.h) and gives, for each
// bone of its skeleton, the bone's transform from the mesh's space.
//
// The container holds one reference on every object in its arrays (release
// on destruction); a binding one on its animation, a mesh binding one on its
// mesh.
//
// Threads: one object belongs to one thread at a time; a loaded container
// that no one changes may be read from several.

#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitArray.h"
#include "platform/havok/KitBase.h"
#include "platform/havok/KitClass.h"
#include "platform/havok/KitMath.h"
#include "platform/havok/KitRefPtr.h"
#include "platform/havok/KitSceneMesh.h"
#include "platform/havok/KitString.h"

// Sampling reads the keys as they stand: an animation whose arrays do not
// hold m_numFrames keys of its track counts (see isValid) samples as the
// identity and zero floats. Times are clamped to [0, duration].
class hkaAnimation : public hkReferencedObject
{
public:
    static const hkClass& staticClass();

    hkReal m_duration = 0.0f; // seconds
    int m_numberOfTransformTracks = 0;
    int m_numberOfFloatTracks = 0;
    // Keys at i * duration / (frames - 1); one key holds still. At least 1
    // when there are tracks or extracted motion.
    int m_numFrames = 0;
    hkArray<hkQsTransformf> m_transforms;      // frame-major: [frame * transform tracks + track]
    hkArray<hkReal> m_floats;                  // frame-major: [frame * float tracks + track]
    hkArray<hkQsTransformf> m_extractedMotion; // empty, or the root's motion since time 0 at every key

    // The arrays hold m_numFrames keys of the track counts (and the
    // extracted motion none or one per key).
    bool isValid() const;

    // The key before the time and how far (0..1) the time is towards the
    // next one.
    void getFrameAndDelta(hkReal time, int& frameOut, hkReal& deltaOut) const;
    // Between two keys at t (0..1): translation and scale interpolated
    // linearly, rotation normalised-linearly on a's hemisphere.
    static void interpolateKeys(const hkQsTransformf& a, const hkQsTransformf& b, hkReal t, hkQsTransformf& out)
    {
        out.m_translation.setInterpolate(a.m_translation, b.m_translation, t);
        out.m_scale.setInterpolate(a.m_scale, b.m_scale, t);
        const hkReal towards = a.m_rotation.m_vec.dot4(b.m_rotation.m_vec) < 0.0f ? -t : t;
        out.m_rotation.m_vec.setMul(a.m_rotation.m_vec, 1.0f - t);
        out.m_rotation.m_vec.setAddMul(out.m_rotation.m_vec, b.m_rotation.m_vec, towards);
        out.m_rotation.normalize();
    }
    // One track between two keys (interpolateKeys).
    void sampleTransformTrack(int frame, hkReal delta, int track, hkQsTransformf& out) const;
    hkReal sampleFloatTrack(int frame, hkReal delta, int track) const;
    // Every track at a local time; either output may be null.
    void sampleTracks(hkReal time, hkQsTransformf* transformsOut, hkReal* floatsOut) const;

    bool hasExtractedMotion() const { return !m_extractedMotion.isEmpty(); }
    // The root's motion from time 0 to the time; identity without motion.
    void getExtractedMotionReferenceFrame(hkReal time, hkQsTransformf& frameOut) const;
    // The root's change from time to nextTime, expressed in the frame at
    // time, going round the clip |loops| times in between (forward for
    // positive loops, backward for negative ones) where the clip runs from
    // cropStartAmount to duration - cropEndAmount.
    void getExtractedMotionDeltaReferenceFrame(hkReal time, hkReal nextTime, int loops, hkQsTransformf& deltaOut,
                                               hkReal cropStartAmount = 0.0f, hkReal cropEndAmount = 0.0f) const;
};

class hkaAnimationBinding : public hkReferencedObject
{
public:
    enum BlendHint : hkInt8
    {
        NORMAL = 0,
        ADDITIVE = 1
    };

    static const hkClass& staticClass();

    hkaAnimationBinding() = default;
    ~hkaAnimationBinding() override;
    hkaAnimationBinding(const hkaAnimationBinding&) = delete;
    hkaAnimationBinding& operator=(const hkaAnimationBinding&) = delete;

    // Takes a reference on the animation and gives up the old one.
    void setAnimation(hkaAnimation* animation);
    hkaAnimation* getAnimation() const { return m_animation; }

    // The track that drives the bone; -1 when none does.
    int findTrackIndexFromBoneIndex(int bone) const;
    // The bone (or float slot) the track drives; -1 when none.
    int getBoneIndexFromTrack(int track) const;
    int getFloatSlotIndexFromTrack(int track) const;
    // Whether the binding was made for that skeleton: the names match
    // exactly. False for a null skeleton.
    bool matchesSkeleton(const hkaSkeleton* skeleton) const;

    hkStringPtr m_originalSkeletonName;
    hkArray<hkInt16> m_transformTrackToBoneIndices; // by track; empty: track i drives bone i
    hkArray<hkInt16> m_floatTrackToFloatSlotIndices;
    BlendHint m_blendHint = NORMAL;

private:
    hkaAnimation* m_animation = nullptr;
};

class hkaBoneAttachment : public hkReferencedObject
{
public:
    static const hkClass& staticClass();

    hkStringPtr m_name;
    hkStringPtr m_originalSkeletonName;
    hkMatrix4f m_boneFromAttachment;
    hkInt16 m_boneIndex = -1;
};

class hkaMeshBinding : public hkReferencedObject
{
public:
    static const hkClass& staticClass();

    hkStringPtr m_name;
    hkRefPtr<hkxMesh> m_mesh; // may be null
    // By bone: the bone's transform from the skin mesh's space (the inverse
    // of its bind pose in model space).
    hkArray<hkTransformf> m_boneFromSkinMeshTransforms;
};

class hkaAnimationContainer : public hkReferencedObject
{
public:
    static const hkClass& staticClass();

    hkaAnimationContainer() = default;
    ~hkaAnimationContainer() override;
    hkaAnimationContainer(const hkaAnimationContainer&) = delete;
    hkaAnimationContainer& operator=(const hkaAnimationContainer&) = delete;

    // Each takes a reference; null is ignored.
    void addSkeleton(hkaSkeleton* skeleton);
    void addAnimation(hkaAnimation* animation);
    void addBinding(hkaAnimationBinding* binding);
    void addAttachment(hkaBoneAttachment* attachment);
    void addSkin(hkaMeshBinding* skin);

    hkArray<hkaSkeleton*> m_skeletons;
    hkArray<hkaAnimation*> m_animations;
    hkArray<hkaAnimationBinding*> m_bindings;
    hkArray<hkaBoneAttachment*> m_attachments;
    hkArray<hkaMeshBinding*> m_skins;
};
