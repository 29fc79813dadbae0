#pragma once
// The kit file writer: builds small kit objects (skeletons, mappers, physics
// systems, ragdolls) as the physics tests and the fuzz seeds need them and
// saves them as kit files (platform/havok/KitFile.h). kitwrite is its
// command.
//
// A fixture is a resource that holds its objects as a loaded file would, in
// the order a file gives them back (skeletons first), so a test compares
// what it saved with what it loads. The kit's memory must be usable
// (started, or not started at all: kit blocks then come from the heap)
// while fixtures live.

#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitRootLevelContainer.h"
#include "platform/havok/KitStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KitWriter
{
// A stream writer that appends to a byte array.
class CByteStreamWriter : public hkStreamWriter
{
public:
    hkBool isOk() const override { return true; }
    int write(const void* buffer, int numBytes) override;

    std::vector<uint8_t> bytes;
};

// The kit file of the container's objects; empty when it cannot be saved.
std::vector<uint8_t> SaveToBytes(const hkRootLevelContainer& container);
// Writes it to path; false when it cannot be saved or written.
bool WriteKitFile(const hkRootLevelContainer& container, const std::string& path);

// The fixtures by name, as kitwrite offers them:
//   "box"       physics data of one system "Box": a fixed ground box
//               "ground", a dynamic unit box "s_box" (mass 1) above it and
//               "s_lamp" (mass 3, filter word 0x00010004), a list of a
//               cylinder, a sphere under a transform, a capsule under a
//               convex transform and a convex hull (filter words 3, 5, 7, 9).
//   "chain"     one system "Chain": a fixed anchor sphere and three capsule
//               links in a row, joined by two ball-and-socket joints and a
//               limited hinge (-1 to 0.5 radians) at the end.
//   "breakable" one system "Breakable": a fixed box "s_left" and a dynamic
//               box "d_right" held by a breakable ball-and-socket joint
//               (threshold 25).
//   "ragdoll"   an animation skeleton "Anim" (root, pelvis, spine, neck,
//               head; the root's translation locked, a float slot "blink" at
//               0.25, a frame "eyes" on the head), a ragdoll skeleton
//               "Ragdoll" (pelvis, spine, head),
//               the mappers "AnimToRagdoll" and "RagdollToAnim" between them
//               (bones of the same name; the others unmapped) and the ragdoll
//               instance "Ragdoll": a capsule body per bone, the spine on the
//               pelvis by a ball and socket, the head on the spine by a
//               limited hinge.
//   "prop"      one system "Prop": a dynamic box "prop" (half extents 0.5,
//               mass 10) standing on z = 0.
//   "twobodies" one system "TwoBodies" of two dynamic unit boxes "a", "b".
//   "floating"  one system "Floating": a fixed ground box "ground" and a
//               dynamic box "crate" of 2 x 4 x 1 (mass 8) above it.
//   "anims"     a skeleton "Rig" (root, spine) and an animation container
//               "Animation Container" over it with two animations (1 s and
//               2.5 s, two transform tracks), a binding of each to "Rig" and
//               a bone attachment "hand_prop" on the spine.
//   "skeleton"  the same skeleton and container without animations,
//               bindings or attachments.
// Null for another name; the caller holds the one reference.
hkResource* MakeFixture(const std::string& name);
// The names MakeFixture knows, in the order above.
const std::vector<std::string>& FixtureNames();

// A bone of MakeSkeleton: its parent (-1 for a root) and its reference
// translation from the parent (no rotation, unit scale).
struct SBone
{
    std::string name;
    int parent = -1;
    float translation[3] = {};
};

// A skeleton of those bones in that order; the caller holds the reference.
hkaSkeleton* MakeSkeleton(const char* name, const std::vector<SBone>& bones);
} // namespace KitWriter
