// The kit file's animation container block: skeletons by their place among
// the file's skeletons, then animations (with their keys), bindings, bone
// attachments and mesh bindings (their mesh among the file's scenes' meshes)
// in container order.
#include "platform/havok/KitAnimationContainer.h"
#include "platform/havok/KitFileObjects.h"

using namespace KitFileFormat;

namespace
{
// Duration, track counts, frame count, the motion's key count.
constexpr int KitAnimationBytes = 4 + 4 + 4 + 4 + 4;
// Least bytes a binding can take: an empty name (2), the animation's index (4), two empty track
// maps (4 each for their lengths) and the blend hint (1), 15 in all. Only a lower bound for Count;
// names and map entries add to it.
constexpr int KitBindingBytes = NameBytes + 4 + 4 + 4 + 1;
// Two empty names, a 4x4 matrix of floats and a 16-bit bone index: 4 + 64 + 2 = 70 bytes at least.
constexpr int KitAttachmentBytes = 2 * NameBytes + 16 * 4 + 2;

// count keys of itemBytes each: refused on reading when they cannot fit in
// what is left (or the count is negative or past an int).
template <class TArchive, class T>
bool KitFileKeys(TArchive& archive, hkArray<T>& keys, hkInt64 count, int itemBytes)
{
    if constexpr (TArchive::Reading)
    {
        // Dividing the bytes left, rather than multiplying the count, cannot overflow: with 400
        // bytes left and 40 a key, at most 10 keys pass. A count that passes is also within an
        // int, which the cast below relies on.
        if (count < 0 || count > hkInt64(archive.BytesLeft() / itemBytes))
            return archive.Fail();
        keys.setSize(static_cast<int>(count));
    }
    else if (keys.getSize() != count)
        return archive.Fail();
    return archive.Ok();
}

// Key counts are not stored for the tracks but derived from the frame and track counts, so those
// must be read and checked before any key. The track counts read here later decide which map
// lengths a binding may have.
template <class TArchive>
bool KitFileTransferAnimation(TArchive& archive, hkaAnimation& animation)
{
    archive.Real(animation.m_duration);
    archive.Value(animation.m_numberOfTransformTracks);
    archive.Value(animation.m_numberOfFloatTracks);
    archive.Value(animation.m_numFrames);
    if constexpr (TArchive::Reading)
    {
        // Checked one by one, because two negative counts would multiply to a plausible key count:
        // -2 frames of -3 tracks gives 6.
        if (animation.m_duration < 0.0f || animation.m_numberOfTransformTracks < 0 ||
            animation.m_numberOfFloatTracks < 0 || animation.m_numFrames < 0)
            return archive.Fail();
        // Without frames the key count is 0 whatever the track count, so the bytes left would not
        // bound it: 0 frames of 1,000,000 tracks needs no key bytes. Frames without tracks pass,
        // as in an animation with motion only.
        if (animation.m_numFrames == 0 &&
            (animation.m_numberOfTransformTracks > 0 || animation.m_numberOfFloatTracks > 0))
            return archive.Fail();
    }
    else if (!animation.isValid())
        return archive.Fail();
    // Keys frame by frame: the transforms of every transform track, then the
    // floats, then the root's motion at every key (or none).
    const hkInt64 frames = animation.m_numFrames;
    // 30 frames of 20 tracks call for 600 keys, 24,000 bytes. The product is taken in 64 bits, and
    // the result needs no test here, since a failure sticks until the Ok() at the end.
    KitFileKeys(archive, animation.m_transforms, frames * animation.m_numberOfTransformTracks, QsTransformBytes);
    for (hkQsTransformf& key : animation.m_transforms)
        TransferQsTransform(archive, key);
    KitFileKeys(archive, animation.m_floats, frames * animation.m_numberOfFloatTracks, 4);
    for (hkReal& key : animation.m_floats)
        archive.Real(key);
    // Unlike the track keys, this count is stored. When writing it is the array's own size; when
    // reading, the stored value replaces it.
    int motionKeys = animation.m_extractedMotion.getSize();
    archive.Count(motionKeys, QsTransformBytes);
    // With 30 frames, 0 or 30 motion keys pass and 29 do not, in both directions.
    if (motionKeys != 0 && motionKeys != animation.m_numFrames)
        return archive.Fail();
    KitFileKeys(archive, animation.m_extractedMotion, motionKeys, QsTransformBytes);
    for (hkQsTransformf& key : animation.m_extractedMotion)
        TransferQsTransform(archive, key);
    return archive.Ok();
}

// A track map: its length is the animation's track count, or 0 (track i
// drives bone or slot i); -1 drives nothing.
template <class TArchive>
bool KitFileTransferTrackMap(TArchive& archive, hkArray<hkInt16>& map, int tracks)
{
    archive.Array(map, 2);
    if constexpr (TArchive::Reading)
    {
        // For 20 tracks a map has 0 or 20 entries. Only reading checks this;
        // WriteAnimationContainer makes the same test before it calls.
        if (!map.isEmpty() && map.getSize() != tracks)
            return archive.Fail();
    }
    for (hkInt16& entry : map)
        archive.Index(entry, 0x7fff, true);
    return archive.Ok();
}

// The animation's index comes before this record and is handled by the callers, because the track
// counts in data must be known before the maps are read.
template <class TArchive>
bool KitFileTransferBinding(TArchive& archive, hkaAnimationBinding& binding, const hkaAnimation& data)
{
    archive.Name(binding.m_originalSkeletonName);
    KitFileTransferTrackMap(archive, binding.m_transformTrackToBoneIndices, data.m_numberOfTransformTracks);
    KitFileTransferTrackMap(archive, binding.m_floatTrackToFloatSlotIndices, data.m_numberOfFloatTracks);
    archive.Enum(binding.m_blendHint, hkaAnimationBinding::NORMAL, hkaAnimationBinding::ADDITIVE);
    return archive.Ok();
}

template <class TArchive>
bool KitFileTransferAttachment(TArchive& archive, hkaBoneAttachment& attachment)
{
    archive.Name(attachment.m_name);
    archive.Name(attachment.m_originalSkeletonName);
    // Column by column: the first four floats are column 0.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            archive.Real(attachment.m_boneFromAttachment(row, column));
    archive.Index(attachment.m_boneIndex, 0x7fff, true);
    return archive.Ok();
}
} // namespace

