// The kit file's framing (header, blocks, end block), the detection of the
// kit's own formats, and the skeleton and mapper blocks. A load builds its
// objects into a resource as the blocks come; a refused file releases the
// resource and with it everything made so far.
#include "platform/havok/KitFile.h"

#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitAnimationContainer.h"
#include "platform/havok/KitError.h"
#include "platform/havok/KitFileFormat.h"
#include "platform/havok/KitFileObjects.h"
#include "platform/havok/KitScene.h"
#include "platform/havok/KitShapes.h"

#include <cstdio>
#include <cstring>

using namespace KitFileFormat;

namespace
{
// Warning ids of the kit file loader and saver.
constexpr int KitFileRefusedId = 0x6b660001;
constexpr int KitFileSaveFailedId = 0x6b660002;

using ErrorDetails = hkSerializeUtil::ErrorDetails;

// Warns, fills in the details if the caller passed any, and answers null, so that a load can
// return the refusal in one statement.
hkResource* KitFileRefuse(ErrorDetails* details, ErrorDetails::ErrorId id, const char* reason)
{
    char text[256];
    std::snprintf(text, sizeof(text), "Kit file refused: %s", reason);
    HK_KIT_WARN(KitFileRefusedId, text);
    if (details)
    {
        details->id = id;
        details->defaultMessage = text;
    }
    return nullptr;
}

// The kit's own formats, by their first bytes: binary packfiles and
// tagfiles by their magic words, XML files by their first tag.
const char* KitFileForeignFormat(const hkUint8* bytes, int size)
{
    hkUint32 words[2] = {};
    // With fewer than eight bytes the words stay zero and match neither pair of magic words.
    if (size >= 8)
        std::memcpy(words, bytes, 8);
    if (words[0] == 0x57e0e057 && words[1] == 0x10c0c010)
        return "the kit's binary packfile format";
    if (words[0] == 0xcab00d1e && words[1] == 0xd011face)
        return "the kit's binary tagfile format";
    // A UTF-8 byte order mark is stepped over first, then white space. For the bytes EF BB BF 20
    // 3C, at goes from 3 to 4 and finds the '<'. Any data whose first visible character is '<'
    // counts as XML.
    int at = size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    while (at < size && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n'))
        ++at;
    if (at < size && bytes[at] == '<')
        return "the kit's XML format";
    return nullptr;
}

// Spells a tag from its lowest byte to its highest for use in messages. Bytes outside the
// printable ASCII range become '?', so a damaged tag still gives readable text: 0x00434241 becomes
// "ABC?".
void KitFileTagText(hkUint32 tag, char (&text)[5])
{
    for (int i = 0; i < 4; ++i)
    {
        const char c = static_cast<char>(tag >> (8 * i));
        text[i] = c >= ' ' && c <= '~' ? c : '?';
    }
    text[4] = 0;
}

// The terms follow the fields that KitFileTransferSkeleton moves for one bone: name, one-byte
// flag, two-byte parent index, pose transform. A field added to that loop has to be counted here
// as well.
constexpr int KitFileBoneBytes = NameBytes + 1 + 2 + QsTransformBytes;
constexpr int KitFileLocalFrameBytes = NameBytes + 2 + TransformBytes;

// The same code reads and writes, so the order of these calls is the file layout, and changing it
// changes both directions at once. Most steps are not checked one by one; the archive's Ok at the
// end gives the result.
template <class TArchive>
bool KitFileTransferSkeleton(TArchive& archive, hkaSkeleton& skeleton)
{
    archive.Name(skeleton.m_name);
    archive.Array(skeleton.m_bones, KitFileBoneBytes);
    const int bones = skeleton.m_bones.getSize();
    // Only the bone array goes through Array; the parents and the pose share its count. Reading
    // therefore sizes them from it, and writing refuses a skeleton whose arrays differ, because
    // the loop below indexes all three with one counter.
    if constexpr (TArchive::Reading)
    {
        skeleton.m_parentIndices.setSize(bones);
        skeleton.m_referencePose.setSize(bones);
    }
    else if (skeleton.m_parentIndices.getSize() != bones || skeleton.m_referencePose.getSize() != bones)
    {
        return archive.Fail(); // the per-bone arrays differ in length
    }
    for (int bone = 0; bone < bones; ++bone)
    {
        archive.Name(skeleton.m_bones[bone].m_name);
        archive.Bool(skeleton.m_bones[bone].m_lockTranslation);
        // Parents come before their bones.
        archive.Index(skeleton.m_parentIndices[bone], bone, true);
        TransferQsTransform(archive, skeleton.m_referencePose[bone]);
    }
    archive.Array(skeleton.m_floatSlots, NameBytes);
    for (hkStringPtr& slot : skeleton.m_floatSlots)
        archive.Name(slot);
    archive.Array(skeleton.m_referenceFloats, 4);
    for (hkReal& value : skeleton.m_referenceFloats)
        archive.Real(value);
    archive.Array(skeleton.m_localFrames, KitFileLocalFrameBytes);
    for (hkaSkeleton::LocalFrameOnBone& frame : skeleton.m_localFrames)
    {
        archive.Name(frame.m_name);
        // A frame may sit on any bone, so the limit is the full bone count, unlike a parent index,
        // which is limited by its bone's own number.
        archive.Index(frame.m_boneIndex, bones, false);
        TransferTransform(archive, frame.m_localFrame);
    }
    return archive.Ok();
}

// Two bone indices of two bytes each and one transform; a chain has a start and an end on both
// sides, hence four indices and two transforms.
constexpr int KitFileSimpleMappingBytes = 2 * 2 + QsTransformBytes;
constexpr int KitFileChainMappingBytes = 4 * 2 + 2 * QsTransformBytes;

template <class TArchive>
bool KitFileTransferMapperData(TArchive& archive, const KitFileObjects::SSkeletonTable& skeletons,
                               hkaSkeletonMapperData& data)
{
    // Both references must be resolved before anything else: the bone counts that limit every
    // index below are taken from these two skeletons, and they are dereferenced right after this
    // check.
    if (!KitFileObjects::TransferSkeletonRef(archive, skeletons, data.m_skeletonA) ||
        !KitFileObjects::TransferSkeletonRef(archive, skeletons, data.m_skeletonB))
        return false;
    const int bonesA = data.m_skeletonA->m_bones.getSize();
    const int bonesB = data.m_skeletonB->m_bones.getSize();
    archive.Array(data.m_simpleMappings, KitFileSimpleMappingBytes);
    for (hkaSkeletonMapperData::SimpleMapping& mapping : data.m_simpleMappings)
    {
        archive.Index(mapping.m_boneA, bonesA, false);
        archive.Index(mapping.m_boneB, bonesB, false);
        TransferQsTransform(archive, mapping.m_aFromBTransform);
    }
    archive.Array(data.m_chainMappings, KitFileChainMappingBytes);
    for (hkaSkeletonMapperData::ChainMapping& mapping : data.m_chainMappings)
    {
        archive.Index(mapping.m_startBoneA, bonesA, false);
        archive.Index(mapping.m_endBoneA, bonesA, false);
        archive.Index(mapping.m_startBoneB, bonesB, false);
        archive.Index(mapping.m_endBoneB, bonesB, false);
        TransferQsTransform(archive, mapping.m_startAFromBTransform);
        TransferQsTransform(archive, mapping.m_endAFromBTransform);
    }
    // Unmapped bones belong to skeleton B, so their indices are limited by its bone count.
    archive.Array(data.m_unmappedBones, 2);
    for (hkInt16& bone : data.m_unmappedBones)
        archive.Index(bone, bonesB, false);
    archive.Bool(data.m_keepUnmappedLocal);
    archive.Enum(data.m_mappingType, hkaSkeletonMapperData::HK_RAGDOLL_MAPPING,
                 hkaSkeletonMapperData::HK_RETARGETING_MAPPING);
    return archive.Ok();
}

// One load: the resource being filled and the skeletons read so far.
struct SKitFileLoad
{
    // Released by load when a block is refused, and handed to load's caller otherwise.
    hkResource* resource;
    // Filled as the blocks are read, so a block can refer only to skeletons that came before it in
    // the file.
    KitFileObjects::SSkeletonTable skeletons;
    KitFileObjects::SMeshTable meshes;
};

bool KitFileReadSkeleton(CKitFileIn& in, const char* name, SKitFileLoad& load)
{
    auto* skeleton = new hkaSkeleton();
    // The resource gets the skeleton before it is filled, so a failed transfer needs no clean-up
    // here: releasing the resource covers the half-read object too.
    load.resource->adoptObject(name, skeleton);
    if (!KitFileTransferSkeleton(in, *skeleton))
        return false;
    // The table grows in block order. save fills its own table in container order and writes the
    // skeletons in that same order, so a position means the same skeleton on both sides.
    load.skeletons.pushBack(skeleton);
    return true;
}

bool KitFileReadMapper(CKitFileIn& in, const char* name, SKitFileLoad& load)
{
    // The data is read into a local first and the mapper is made only after it is complete, so a
    // failure leaves no object behind.
    hkaSkeletonMapperData data;
    if (!KitFileTransferMapperData(in, load.skeletons, data))
        return false;
    load.resource->adoptObject(name, new hkaSkeletonMapper(data));
    return true;
}

// Reads one object block's payload (its entry name first); the payload must
// be used up exactly.
bool KitFileReadBlock(hkUint32 tag, const hkUint8* payload, int length, SKitFileLoad& load)
{
    // The archive is given this block's bytes alone, not the rest of the file.
    CKitFileIn in(payload, length);
    hkStringPtr name;
    if (!in.Name(name))
        return false;
    bool read = false;
    if (tag == TagSkeleton)
        read = KitFileReadSkeleton(in, name, load);
    else if (tag == TagSkeletonMapper)
        read = KitFileReadMapper(in, name, load);
    else if (tag == TagRagdollInstance)
        read = KitFileObjects::ReadRagdollInstance(in, name, load.skeletons, *load.resource);
    else if (tag == TagPhysicsData)
        read = KitFileObjects::ReadPhysicsData(in, name, *load.resource);
    else if (tag == TagAnimationContainer)
        read = KitFileObjects::ReadAnimationContainer(in, name, load.skeletons, load.meshes, *load.resource);
    else if (tag == TagScene)
        read = KitFileObjects::ReadScene(in, name, load.meshes, *load.resource);
    // All three must hold: the reader succeeded, the archive met no error and no byte is left. A
    // block whose fields all read well but which has two bytes more is refused.
    return read && in.Ok() && in.BytesLeft() == 0;
}

// Must name the same tags as the branches in KitFileReadBlock. A tag listed only here would be
// refused as damaged, since read stays false; one with only a branch there would be skipped
// without a word.
bool KitFileIsKnownTag(hkUint32 tag)
{
    return tag == TagSkeleton || tag == TagSkeletonMapper || tag == TagRagdollInstance || tag == TagPhysicsData ||
           tag == TagAnimationContainer || tag == TagScene;
}

// The blocks after the header, into the resource; false with the reason.
bool KitFileReadBlocks(const hkUint8* bytes, int size, SKitFileLoad& load, char (&reason)[128])
{
    int at = HeaderSize;
    for (int block = 0;; ++block)
    {
        // The end block needs a header too, so data that stops after a complete block without one
        // is refused here. The subtraction cannot go negative, because at moves only by lengths
        // already checked against size.
        if (size - at < BlockHeaderSize)
        {
            std::snprintf(reason, sizeof(reason), "cut short before block %d", block);
            return false;
        }
        hkUint32 tag = 0;
        hkUint32 length = 0;
        // Payloads have any length, so a header can start at an unaligned offset; the words are
        // copied out instead of being read through a cast pointer.
        std::memcpy(&tag, bytes + at, 4);
        std::memcpy(&length, bytes + at + 4, 4);
        at += BlockHeaderSize;
        char tagText[5];
        KitFileTagText(tag, tagText);
        // Compared as unsigned before any cast to int. With 100 bytes left, a length of 0xFFFFFFFF
        // is refused here, whereas as an int it would be -1 and move at backwards. Past this check
        // the length fits an int.
        if (length > hkUint32(size - at))
        {
            std::snprintf(reason, sizeof(reason), "block %d (\"%s\") is cut short", block, tagText);
            return false;
        }
        if (tag == TagEnd)
        {
            // The end block must be empty and must finish exactly where the data does.
            if (length == 0 && at == size)
                return true;
            std::snprintf(reason, sizeof(reason), "bytes follow the end block");
            return false;
        }
        // A block with an unknown tag is not an error: the test is false for it and its payload is
        // stepped over by its length.
        if (KitFileIsKnownTag(tag) && !KitFileReadBlock(tag, bytes + at, static_cast<int>(length), load))
        {
            std::snprintf(reason, sizeof(reason), "block %d (\"%s\") is damaged", block, tagText);
            return false;
        }
        at += static_cast<int>(length);
    }
}

// Appends a block: its header with the length patched in once the payload
// is written.
template <class TWritePayload>
bool KitFileWriteBlock(CKitFileOut& out, hkUint32 tag, const char* name, TWritePayload writePayload)
{
    // The length is written as zero first, and its place is remembered. The count starts before
    // the entry name, as the name is part of the payload: for a block starting at 8, the length is
    // at 12 and the payload at 16, so an end at 56 patches in 40.
    out.Value(tag);
    const int lengthAt = out.Size();
    out.Value(hkUint32(0));
    const int payloadAt = out.Size();
    // On a failure the unfinished block stays in the buffer with a length of zero; save then
    // returns without writing the buffer to the stream.
    if (!out.Name(hkStringPtr(name)) || !writePayload())
        return false;
    out.Patch(lengthAt, hkUint32(out.Size() - payloadAt));
    return true;
}

// The counterpart of KitFileRefuse for saving: it warns and answers the failure to be returned. A
// long reason and name are cut to 639 characters together.
hkResult KitFileSaveFailed(const char* reason, const char* name)
{
    char text[640];
    std::snprintf(text, sizeof(text), "Kit file not saved: %s (\"%s\")", reason, name);
    HK_KIT_WARN(KitFileSaveFailedId, text);
    return HK_FAILURE;
}

bool KitFileIsSkeleton(const hkRootLevelContainer::NamedVariant& entry)
{
    return entry.m_className == hkaSkeleton::staticClass().getName();
}

bool KitFileIsScene(const hkRootLevelContainer::NamedVariant& entry)
{
    return entry.m_className == hkxScene::staticClass().getName();
}

// Save order: skeletons, then scenes, then the rest, each in container
// order, so that every block that names a skeleton or a mesh comes after it.
int KitFileSavePass(const hkRootLevelContainer::NamedVariant& entry)
{
    // These are the pass numbers that save loops over, so another pass also needs a higher loop
    // bound there. A container holding a scene, a mapper and a skeleton is written as skeleton,
    // scene, mapper.
    return KitFileIsSkeleton(entry) ? 0 : KitFileIsScene(entry) ? 1 : 2;
}

// The tables a save names skeletons and meshes by.
struct SKitFileSaveTables
{
    KitFileObjects::SSkeletonTable skeletons;
    KitFileObjects::SMeshTable meshes;
};

// One entry's block; false with the reason when it cannot be written.
bool KitFileWriteEntry(CKitFileOut& out, const hkRootLevelContainer::NamedVariant& entry,
                       const SKitFileSaveTables& tables, const char*& reason)
{
    const KitFileObjects::SSkeletonTable& skeletons = tables.skeletons;
    const char* className = entry.m_className;
    void* object = entry.m_variant;
    // The reason is set ahead of each attempt, so whichever return gives false leaves a fitting
    // text behind. This first one stands when no class below matches.
    reason = "an object of a class kit files do not carry";
    if (!object)
    {
        reason = "an empty entry";
        return false;
    }
    // The entry carries a plain void pointer, so the class name alone decides which type it is
    // cast to. Each comparison must stay paired with the cast or writer in its own branch.
    if (KitFileIsSkeleton(entry))
    {
        reason = "a name longer than 256 bytes, or per-bone arrays of different lengths";
        return KitFileWriteBlock(out, TagSkeleton, entry.m_name,
                                 [&] { return KitFileTransferSkeleton(out, *static_cast<hkaSkeleton*>(object)); });
    }
    if (std::strcmp(className, hkaSkeletonMapper::staticClass().getName()) == 0)
    {
        reason = "a mapper whose skeletons are not in the container, or a long name";
        return KitFileWriteBlock(out, TagSkeletonMapper, entry.m_name,
                                 [&]
                                 {
                                     auto* mapper = static_cast<hkaSkeletonMapper*>(object);
                                     return KitFileTransferMapperData(out, skeletons, mapper->m_mapping);
                                 });
    }
    if (std::strcmp(className, KitFileObjects::RagdollInstanceClassName()) == 0)
    {
        reason = "a ragdoll whose skeleton is not in the container or whose constraint joins a body outside "
                 "it, or a long name";
        return KitFileWriteBlock(out, TagRagdollInstance, entry.m_name,
                                 [&] { return KitFileObjects::WriteRagdollInstance(out, object, skeletons); });
    }
    if (std::strcmp(className, KitFileObjects::PhysicsDataClassName()) == 0)
    {
        reason = "a constraint on a body outside its system, or a long name";
        return KitFileWriteBlock(out, TagPhysicsData, entry.m_name,
                                 [&] { return KitFileObjects::WritePhysicsData(out, object); });
    }
    if (std::strcmp(className, hkaAnimationContainer::staticClass().getName()) == 0)
    {
        reason = "an animation container whose skeleton is not in the container, whose animation's keys do not "
                 "match its frame and track counts, whose binding's animation is not its own, whose track map does "
                 "not match its animation or whose mesh binding's mesh is in no scene, or a long name";
        return KitFileWriteBlock(
            out, TagAnimationContainer, entry.m_name,
            [&] { return KitFileObjects::WriteAnimationContainer(out, object, skeletons, tables.meshes); });
    }
    if (KitFileIsScene(entry))
    {
        reason = "a scene whose nodes or meshes use an object its lists do not hold, a node's object of a class "
                 "kit files do not carry, a section without vertex buffer, or a long name";
        return KitFileWriteBlock(out, TagScene, entry.m_name, [&] { return KitFileObjects::WriteScene(out, object); });
    }
    return false;
}

// Objects of these classes are saved as a single block without the file header or end block, and
// load recognises them by their first word.
bool KitFileIsShapeCacheClass(const hkClass& objectClass)
{
    return std::strcmp(objectClass.getName(), hkpMoppCode::staticClass().getName()) == 0 ||
           std::strcmp(objectClass.getName(), hkpExtendedMeshShape::staticClass().getName()) == 0;
}

// Reads until count bytes came or the stream gives nothing more; the bytes
// read.
int KitFileReadFully(hkStreamReader* stream, void* into, int count)
{
    int done = 0;
    while (done < count)
    {
        const int step = stream->read(static_cast<hkUint8*>(into) + done, count - done);
        // Zero and negative answers both end the reading, so the caller sees an error only as a
        // short count.
        if (step <= 0)
            break;
        // A step larger than what was asked for is cut down, so done never passes count and the
        // next write position stays inside the buffer.
        done += step < count - done ? step : count - done;
    }
    return done;
}

// Goes on after partial writes until the stream takes nothing more or is no longer ok. Bytes taken
// before a failure remain in the stream: if it stops after 60 of 100, the answer is a failure and
// the 60 are not undone.
hkResult KitFileWriteAll(hkStreamWriter* stream, const hkArray<hkUint8>& bytes)
{
    int written = 0;
    while (written < bytes.getSize() && stream->isOk())
    {
        const int step = stream->write(bytes.begin() + written, bytes.getSize() - written);
        if (step <= 0)
            break;
        written += step;
    }
    return written == bytes.getSize() ? HK_SUCCESS : KitFileSaveFailed("the stream took fewer bytes", "");
}
} // namespace

namespace hkSerializeUtil
{
// Collects the bytes and leaves judging their content to the overload that takes memory. The first
// eight bytes decide how far to read: a shape cache block by its stated length, everything else to
// the end of the stream.
hkResource* load(hkStreamReader* stream, ErrorDetails* details, const LoadOptions& options)
{
    if (!stream || !stream->isOk())
        return KitFileRefuse(details, ErrorDetails::ERRORID_READ_FAILED, "the stream cannot be read");
    // A shape cache block is read to its end and no further: other data
    // follows it in the stream.
    hkArray<hkUint8> bytes;
    bytes.setSize(BlockHeaderSize);
    const int head = KitFileReadFully(stream, bytes.begin(), BlockHeaderSize);
    // Cut to what really came. A stream of three bytes skips both reading loops and goes to the
    // other overload as three bytes.
    bytes.setSize(head);
    hkUint32 block[2] = {};
    if (head == BlockHeaderSize)
        std::memcpy(block, bytes.begin(), BlockHeaderSize);
    if (head == BlockHeaderSize && KitFileObjects::IsShapeCacheTag(block[0]))
    {
        // Checked while still unsigned, so that a length such as 0x80000000 is refused before the
        // cast below could make it negative.
        if (block[1] > hkUint32(MaxFileSize))
            return KitFileRefuse(details, ErrorDetails::ERRORID_LOAD_FAILED, "a shape cache block larger than 64 MiB");
        // In pieces, so that a length the stream does not hold costs no more
        // memory than the bytes that came.
        const int length = static_cast<int>(block[1]);
        // A length of 100000 is read as 65536 and then 34464 bytes. If the stream ends early the
        // loop stops, and the other overload refuses the block because its length no longer
        // matches the bytes.
        for (int left = length; left > 0;)
        {
            const int at = bytes.getSize();
            const int step = left < (64 << 10) ? left : (64 << 10);
            bytes.setSize(at + step);
            const int read = KitFileReadFully(stream, bytes.begin() + at, step);
            bytes.setSize(at + read);
            if (read < step)
                break;
            left -= step;
        }
        return load(bytes.begin(), bytes.getSize(), details, options);
    }
    // Until the stream gives nothing more: a read may return less than
    // asked before the end.
    constexpr int Chunk = 64 << 10;
    // The 1 merely lets the loop start. After a short head the stream has already given all it
    // had, so the loop is skipped.
    for (int read = head == BlockHeaderSize ? 1 : 0; read > 0;)
    {
        const int at = bytes.getSize();
        // Tested before each further read, and every read that brings bytes is followed by another
        // round, so no total above the limit gets through. The array's size goes at most one chunk
        // past the limit.
        if (at > MaxFileSize)
            return KitFileRefuse(details, ErrorDetails::ERRORID_READ_FAILED, "larger than 64 MiB");
        // Reserving twice the need keeps the number of reallocations low as the data grows: at 8
        // bytes, 65544 are needed and 131088 are reserved.
        if (bytes.getCapacity() < at + Chunk)
            bytes.reserve(2 * (at + Chunk));
        bytes.setSize(at + Chunk);
        read = stream->read(bytes.begin() + at, Chunk);
        // The array was grown by a full chunk, so it is cut back to the bytes that came; otherwise
        // unread space would count as file data. The last read, which brings nothing, restores the
        // size to at.
        bytes.setSize(at + (read > 0 ? (read < Chunk ? read : Chunk) : 0));
    }
    return load(bytes.begin(), bytes.getSize(), details, options);
}

// The order of the tests matters. A shape cache block has no file header and must be recognised
// before the magic word is asked for, and the foreign formats come before it too, so that they are
// refused by name instead of as "not a kit file".
hkResource* load(const void* data, int size, ErrorDetails* details, const LoadOptions&)
{
    const auto* bytes = static_cast<const hkUint8*>(data);
    if (!bytes || size < 0)
        return KitFileRefuse(details, ErrorDetails::ERRORID_READ_FAILED, "no data");
    hkUint32 block[2] = {};
    if (size >= BlockHeaderSize)
        std::memcpy(block, bytes, BlockHeaderSize);
    if (size >= BlockHeaderSize && KitFileObjects::IsShapeCacheTag(block[0]))
    {
        // The block must fill the data exactly, so bytes left over are refused as well as missing
        // ones: 108 bytes in all require a length of 100.
        if (block[1] != hkUint32(size - BlockHeaderSize))
            return KitFileRefuse(details, ErrorDetails::ERRORID_LOAD_FAILED, "a shape cache block is cut short");
        hkResource* resource =
            KitFileObjects::ReadShapeCacheBlock(block[0], bytes + BlockHeaderSize, size - BlockHeaderSize);
        if (!resource)
            return KitFileRefuse(details, ErrorDetails::ERRORID_LOAD_FAILED, "a shape cache block is damaged");
        if (details)
            details->id = ErrorDetails::ERRORID_NONE;
        return resource;
    }
    if (const char* foreign = KitFileForeignFormat(bytes, size))
    {
        char reason[128];
        std::snprintf(reason, sizeof(reason), "it is in %s, which is not read; write it with kitwrite", foreign);
        return KitFileRefuse(details, ErrorDetails::ERRORID_UNSUPPORTED_FORMAT, reason);
    }
    hkUint32 header[2] = {};
    if (size >= HeaderSize)
        std::memcpy(header, bytes, HeaderSize);
    if (size < HeaderSize || header[0] != Magic)
        return KitFileRefuse(details, ErrorDetails::ERRORID_UNSUPPORTED_FORMAT, "not a kit file");
    if (header[1] != Version)
    {
        char reason[128];
        std::snprintf(reason, sizeof(reason), "version %u, not %u", header[1], Version);
        return KitFileRefuse(details, ErrorDetails::ERRORID_VERSIONING_FAILED, reason);
    }
    // The new resource's reference belongs to this function until the return below passes it to
    // the caller.
    SKitFileLoad fileLoad{new hkResource(), {}, {}};
    char reason[128];
    if (!KitFileReadBlocks(bytes, size, fileLoad, reason))
    {
        // Gives up that reference, and with it the objects adopted from the blocks before the
        // damaged one.
        fileLoad.resource->removeReference();
        return KitFileRefuse(details, ErrorDetails::ERRORID_LOAD_FAILED, reason);
    }
    // Success resets the id, so details reused from an earlier refusal do not keep the old error.
    if (details)
        details->id = ErrorDetails::ERRORID_NONE;
    return fileLoad.resource;
}

hkResult save(const hkRootLevelContainer& container, hkStreamWriter* stream)
{
    if (!stream || !stream->isOk())
        return KitFileSaveFailed("the stream cannot be written", "");
    // The whole file is built in memory first, so an entry that cannot be written leaves the
    // stream untouched.
    hkArray<hkUint8> bytes;
    CKitFileOut out(bytes);
    out.Value(Magic);
    out.Value(Version);
    SKitFileSaveTables tables;
    // Both tables are completed before the first block is written, so an entry can refer to a
    // skeleton or mesh that stands later in the container. Empty entries are left out here and
    // make the save fail in KitFileWriteEntry.
    for (const hkRootLevelContainer::NamedVariant& entry : container.m_namedVariants)
    {
        if (KitFileIsSkeleton(entry) && entry.m_variant)
            tables.skeletons.pushBack(static_cast<const hkaSkeleton*>(entry.m_variant));
    }
    for (const hkRootLevelContainer::NamedVariant& entry : container.m_namedVariants)
    {
        if (KitFileIsScene(entry) && entry.m_variant)
            KitFileObjects::AddSceneMeshes(entry.m_variant, tables.meshes);
    }
    for (int pass = 0; pass < 3; ++pass)
    {
        for (const hkRootLevelContainer::NamedVariant& entry : container.m_namedVariants)
        {
            if (KitFileSavePass(entry) != pass)
                continue;
            const char* reason = nullptr;
            if (!KitFileWriteEntry(out, entry, tables, reason))
                return KitFileSaveFailed(reason, entry.m_name);
        }
    }
    // Written even for an empty container, whose file is then the 8-byte header and this 8-byte
    // end block.
    out.Value(TagEnd);
    out.Value(hkUint32(0));
    return KitFileWriteAll(stream, bytes);
}

hkResult save(const void* object, const hkClass& objectClass, hkStreamWriter* stream, const SaveOptions&)
{
    // Shape cache objects go straight to the stream as one block, so further data can follow them
    // there.
    if (KitFileIsShapeCacheClass(objectClass))
    {
        if (!stream || !stream->isOk())
            return KitFileSaveFailed("the stream cannot be written", "");
        hkArray<hkUint8> bytes;
        CKitFileOut out(bytes);
        if (!KitFileObjects::WriteShapeCacheBlock(out, object, objectClass))
            return KitFileSaveFailed("an empty shape cache object", objectClass.getName());
        return KitFileWriteAll(stream, bytes);
    }
    hkRootLevelContainer container;
    // The object becomes the only entry, under an empty name, so whatever it refers to must be
    // part of itself. A mapper saved this way fails, since its skeletons are not in the container,
    // and a null object fails as an empty entry.
    container.m_namedVariants.pushBack(hkRootLevelContainer::NamedVariant("", const_cast<void*>(object), objectClass));
    return save(container, stream);
}
} // namespace hkSerializeUtil
