#pragma once
// The 32 collision layers of bodies, phantoms and rays, one bit each (the
// layer index, the kit's layer number, is the position of the bit), the five
// combined masks rays use, the layers' debug names and the fixed table of
// which layers collide. Scripts see the named layers and the masks as the
// constants of EPhysicsLayer.
//
// Values only: any thread; nothing fails.

#include <cstdint>

enum EPhysicsLayer : uint32_t
{
    EPL_System = 0x1,
    EPL_Ragdolls = 0x2,
    EPL_RagdollsKeyFramed = 0x4,
    EPL_LevelStatic = 0x8,
    EPL_LevelDynamic = 0x10,
    EPL_LevelDynamicLowRes = 0x20,
    EPL_Projectile = 0x40,
    EPL_ProjectileLowRes = 0x80,
    EPL_Player = 0x100,
    EPL_RagdollsAttachments = 0x200,
    EPL_Character = 0x400,
    EPL_NoCollisionsShootable = 0x800,
    EPL_RagdollsWeapon = 0x1000,
    EPL_CharacterAttachments = 0x2000,
    EPL_CharacterAttachmentsLowRes = 0x4000,
    EPL_Invisible = 0x8000, // no script name
    EPL_LevelStaticObstacles = 0x10000,
    EPL_LevelStaticObstaclesLowRes = 0x20000,
    EPL_CharacterRagdoll = 0x40000,
    EPL_Phantom = 0x80000, // no script name; triggers and particle phantoms
    EPL_LevelBlockerPlayerAndCharacter = 0x100000,
    EPL_LevelBlockerPlayer = 0x200000,
    EPL_LevelBlockerCharacter = 0x400000,
    EPL_NoCollisions = 0x800000,
    EPL_LevelStaticNoCollision = 0x1000000,
    EPL_CharacterGhost = 0x2000000,
    EPL_RagdollWithRagdoll = 0x4000000,
    EPL_PickableLowRes = 0x8000000,
    EPL_OnlyWithStaticGeometry = 0x10000000,
    EPL_BlockRain = 0x20000000, // no script name
    EPL_LevelDynamicRagdoll = 0x40000000,
    EPL_Fluids = 0x80000000, // no script name

    // Ray masks.
    All_HardGeometry = 0x40000018,
    All_LevelGeometry = 0x44012018,
    All_LevelGeometryAndCreatures = 0x44052A1E,
    All_Visibility = 0x40010018,
    All_VisibilityAndCreatures = 0x4005021E,
};

