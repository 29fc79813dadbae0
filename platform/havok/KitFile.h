#pragma once
// Loading and saving kit files (data names them ".hkt") in the layer's own
// format; the kit's own formats (binary packfiles and tagfiles, XML) are not
// read.
//
// The format: little-endian throughout. An 8-byte header, the magic "IVKT"
// and the version word 2, then blocks in file order, each a 4-byte tag, a
// 32-bit payload length and the payload; the last block is "END " with an
// empty payload and nothing may follow it. Every block but the end block
// makes one object of the root-level container, its payload opening with the
// object's name in the container:
//   "SKEL" a skeleton, "SKMP" a skeleton mapper, "RAGI" a ragdoll instance,
//   "PHYD" physics data (its physics systems with their bodies and
//   constraints), "ANIC" an animation container (its skeletons by their
//   place among the file's, animations with their keys (duration, track
//   counts, frame count, then frame by frame the transforms of every
//   transform track, the floats of every float track, and the extracted
//   motion's key count, 0 or the frame count, with its keys), bindings with
//   their track maps, bone attachments and mesh bindings, each naming its
//   mesh by its place among the meshes of the file's scenes), "SCEN" a scene (texture files, materials, meshes with
//   their sections, vertex and index buffers, skin bindings, then the node
//   tree; see platform/havok/KitScene.h).
// A block of another tag is skipped by its length, so later files can carry
// more. Skeletons come before the blocks that name them (by their place
// among the file's skeletons), scenes before the animation containers whose
// mesh bindings name their meshes. Names are a 16-bit length and that many bytes
// (at most 256, no zero byte); counts are 32-bit; bone indices 16-bit, body
// and skeleton indices 32-bit, -1 for none where none is allowed; floats are
// 32-bit and finite; a rigid transform is a 3x3 rotation (three columns) and
// a translation, a transform with scale its translation, rotation quaternion
// (x, y, z, w) and scale.
//
// Kit files are outside input. The loader refuses, with a warning through
// hkError, a file that is not ours (the kit's own formats named as such), of
// another version, cut short or damaged: counts beyond what the bytes left
// can hold, names beyond their cap, bone, body, shape, skeleton, mesh,
// material, texture or constraint indices out of range, a skeleton whose
// parent does not come before its bone, shape trees deeper than 16, node
// trees deeper than 64, vertex indices past their section's vertices,
// non-finite vertex floats, animation keys other than their frame and track
// counts call for (tracks without frames, motion keys neither none nor one a
// frame), values out of their range.
// Nothing of a refused file is kept.
//
// Saving writes what it is given; what the loader would refuse loads back
// refused, never as something else. It fails (HK_FAILURE, with a warning)
// only for what it cannot write: an object of a class the format does not
// carry, a mapper or ragdoll whose skeleton is not in the container, a
// constraint on a body outside its system, a scene object missing from its
// scene's lists, a mesh binding's mesh in no scene, a name longer than the
// cap.
//
// Shape cache blocks: a tree's code (hkpMoppCode) or a mesh shape
// (hkpExtendedMeshShape) saved alone is not a kit file but one block that
// streams of other data carry inline, with no framing around it: a 4-byte
// tag ("MOPP" or "EMSH"), a 32-bit payload length and the payload. A load
// from a stream that starts with such a tag reads exactly that block and
// leaves the stream at its end; the resource holds the one object. A tree
// block holds the triangle hierarchy's nodes; a mesh block the mesh's
// settings (radius, key bits, user data) and each subpart's counts,
// strides, index type, user data, transform and extrusion, and its welding
// information (platform/havok/KitMeshWelding.h), but no buffers:
// a loaded mesh's subparts have null vertex and index bases until the
// caller sets them again (they count as empty until then). A block is
// outside input like a file: counts bounded by its length, node and child
// ranges checked, floats finite; a block that does not fit is refused
// (null, with a warning) and the stream is left at the block's end when its
// length could be read. A tree that was loaded gives the same hits as the
// one saved, over the same mesh.
//
// Threads: a load or save runs on the calling thread and touches only its
// own objects; the saved objects must not change meanwhile.

#include "platform/havok/KitBase.h"
#include "platform/havok/KitClass.h"
#include "platform/havok/KitRootLevelContainer.h"
#include "platform/havok/KitStream.h"
#include "platform/havok/KitString.h"
#include "platform/havok/KitTypeRegistry.h"

namespace hkSerializeUtil
{
// Why a load failed.
struct ErrorDetails
{
    enum ErrorId
    {
        ERRORID_NONE = 0,
        ERRORID_READ_FAILED = 1,        // the stream gave nothing or too much
        ERRORID_UNSUPPORTED_FORMAT = 2, // not our format, or the kit's own
        ERRORID_VERSIONING_FAILED = 3,  // our format of another version
        ERRORID_LOAD_FAILED = 4         // cut short or damaged
    };

    ErrorId id = ERRORID_NONE;
    hkStringPtr defaultMessage;
};

struct LoadOptions
{
    enum Flags
    {
        LOAD_DEFAULT = 0,
        // Refuse data that would need converting from another version
        // (the loader reads its one version only, so it always does).
        LOAD_FAIL_IF_VERSIONING = 1
    };

    LoadOptions(int flags = LOAD_DEFAULT)
        : m_flags(flags)
    {
    }

    int m_flags;
};

struct SaveOptions
{
    enum Flags
    {
        SAVE_DEFAULT = 0
        // Other bits are taken and change nothing: the layer's format has
        // one form.
    };

    SaveOptions(int flags = SAVE_DEFAULT)
        : m_flags(flags)
    {
    }

    int m_flags;
};

// A stream that starts with a shape cache block: that block alone (see
// above). Any other stream: read to its end (until a read gives nothing; at
// most 64 MiB). Makes the objects: a resource with the caller's one reference, or
// null with a warning (and the reason in details when given).
hkResource* load(hkStreamReader* stream, ErrorDetails* details = nullptr, const LoadOptions& options = LoadOptions());
// The same over bytes in memory.
hkResource* load(const void* data, int size, ErrorDetails* details = nullptr,
                 const LoadOptions& options = LoadOptions());

// Writes the container's objects (skeletons first, then scenes, then the
// others, each group in container order).
hkResult save(const hkRootLevelContainer& container, hkStreamWriter* stream);
// Writes one object: a tree code or a mesh shape as one shape cache block,
// anything else as a file of one unnamed entry.
hkResult save(const void* object, const hkClass& objectClass, hkStreamWriter* stream,
              const SaveOptions& options = SaveOptions());
} // namespace hkSerializeUtil
