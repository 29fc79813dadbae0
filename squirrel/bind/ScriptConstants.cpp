// The native constants and enumerations of the scripts: one list, handed
// item by item to the file writer or to the VM's constant table. The order
// of the list, and of each enumeration's members, is the order of the
// constants file. Values come from the native enumerations where the engine
// has them; the others are the codes the native methods take.
#include "squirrel/bind/SquirrelBind.h"

#include "core/files/FileSystem.h"
#include "engine/animation/AnimBoneConstraint.h"
#include "engine/blendtree/BlendTreeEvent.h"
#include "engine/blendtree/BlendTreeFactory.h"
#include "engine/physics/AgentEvents.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/MovementBehavior.h"
#include "engine/movement/SteeringAgent.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "engine/resource/TextureRes.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/TriggerZoneScript.h"
#include "squirrel/bind/PhysicsQueries.h"
#include "squirrel/host/ConstExporter.h"
#include "squirrel/host/ScriptInterface.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace
{
// Goes out twice under different names: into the root table as CONST_VERSION_RUNTIME on every
// export, and into the generated file as CONST_VERSION_FILE. A file written while this was 1 would
// show 1 against a runtime value of 2, so scripts can tell that the file is stale. That works only
// if the number is raised when the list changes.
const int CONST_VERSION = 2;

// One named value. Plain int lets a single table type hold enumerators from different native
// enumerations, and the braces in the tables reject at compile time a constant that does not fit.
struct SMember
{
    const char* m_name;
    int m_value;
};

// One enumeration from a table of named values.
template <class TMember, size_t N>
void ExportEnum(IExporterImpl& exporter, const char* name, const TMember (&members)[N])
{
    // The member type is a template parameter so that a table declared elsewhere, such as
    // PhysicsLayers::ScriptConstants, can be passed too; it needs just m_name and an m_value that
    // converts to int. The length comes from the array itself, so a new row is exported without
    // touching a count. Members must go out between the begin and end calls.
    exporter.EnumBeginDefinition(name);
    for (const TMember& member : members)
        exporter.EnumExport(member.m_name, static_cast<int>(member.m_value));
    exporter.EnumEndDefinition();
}

using namespace SquirrelBind::CPhysicsManager;

// Taken from the native enumerators, so a changed value follows by itself at the next build. A new
// enumerator does not: it needs a row here before scripts can see it.
const SMember SteeringConstants[] = {
    {"SPEED_MULTIPLIER", SPEED_MULTIPLIER},
    {"DECELERATION_DISTANCE", DECELERATION_DISTANCE},
    {"TURNING_RATE", TURNING_RATE},
    {"BASE_STEERING_WEIGHT", BASE_STEERING_WEIGHT},
    {"ACCELERATION", ACCELERATION},
    {"AVOID_WALLS_DIST", AVOID_WALLS_DIST},
    {"MAX_DESIRED_MOVESPEED", MAX_DESIRED_MOVESPEED},
    {"IMPORTANCE_PATHFOLLOW", IMPORTANCE_PATHFOLLOW},
    {"IMPORTANCE_AVOIDWALLS", IMPORTANCE_AVOIDWALLS},
    {"IMPORTANCE_AVOIDAGENTS", IMPORTANCE_AVOIDAGENTS},
    {"IMPORTANCE_AVOIDDEBRIS", IMPORTANCE_AVOIDDEBRIS},
    {"BLENDED_TURNS_MIN_ANGLE", BLENDED_TURNS_MIN_ANGLE},
};
// Written as numbers, so the compiler cannot notice when the native codes change; both sides have
// to be edited together. The rows are not sorted by value, and sorting them would reorder the
// generated file.
const SMember Buttons[] = {
    {"JUMP", 10},    {"MOVE_FORWARD", 4}, {"MOVE_BACK", 5}, {"MOVE_LEFT", 2}, {"MOVE_RIGHT", 3},   {"SPRINT", 16},
    {"ATTACK1", 12}, {"ATTACK2", 13},     {"ATTACK3", 14},  {"CROUCH", 11},   {"FAST_ATTACK", 17},
};
const SMember LinetestFlags[] = {
    {"DEFAULT", LINETEST_DEFAULT},
    {"CREATURES", LINETEST_CREATURES},
    {"NO_STARTPOINT_Z", LINETEST_NO_STARTPOINT_Z},
    {"NO_ENDPOINT", LINETEST_NO_ENDPOINT},
    {"NO_GEOMETRY", LINETEST_NO_GEOMETRY},
    {"COLLISION_GROUPS", LINETEST_COLLISION_GROUPS},
};
const SMember VoicePriorities[] = {{"LOW", 0}, {"MED", 1}, {"HIG", 2}};
const SMember RagdollMergeTypes[] = {
    {"RMT_SYSTEM_EXPAND", RMT_SYSTEM_EXPAND},
    {"RMT_SYSTEMS_ATTACHED", RMT_SYSTEMS_ATTACHED},
};
const SMember AgentCollisionFlags[] = {
    {"COLLISION_IS_CREATURE", COLLISION_IS_CREATURE},
    {"COLLISION_IS_NPC", COLLISION_IS_NPC},
    {"COLLISION_IS_WALKER", COLLISION_IS_WALKER},
    {"COLLISION_IS_USABLE", COLLISION_IS_USABLE},
    {"COLLISION_IS_PICKABLE", COLLISION_IS_PICKABLE},
    {"COLLISIONS_EFFECTED_BY_EXPLOSIONS", COLLISIONS_EFFECTED_BY_EXPLOSIONS},
    {"COLLISION_IS_VISIBLE", COLLISION_IS_VISIBLE},
    {"COLLISION_USE_VISIBILITY", COLLISION_USE_VISIBILITY},
};
// The script names drop the native class prefix; scripts reach them through the enumeration's own
// name, so CUSTOM here does not clash with the CUSTOM of the animation events.
const SMember AgentBehaviorTypes[] = {
    {"BASE_CREATURE", CMovementBehavior::BASE_CREATURE},
    {"CREATURE", CMovementBehavior::CREATURE},
    {"PLAYER_CREATURE", CMovementBehavior::PLAYER_CREATURE},
    {"FLYER", CMovementBehavior::FLYER},
    {"CUSTOM", CMovementBehavior::CUSTOM},
    {"STATIC", CMovementBehavior::STATIC},
    {"STATIC_ANIMABLE", CMovementBehavior::STATIC_ANIMABLE},
    {"PHYSICAL", CMovementBehavior::PHYSICAL},
    {"DYNAMIC_ANIMABLE", CMovementBehavior::DYNAMIC_ANIMABLE},
    {"RAGDOLL", CMovementBehavior::RAGDOLL},
};
// 1, 4 and 8 are separate bits, listed out of numeric order. The order of the rows affects the
// file, not the values.
const SMember AgentStopReasons[] = {{"AI", 1}, {"AI_POSE", 8}, {"AI_ACTIVITY", 4}};
// DEFAULT has no native enumerator behind it: it is 0, the value with no flag set.
const SMember AgentMoveFlags[] = {
    {"DEFAULT", 0},
    {"NO_RUN", NO_RUN},
    {"NO_SMOOTH", NO_SMOOTH},
    {"DONT_USE_NAVMESH", DONT_USE_NAVMESH},
    {"ALLOW_INEXECT", ALLOW_INEXECT},
    {"LINE_TEST", LINE_TEST},
    {"FOLLOW", FOLLOW},
};
const SMember ForceTypes[] = {{"POINT", 0}, {"EXPLOSION", 1}};
const SMember AnimationEventSkipFlags[] = {{"NONE", 0}, {"FAST_FORWARD", 1}};
const SMember AlwaysVisibleLevels[] = {{"EAVL_None", 0}, {"EAVL_Normal", 1}, {"EAVL_Menu", 2}};
// Separate bits, so both can be given at once: 1 | 2 = 3.
const SMember MetaconnectionFlags[] = {{"APPLY_ON_PATHFIND", 1}, {"APPLY_ON_PATHFOLLOW", 2}};
// Nothing compares this table with the native enumeration. An event missing here can still exist
// natively, but scripts then have no name for it.
const SMember AgentEventCodes[] = {
    {"COLLIDE", COLLIDE},
    {"COLLIDEWATER", COLLIDEWATER},
    {"MOVE_COMPLETED", MOVE_COMPLETED},
    {"LIGHTNING_VISIBILITY_CHANGED", LIGHTNING_VISIBILITY_CHANGED},
    {"MOVE_BLOCKED", MOVE_BLOCKED},
    {"PATH_SUCCESS", PATH_SUCCESS},
    {"PATH_FAILED", PATH_FAILED},
    {"AGENT_SPOTTED", AGENT_SPOTTED},
    {"AGENT_VANISHED", AGENT_VANISHED},
    {"VELOCITY_HIGH", VELOCITY_HIGH},
    {"EVENT_FALLING", EVENT_FALLING},
    {"FALLEN_FROM_HEIGHT", FALLEN_FROM_HEIGHT},
    {"PHYSICS_COLLISION", PHYSICS_COLLISION},
    {"STEERING_OUT_OF_NAVMESH", STEERING_OUT_OF_NAVMESH},
    {"STEERING_OUT_OF_NAVGRAPH", STEERING_OUT_OF_NAVGRAPH},
    {"CREATURE_BLOCK_MOVEMENT", CREATURE_BLOCK_MOVEMENT},
    {"PHYSICS_BLOCK_MOVEMENT", PHYSICS_BLOCK_MOVEMENT},
    {"SUBENTITY_BEING_DESTROYED", SUBENTITY_BEING_DESTROYED},
    {"PARENT_BEING_DESTROYED", PARENT_BEING_DESTROYED},
    {"FIREPOSE", FIREPOSE},
    {"GAMEPLAY", GAMEPLAY},
    {"PARTICLES_DEAD", PARTICLES_DEAD},
    {"EVENT_SINGLE_PARTICLE_DEAD", EVENT_SINGLE_PARTICLE_DEAD},
    {"RUN_CUSTOM_AI", RUN_CUSTOM_AI},
    {"FLIGHT_COMPLETED", FLIGHT_COMPLETED},
    {"FLIGHT_BLOCKED", FLIGHT_BLOCKED},
    {"EVENT_PHYSICS_CONSTRAINT", EVENT_PHYSICS_CONSTRAINT},
    {"EVENT_PHYSICS_ROTATION", EVENT_PHYSICS_ROTATION},
    {"EVENT_PHYSICS_CONSTRAINT_STOPPED", EVENT_PHYSICS_CONSTRAINT_STOPPED},
    {"EVENT_PHYSICS_TRIGGER_ENTER", EVENT_PHYSICS_TRIGGER_ENTER},
};
const SMember MaterialParams[] = {{"EMISSIVE_MULTIPLIER", 0}, {"ALPHA_TEST", 1}, {"FRESNEL_COLOR", 2}};
const SMember AnimationEvents[] = {
    {"PLAY", CBlendTreeEvent::PLAY},
    {"STOP", CBlendTreeEvent::STOP},
    {"ANIM_FINISHED", CBlendTreeEvent::ANIM_FINISHED},
    {"SET_ANIMSET", CBlendTreeEvent::SET_ANIMSET},
    {"LOOP_RENEW", CBlendTreeEvent::LOOP_RENEW},
    {"LOOP_END", CBlendTreeEvent::LOOP_END},
    {"TURN", CBlendTreeEvent::TURN},
    {"CUSTOM", CBlendTreeEvent::CUSTOM},
};
const SMember DecalTypes[] = {{"EDT_Standard", 0}, {"EDT_AnimatedAlphaTest", 1}, {"EDT_UVScroll", 2}};
const SMember AnimationNodes[] = {{"DEFAULT", 0}, {"RANDOM", 1}, {"WEIGHTED", 2}};
// The values run from 8 to 12, but the rows do not follow them, so a value must be read from its
// row and never worked out from its position.
const SMember MasterWeights[] = {
    {"NPC_TURN", 9},
    {"NPC_COMPLEX", 10},
    {"PLAYER_MOVE_SPEED", 8},
    {"PLAYER_CROSSBOW_POWER", 11},
    {"PLAYER_MELEE_WEAPON", 12},
};
const SMember AnimConstraintTypes[] = {
    {"AC_TRANSLATION", AC_TRANSLATION},
    {"AC_ROTATION", AC_ROTATION},
    {"AC_ROTATION_EULER", AC_ROTATION_EULER},
};
const SMember VideoScalings[] = {
    {"EVS_FitAll", 0}, {"EVS_FitWidth", 1}, {"EVS_FitHeight", 2}, {"EVS_Stretch", 3}, {"EVS_FitAllInside", 4},
};
const SMember PhysicsQualityTypes[] = {
    {"DEBRIS", 2}, {"DEBRIS_TOI", 3}, {"MOVING", 4}, {"CRITICAL", 5}, {"BULLET", 6},
};
const SMember FadeSources[] = {
    {"FADE_SOURCE_CUTSCENE", FADE_SOURCE_CUTSCENE},
    {"FADE_SOURCE_SCREEN_FADE", FADE_SOURCE_SCREEN_FADE},
    {"FADE_SOURCE_SCRIPT", FADE_SOURCE_SCRIPT},
};
// Also separate bits: AGENT and CUT together make 5.
const SMember LookAtFlags[] = {{"AGENT", 1}, {"CUT", 4}};

// The texture file patterns: each extension as "*<ext>;" in front of the
// ones before it, so the list comes out reversed.
std::string TexturePatterns()
{
    // Starts empty and grows at the front. For the extensions .a and .b it goes from "*.a;" to
    // "*.b;*.a;". A non-empty result always ends in a semicolon, and an empty list gives empty
    // text.
    std::string patterns;
    // The loop stops at a null entry, so TEXTURE_EXT must keep one at its end. The first "*" is
    // made a std::string because two plain character pointers cannot be added.
    for (const char* const* extension = CTextureRes::TEXTURE_EXT; *extension; ++extension)
        patterns = std::string("*") + *extension + ";" + patterns;
    return patterns;
}

// Knows nothing of where the items go, so the file and the VM get the same names and values in the
// same order. A constant added here reaches both; one added in ExportCPPConstants reaches just the
// route it is written in.
void ExportConstantList(IExporterImpl& exporter)
{
    // The literal's type is part of what is exported: this is a signed -1, the next a bool, and
    // those with a u suffix are unsigned. Changing a suffix can change which ConstExport is
    // called.
    exporter.ConstExport("INVALID_ID", -1);
    exporter.ConstExport("IS_EDITOR_SUPPORTED", false);
    ExportEnum(exporter, "ESteeringConstants", SteeringConstants);
    ExportEnum(exporter, "EButton", Buttons);
    ExportEnum(exporter, "ELinetestFlags", LinetestFlags);
    // All 32 bits set. Read as a signed 32-bit number the same bits are -1, the value of
    // INVALID_ID, but it is passed on as unsigned.
    exporter.ConstExport("TRANSFORM_INVALID_ID", 0xFFFFFFFFu);
    ExportEnum(exporter, "VOPriority", VoicePriorities);
    ExportEnum(exporter, "EPhysicsLayer", PhysicsLayers::ScriptConstants);
    ExportEnum(exporter, "ERagdollMergeType", RagdollMergeTypes);
    ExportEnum(exporter, "EAgentCollisionFlags", AgentCollisionFlags);
    ExportEnum(exporter, "EAgentBehaviorType", AgentBehaviorTypes);
    ExportEnum(exporter, "EAgentStopReason", AgentStopReasons);
    exporter.ConstExport("AGENT_MAX_VISIBILITY_RANGE", 150.0f);
    ExportEnum(exporter, "EAgentMoveFlags", AgentMoveFlags);
    ExportEnum(exporter, "EForceType", ForceTypes);
    // This call, like the one for the blend tree factory further down, exports enumerations that
    // are defined next to their owner. Its place in the sequence still decides where they land in
    // the file.
    TriggerZoneScript::ExportConstants(exporter); // ETriggerType, ETriggerFlags, ETriggerEvents
    ExportEnum(exporter, "EAnimationEventSkipFlag", AnimationEventSkipFlags);
    exporter.ConstExport("ENTITY_INVALID_ID", 0u);
    ExportEnum(exporter, "EAlwaysVisibleLevel", AlwaysVisibleLevels);
    ExportEnum(exporter, "EMetaconnectionFlags", MetaconnectionFlags);
    ExportEnum(exporter, "EAgentEvents", AgentEventCodes);
    ExportEnum(exporter, "EMaterialParam", MaterialParams);
    ExportEnum(exporter, "EAnimationEvents", AnimationEvents);
    ExportEnum(exporter, "EDecalType", DecalTypes);
    BlendTreeFactoryScript::ExportConstants(exporter); // EBlendTreeClasses
    ExportEnum(exporter, "EAnimationNode", AnimationNodes);
    ExportEnum(exporter, "EMasterWeight", MasterWeights);
    ExportEnum(exporter, "EAnimConstraintType", AnimConstraintTypes);
    ExportEnum(exporter, "EVideoScaling", VideoScalings);
    ExportEnum(exporter, "EPhysicsQualityType", PhysicsQualityTypes);
    ExportEnum(exporter, "EFadeSource", FadeSources);
    ExportEnum(exporter, "ELookAtFlag", LookAtFlags);
    exporter.ConstExport("ANIMATION_INVALID", 0xFFFFFFFFu);
    const std::string patterns = TexturePatterns();
    exporter.ConstExport("TEXTURE_EXT", patterns.c_str());
    exporter.ConstExport("DEBUG", 0);
}
} // namespace