namespace PhysicsLayers
{
constexpr int Count = 32;

// The mask of a list of layer indices.
template <class... Index>
constexpr uint32_t Bits(Index... index)
{
    return ((uint32_t(1) << index) | ... | 0u);
}

// Debug names by layer index.
inline constexpr const char* DebugNames[Count] = {
    "sys",        "rag",         "rag kf",   "stic",      "dyn",       "dyn lr",     "proj",        "proj lr",
    "player",     "rag Att",     "char",     "Shoot NoC", "weapon",    "char att",   "char att lr", "inv",
    "obstacle",   "obstacle lr", "char rag", "phantom",   "block P&C", "block P",    "block C",     "NoC",
    "Static NoC", "ghost",       "rag&rag",  "pick lr",   "inv",       "block rain", "dyn rag",     "fluids",
};

// The layers each layer collides with besides layer 0, by layer index,
// without the player-ragdoll pair; the table is symmetric.
inline constexpr uint32_t PairTable[Count] = {
    0,                                                       // 0: collides with everything anyway
    Bits(1, 3, 5, 7, 14, 17, 19, 26, 27, 30),                // 1 ragdolls
    Bits(7, 19, 26),                                         // 2 key-framed ragdolls
    Bits(1, 5, 7, 8, 9, 10, 14, 17, 26, 27, 28, 30),         // 3 level static
    Bits(7),                                                 // 4 level dynamic
    Bits(1, 3, 5, 8, 9, 10, 14, 17, 18, 19, 26, 27, 28, 30), // 5 level dynamic low-res
    0,                                                       // 6 projectile
    Bits(1, 2, 3, 4, 7, 14, 17, 18, 19, 27, 30),             // 7 projectile low-res
    Bits(3, 5, 17, 19, 20, 21, 30),                          // 8 player
    Bits(3, 5, 14, 17, 27),                                  // 9 ragdoll attachments
    Bits(3, 5, 12, 17, 19, 20, 22, 30),                      // 10 character
    0,                                                       // 11
    Bits(10),                                                // 12 ragdoll weapon
    0,                                                       // 13
    Bits(1, 3, 5, 7, 9, 14, 17, 26, 27, 30),                 // 14 character attachments low-res
    0,                                                       // 15
    0,                                                       // 16
    Bits(1, 3, 5, 7, 8, 9, 10, 14, 17, 26, 27, 30),          // 17 obstacles low-res
    Bits(5, 7, 18, 19, 20, 22, 25, 26, 30),                  // 18 character ragdoll
    Bits(1, 2, 5, 7, 8, 10, 18, 26, 27, 30),                 // 19 phantom
    Bits(8, 10, 18),                                         // 20 blocks player and character
    Bits(8),                                                 // 21 blocks player
    Bits(10, 18),                                            // 22 blocks character
    0,                                                       // 23
    0,                                                       // 24
    Bits(18, 25),                                            // 25 character ghost
    Bits(1, 2, 3, 5, 14, 17, 18, 19, 26, 27, 30),            // 26 ragdoll with ragdoll
    Bits(1, 3, 5, 7, 9, 14, 17, 19, 26, 27, 30),             // 27 pickable low-res
    Bits(3, 5),                                              // 28 only with static geometry
    0,                                                       // 29
    Bits(1, 3, 5, 7, 8, 10, 14, 17, 18, 19, 26, 27, 30),     // 30 level dynamic ragdoll
    0,                                                       // 31
};

// The constants of the script enumeration EPhysicsLayer: the named layers
// and the ray masks, in the order the constants file lists them.
struct SScriptConstant
{
    const char* m_name;
    uint32_t m_value;
};
inline constexpr SScriptConstant ScriptConstants[] = {
    {"EPL_System", EPL_System},
    {"EPL_Player", EPL_Player},
    {"EPL_Character", EPL_Character},
    {"EPL_Ragdolls", EPL_Ragdolls},
    {"EPL_RagdollsKeyFramed", EPL_RagdollsKeyFramed},
    {"EPL_RagdollsAttachments", EPL_RagdollsAttachments},
    {"EPL_LevelStatic", EPL_LevelStatic},
    {"EPL_LevelDynamic", EPL_LevelDynamic},
    {"EPL_LevelDynamicLowRes", EPL_LevelDynamicLowRes},
    {"EPL_Projectile", EPL_Projectile},
    {"EPL_ProjectileLowRes", EPL_ProjectileLowRes},
    {"EPL_NoCollisions", EPL_NoCollisions},
    {"EPL_NoCollisionsShootable", EPL_NoCollisionsShootable},
    {"EPL_RagdollsWeapon", EPL_RagdollsWeapon},
    {"EPL_CharacterAttachments", EPL_CharacterAttachments},
    {"EPL_CharacterAttachmentsLowRes", EPL_CharacterAttachmentsLowRes},
    {"EPL_LevelStaticObstacles", EPL_LevelStaticObstacles},
    {"EPL_LevelStaticObstaclesLowRes", EPL_LevelStaticObstaclesLowRes},
    {"EPL_LevelBlockerPlayerAndCharacter", EPL_LevelBlockerPlayerAndCharacter},
    {"EPL_LevelBlockerPlayer", EPL_LevelBlockerPlayer},
    {"EPL_CharacterGhost", EPL_CharacterGhost},
    {"EPL_OnlyWithStaticGeometry", EPL_OnlyWithStaticGeometry},
    {"EPL_LevelBlockerCharacter", EPL_LevelBlockerCharacter},
    {"EPL_LevelStaticNoCollision", EPL_LevelStaticNoCollision},
    {"EPL_RagdollWithRagdoll", EPL_RagdollWithRagdoll},
    {"EPL_PickableLowRes", EPL_PickableLowRes},
    {"EPL_LevelDynamicRagdoll", EPL_LevelDynamicRagdoll},
    {"EPL_CharacterRagdoll", EPL_CharacterRagdoll},
    {"All_HardGeometry", All_HardGeometry},
    {"All_LevelGeometry", All_LevelGeometry},
    {"All_LevelGeometryAndCreatures", All_LevelGeometryAndCreatures},
    {"All_Visibility", All_Visibility},
    {"All_VisibilityAndCreatures", All_VisibilityAndCreatures},
};

// The pair that only p_enable_dead_body_collision switches on.
constexpr int DeadBodyPairA = 1; // ragdolls
constexpr int DeadBodyPairB = 8; // player
} // namespace PhysicsLayers
