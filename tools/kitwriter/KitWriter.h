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
#include "platform/havok/KitBody.h"
#include "platform/havok/KitMath.h"
#include "platform/havok/KitPhysicsData.h"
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
//               limited hinge; each body keeps out of its parent's
//               collisions only (RagdollFilterWord).
//   "prop"      one system "Prop": a dynamic box "prop" (half extents 0.5,
//               mass 10) standing on z = 0.
//   "twobodies" one system "TwoBodies" of two dynamic unit boxes "a", "b".
//   "floating"  one system "Floating": a fixed ground box "ground" and a
//               dynamic box "crate" of 2 x 4 x 1 (mass 8) above it.
//   "anims"     a skeleton "Rig" (root, spine; a float slot "blink" at
//               0.25) and an animation container "Animation Container" over
//               it with two animations, a binding of each to "Rig" and a
//               bone attachment "hand_prop" on the spine: 1 s of 3 keys, two
//               transform tracks (the spine turning 90 degrees about z), one
//               float track (0, 1, 0.5) and extracted motion (2 m along y and
//               90 degrees about z in all, evenly); 2.5 s of 2 keys, the
//               spine track alone (track map: track 0 the spine), still.
//   "skeleton"  the same skeleton and container without animations,
//               bindings or attachments.
//   "humanoid"  a skinned figure (MakeHumanoid below): a skeleton
//               "Humanoid" of 20 bones with the float slots
//               "l_foot_contact" and "r_foot_contact" (reference 0), a scene of box limbs in two sections
//               (body and head, one index buffer and material each) bound
//               by the node "HumanoidMesh", bounding-box nodes
//               "boundingbox1" to "boundingbox8" at the figure's box
//               corners, the animation container "Animation Container"
//               with the skeleton and the mesh binding "HumanoidMesh", then
//               its ragdoll (AddHumanoidRagdoll): fifteen capsule bodies on
//               a ragdoll skeleton of the humanoid's bone names (pelvis,
//               spine1, head, arms to the hands, legs to the feet), ragdoll
//               joints at the spine, neck, shoulders, wrists and hips,
//               limited hinges at the elbows, knees and ankles, and mappers
//               to and from the skeleton "Humanoid".
//   "flamejet"  the flame jet's rig (MakeFlameJet below): nine bones in a
//               chain along +y, a thin box along each segment.
//   "bigmesh"   a skeleton "Grid" (root, tip) and one mesh of two flat grid
//               sections of 40,960 and 25,600 vertices (66,560 in all), each
//               one 16-bit triangle list counting from its own first vertex,
//               bound by the node "GridMesh" and the mesh binding
//               "GridMesh".
//   "twobindings" a skeleton "Pair" (root, arm) and two one-box meshes on
//               the nodes "BoxA" and "BoxB", with mesh bindings "BoxA" and
//               "BoxB" whose arm transforms differ by 0.5 along x.
//   "index32"   the "twobindings" skeleton and one box mesh "Box32" whose
//               index buffer holds 32-bit indices.
//   "indexstrip" the same with a 16-bit triangle strip, node "BoxStrip".
//   "crate", "wall", "door", "platform"
//               the sample breakable systems "Crate", "Wall", "Door" and
//               "Platform" (MakeSystemFixture below).
//   "humanoid_idle", "humanoid_walk", "humanoid_run", "humanoid_turn",
//   "humanoid_chain"
//               the humanoid's clips (MakeHumanoidClip below), each a file of
//               one animation container of its animations and bindings to
//               "Humanoid", no skeleton.
//   "animated"  the sample animated system "Animated" (MakeSystemFixture
//               below) with its skeleton "AnimatedRig" (root; hinge, door;
//               pivot, platform) in an animation container, with the
//               attachment "platform_top" on the platform bone.
//   "cutscene_rig", "cutscene_fadein"
//               the sample cutscene's rig and clip (MakeCutsceneFixture
//               below).
//   "camera", "camera_idle", "camera_shake_blast", "camera_shake_rumble",
//   "camera_roll_left", "camera_roll_right", "camera_bob"
//               the camera rig and its clips (MakeCameraFixture below).
//   "gun", "gun_idle", "gun_mount", "gun_aim", "gun_fire", "gun_dismount"
//               the mounted gun's rig and its clips (MakeGunFixture below).
//   "door_closed", "door_open", "door_slam", "door_still", "door_swing"
//               the animated system's clips (MakeDoorClip below).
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

// Building blocks of the fixtures; each gives the caller the reference.
// A body of the fixtures (inertia of a unit box of its mass, friction 0.6,
// restitution 0.1, linear damping 0.1); it takes over the caller's
// reference on the shape.
hkpRigidBody* MakeBody(const char* name, const hkpShape* shape, hkpMotion::MotionType type, const hkVector4f& position,
                       hkReal mass);