namespace KitFileObjects
{
// Each list may refer only to what was read before it, so animations precede bindings. After a
// failure Count yields 0 and the remaining loops do not run; false then means the container in the
// resource is incomplete.
bool ReadAnimationContainer(CKitFileIn& in, const char* name, const SSkeletonTable& skeletons, const SMeshTable& meshes,
                            hkResource& resource)
{
    auto* container = new hkaAnimationContainer();
    resource.adoptObject(name, container);
    int count = 0;
    in.Count(count, 4);
    for (int i = 0; i < count && in.Ok(); ++i)
    {
        const hkaSkeleton* skeleton = nullptr;
        // No reference is dropped here, as the skeleton comes from the table and was not created
        // by this loop.
        if (TransferSkeletonRef(in, skeletons, skeleton))
            container->addSkeleton(const_cast<hkaSkeleton*>(skeleton));
    }
    in.Count(count, KitAnimationBytes);
    for (int i = 0; i < count && in.Ok(); ++i)
    {
        auto* animation = new hkaAnimation();
        KitFileTransferAnimation(in, *animation);
        container->addAnimation(animation);
        // Drops the creating reference once the container has the animation. A record that failed
        // is added too, and the loop's Ok() test then stops.
        animation->removeReference();
    }
    in.Count(count, KitBindingBytes);
    for (int i = 0; i < count && in.Ok(); ++i)
    {
        int animation = 0;
        // Must succeed before the index is used below; with no animations in the container every
        // index is refused.
        if (!in.Index(animation, container->m_animations.getSize(), false))
            break;
        auto* binding = new hkaAnimationBinding();
        binding->setAnimation(container->m_animations[animation]);
        KitFileTransferBinding(in, *binding, *container->m_animations[animation]);
        container->addBinding(binding);
        binding->removeReference();
    }
    in.Count(count, KitAttachmentBytes);
    for (int i = 0; i < count && in.Ok(); ++i)
    {
        auto* attachment = new hkaBoneAttachment();
        KitFileTransferAttachment(in, *attachment);
        container->addAttachment(attachment);
        attachment->removeReference();
    }
    in.Count(count, MeshBindingBytes);
    for (int i = 0; i < count && in.Ok(); ++i)
    {
        auto* skin = new hkaMeshBinding();
        TransferMeshBinding(in, meshes, *skin);
        container->addSkin(skin);
        skin->removeReference();
    }
    return in.Ok();
}

// The object must be an hkaAnimationContainer, as the cast is unchecked. On false, part of the
// block may already have been appended.
bool WriteAnimationContainer(CKitFileOut& out, const void* object, const SSkeletonTable& skeletons,
                             const SMeshTable& meshes)
{
    const auto* container = static_cast<const hkaAnimationContainer*>(object);
    out.Array(container->m_skeletons, 0);
    for (hkaSkeleton* skeleton : container->m_skeletons)
    {
        const hkaSkeleton* held = skeleton;
        if (!TransferSkeletonRef(out, skeletons, held))
            return false;
    }
    out.Array(container->m_animations, 0);
    for (hkaAnimation* animation : container->m_animations)
        if (!KitFileTransferAnimation(out, *animation))
            return false;
    out.Array(container->m_bindings, 0);
    for (hkaAnimationBinding* binding : container->m_bindings)
    {
        // A binding names its animation by its place in the container.
        const int animation = container->m_animations.indexOf(binding->getAnimation());
        // Refuses an animation that is not in this container, before it is dereferenced below.
        if (animation < 0)
            return out.Fail();
        out.Value(hkInt32(animation));
        const hkaAnimation& data = *binding->getAnimation();
        // The shared record checks map lengths only when reading, so a length that the loader
        // would refuse is caught here.
        if (!binding->m_transformTrackToBoneIndices.isEmpty() &&
            binding->m_transformTrackToBoneIndices.getSize() != data.m_numberOfTransformTracks)
            return out.Fail();
        if (!binding->m_floatTrackToFloatSlotIndices.isEmpty() &&
            binding->m_floatTrackToFloatSlotIndices.getSize() != data.m_numberOfFloatTracks)
            return out.Fail();
        KitFileTransferBinding(out, *binding, data);
    }
    out.Array(container->m_attachments, 0);
    for (hkaBoneAttachment* attachment : container->m_attachments)
        KitFileTransferAttachment(out, *attachment);
    out.Array(container->m_skins, 0);
    for (hkaMeshBinding* skin : container->m_skins)
        if (!TransferMeshBinding(out, meshes, *skin))
            return false;
    // Also reports failures from the untested calls above, such as an attachment name past the
    // cap.
    return out.Ok();
}
} // namespace KitFileObjects