namespace SquirrelBind
{
// Exports the list to the constants file or to the running VM. False means the file could not be
// named or opened, in which case no constant was exported; the VM route has no failing path. The
// second parameter is ignored.
bool ExportCPPConstants(bool toFile, bool /*flag*/)
{
    // The VM's root table: the host has not taken its handle yet at start-up.
    sq_pushroottable(SquirrelVM::_VM);
    // CopyFromStack makes a handle of its own, so the table stays reachable after the pop that
    // evens out the stack.
    CScriptObject root = CScriptObject::CopyFromStack(-1);
    sq_poptop(SquirrelVM::_VM);
    // Done before the two routes part, so the root table carries the version even when writing the
    // file fails.
    root.Set("CONST_VERSION_RUNTIME", CONST_VERSION);
    IExporterImpl* exporter = nullptr;
    if (toFile)
    {
        char path[1024];
        const int length =
            std::snprintf(path, sizeof(path), "%smain/common/cppConst.nut", CScriptInterface::GetScriptsPathText());
        // snprintf returns the length the full path needs, without the terminator. 1023 characters
        // just fit in the 1024 bytes; 1024 or more mean the path was cut, and opening it would
        // write to the wrong place. A negative result is a formatting error.
        if (length < 0 || static_cast<size_t>(length) >= sizeof(path))
            return false;
        CExporterImplFile::TWriterPtr writer = GFileSystem.OpenFileForWrite(String(path));
        // The pointer is tested first, since IsValid can be asked only of a writer that was
        // returned.
        if (!writer || !writer->IsValid())
            return false;
        // Written straight to the file before the exporter exists, so these lines stand above the
        // first constant.
        writer->Printf("// This file is automatically generated using Ironvale engine, so don't modify it manually.\n");
        writer->Printf("// To re-generate it use 'sqexportconstants' console command.\n");
        writer->Printf("\n");
        exporter = new CExporterImplFile(writer);
        // Exported on this route alone and ahead of the list, so it becomes the first constant in
        // the file.
        exporter->ConstExport("CONST_VERSION_FILE", CONST_VERSION);
    }
    else
    {
        // The Squirrel compiler resolves names from the const table while it compiles, so this
        // route has to run before the scripts that use the constants are compiled.
        sq_pushconsttable(SquirrelVM::_VM);
        CScriptObject constants = CScriptObject::CopyFromStack(-1);
        sq_poptop(SquirrelVM::_VM);
        exporter = new CExporterImplRuntime(constants);
    }
    ExportConstantList(*exporter);
    // The early returns come before either exporter is allocated, so this one delete covers both
    // routes.
    delete exporter;
    return true;
}
} // namespace SquirrelBind