// The filter word of a ragdoll's body as a ragdoll file carries it: the
// body's sub-system id is its index + 1, and it does not collide with its
// parent body's (none for the root, parent -1). The layer and the system
// group are left to the engine.
hkUint32 RagdollFilterWord(int body, int parent);
// A constraint between a and b over data; it takes over the data's reference.
hkpConstraintInstance* MakeConstraint(hkpRigidBody* a, hkpRigidBody* b, hkpConstraintData* data);
// A physics system named name; the bodies and constraints are handed over.
hkpPhysicsSystem* MakeSystem(const char* name, const std::vector<hkpRigidBody*>& bodies,
                             const std::vector<hkpConstraintInstance*>& constraints);
// Physics data of that one system, which it takes over.
hkpPhysicsData* MakeData(hkpPhysicsSystem* system);
// Bones of the same name map onto each other (identity transforms); B's
// others are unmapped and keep their local transforms.
hkaSkeletonMapper* MakeMapper(const hkaSkeleton* a, const hkaSkeleton* b, hkaSkeletonMapperData::MappingType type);

// A clip of the humanoid ("idle", "walk", "run", "turn", "turnright" or
// "chain"), keyed
// 30 times a second, both ends keyed; every key a pose of the humanoid's
// bones (the reference pose with some bones swung about one axis each):
//   "idle"  2 s, looping: the spine, neck and arms breathe (a track map of
//           those bones only).
//   "walk"  1 s, looping, every bone: legs and arms swing, the pelvis bobs;
//           extracted motion 1.4 m along +y (forward) per cycle and the
//           float tracks of "l_foot_contact" and "r_foot_contact" (1 while
//           the foot is down, easing to 0 while it swings).
//   "run"   0.6 s, looping, every bone: wider swings, the spine leans.
//   "turn"  1 s: a 90 degree turn to the left on the spot, the legs
//           stepping; extracted motion 90 degrees about +z, evenly.
//   "turnright" the same turn to the right (-90 degrees about +z).
//   "chain" two animations of 1 s and 2 s, bound in that order: the right
//           arm rises, then waves (a track map of the right arm's bones).
// The container holds the animations, then the bindings, in that order.
// Null for another name; the caller holds the reference.
hkResource* MakeHumanoidClip(const std::string& name);

// The camera rig and its clips:
//   "camera"   a skeleton "Camera" (cam_root; cam_shake below it, cam_roll
//              below that, cam_move below that 2 m behind the eye, cam_eye
//              below that at the rig's origin) in an animation container.
//   "camera_idle", "camera_shake_blast", "camera_shake_rumble",
//   "camera_roll_left", "camera_roll_right", "camera_bob"
//              a file of one animation container with one clip bound to
//              "Camera", keyed 30 times a second on one bone: the still rig
//              (1 s, the root's track); a sharp jolt of the shake bone
//              (0.5 s) and a faint tremble of it (1 s); the roll bone turned
//              0.3 radians about y, to the left or the right (1 s); the
//              movement bone nodding and swaying, which lifts the eye 3 cm
//              twice and sways it 2 cm once a second (1 s). All loop cleanly.
// Null for another name; the caller holds the reference.
hkResource* MakeCameraFixture(const std::string& name);

// The mounted gun's rig and its clips:
//   "gun"      a skeleton "Gun" (root; barrel 1.1 m above it) with the float
//              slot "PlayerControl" (1 while the gunner holds the grips), in
//              an animation container.
//   "gun_idle", "gun_mount", "gun_aim", "gun_fire", "gun_dismount"
//              a file of one animation container with one clip bound to
//              "Gun", keyed 30 times a second on the barrel with the control
//              track: at rest, unheld (2 s, loops); taken, the track rising
//              from 0 to 1 (1 s); held still (1 s, loops); held, the barrel
//              kicked 0.1 m back and returning (0.5 s); let go, the track
//              falling from 1 to 0 (1 s).
// Null for another name; the caller holds the reference.
hkResource* MakeGunFixture(const std::string& name);

// The animated system's bones (root; hinge, door; pivot, platform), as
// "animated"'s skeleton "AnimatedRig" holds them.
const std::vector<SBone>& AnimatedSystemBones();

// The animated system's clips, each a file of one animation container with
// one clip bound to "AnimatedRig", keyed 30 times a second:
//   "door_closed"  the hinge at rest (1 s).
//   "door_open"    the hinge held 1.5 radians open about z (1 s, loops).
//   "door_slam"    the hinge from 1.5 radians open to shut (0.5 s).
//   "door_still"   the pivot and platform at rest (1 s).
//   "door_swing"   the pivot swinging 0.4 radians either way about x, the
//                  platform below it at rest (2 s, loops).
// Null for another name; the caller holds the reference.
hkResource* MakeDoorClip(const std::string& name);

