#pragma once
// The animation kit's container of a kit file's animation data, in least
// form: its skeletons, animations, the bindings of animations to skeletons,
// bone attachments and mesh bindings (skins). Kit files carry it as one
// block (platform/havok/KitFile.h); skeletons are shared with the file's
// skeleton entries.
//
// An animation here is its duration and track counts (sampling comes with
// the animated skeleton); a binding names the skeleton it was made for and
// maps the animation's tracks to bones and float slots; an attachment names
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

class hkaAnimation : public hkReferencedObject
{
public:
    static const hkClass& staticClass();

    hkReal m_duration = 0.0f; // seconds
    int m_numberOfTransformTracks = 0;
    int m_numberOfFloatTracks = 0;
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