// The humanoid's ragdoll, added to a resource that holds the humanoid's
// animation skeleton "Humanoid": the ragdoll skeleton "HumanoidRagdoll",
// the mappers "HumanoidToRagdoll" (A the animation skeleton) and
// "RagdollToHumanoid" (A the ragdoll skeleton) and the ragdoll instance
// "HumanoidRagdoll" (MakeHumanoid below describes it).
void AddHumanoidRagdoll(hkResource& resource);

// The physics data of a sample breakable system of
// tools/meshwriter/SystemMeshes.h: a box body per piece, named as its
// sub-mesh, at the piece's place with its mass (fixed when 0) and the
// inertia of a solid box; the door's leaf "sg_door" hangs on its post
// "sg_doorframe" by a limited hinge about z (-1.6 to 1.6 radians) on the
// leaf's near edge, 5 cm off the post; the animated system's file also holds its
// skeleton in an animation container. Null for another name; the caller
// holds the reference.
hkResource* MakeSystemFixture(const std::string& name);

// Skinned scenes, for the import's tests and the fixtures above.
//
// A vertex of a scene section: every element a section's vertex buffer
// declares (position, normal, tangent and binormal as four floats, w 0;
// texture coordinate as two floats; blend weights and indices as four bytes
// each; colour as one 32-bit word).
struct SSceneVertex
{
    float position[3] = {};
    float normal[3] = {0.0f, 0.0f, 1.0f};
    float tangent[3] = {1.0f, 0.0f, 0.0f};
    float binormal[3] = {0.0f, 1.0f, 0.0f};
    float uv[2] = {};
    uint8_t weights[4] = {255, 0, 0, 0};
    uint8_t bones[4] = {};
    uint32_t colour = 0xffffffff;
};

// An index buffer: a 16-bit triangle list unless told otherwise.
struct SSceneIndexBuffer
{
    std::vector<uint32_t> indices;
    bool wide = false;  // 32-bit indices
    bool strip = false; // a triangle strip
    uint32_t vertexBaseOffset = 0;
};

// A texture stage: the kit's usage hint (hkxMaterial::TextureType) and the
// texture file's name.
struct SSceneStage
{
    int usageHint = 1;
    std::string fileName;
};

struct SSceneSection
{
    std::vector<SSceneVertex> vertices;
    std::vector<SSceneIndexBuffer> indexBuffers;
    // Without binormals or colours the buffer declares none.
    bool binormals = true;
    bool colours = true;
    bool hasMaterial = true;
    std::string material;
    std::vector<SSceneStage> stages;
};

// One skinned mesh: the node that binds it, its sections, and its mesh
// binding's transforms (bone from skin mesh, by bone; empty: the inverse
// of each bone's bind pose in model space).
struct SSceneSkin
{
    std::string node;
    std::vector<SSceneSection> sections;
    std::vector<hkTransformf> boneFromSkinMesh;
};

// A kit file's objects: the skeleton, a scene "Scene" whose root node
// "Scene Root" has, in order, a node per skin with its key frame at the
// origin, and the nodes "boundingbox1", ... with their points as the
// translations of their one key frame; the animation container "Animation
// Container" with the skeleton and a mesh binding per skin (named as its
// node). Entries in the order skeleton, scene, container.
struct SFloatSlot
{
    std::string name;
    float reference = 0.0f;
};
struct SSceneFile
{
    std::string skeleton = "Rig";
    std::vector<SBone> bones;
    std::vector<SFloatSlot> floatSlots; // with their reference floats
    std::vector<SSceneSkin> skins;
    std::vector<std::vector<float>> boundingPoints; // three floats each
};
hkResource* MakeSceneFile(const SSceneFile& file);
// The scene file of the "humanoid" fixture.
SSceneFile MakeHumanoid();
// The flame jet's rig: a skeleton "FlameJet" of a root and FlameJetBones - 1
// bones "jet1", "jet2", ... in a chain along +y (jet1 on the root, each
// further one FlameJetSegment on), and one thin box a segment, each bound
// to the segment's first bone, in the section of material "flamejet" on the
// node "FlameJetMesh".
constexpr int FlameJetBones = 9;
constexpr float FlameJetSegment = 0.5f;
SSceneFile MakeFlameJet();
// The scene fixtures of MakeFixture; null for another name.
hkResource* MakeSceneFixture(const std::string& name);

// The sample cutscene: "cutscene_rig" the skeleton "CutsceneRig" (root;
// camera, 4 m back and 1.7 m up) with the float slots "Fade" (percent
// black) and "FOV" (degrees), in an animation container; "cutscene_fadein"
// a container of one 3 s clip bound to it, keyed once a second: "Fade" 100
// at 0 s and 0 from 1 s on, "FOV" from 65 down to 45, the camera moving
// 1.5 m back. Null for another name; the caller holds the reference.
hkResource* MakeCutsceneFixture(const std::string& name);
} // namespace KitWriter
