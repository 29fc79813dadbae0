/*
 * Passes script save calls on to GSaveSystem and to the pending request in GDelayedSave. A request
 * function starts a save or records one for later; a writer is then created, and text, script
 * values and markers are appended to the same data buffer in call order. Animation states take a
 * separate route, through the save system's binary serializer and deserializer, keyed by agent id.
 * Only the delayed request leaves GSaveSystem untouched when called.
 */
#include "squirrel/bind/SaveGameSystem.h"

#include "engine/animation/AnimatedSkeleton.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/movement/MoveAgent.h"
#include "engine/reflection/BinaryStateSerializer.h"
#include "engine/save/DelayedSave.h"
#include "engine/save/SaveSystem.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/World.h"
#include "squirrel/bind/FileAccess.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/bind/ScriptText.h"
#include "squirrel/host/SqPlusDispatch.h"

#include <cstring>

namespace SquirrelBind
{
namespace
{
// Position handed to SaveRequest by the requests that take none from the script.
const Vec3 Origin(0.0f, 0.0f, 0.0f);

// The skinned mesh that the agent of that id controls; null otherwise.
CEntitySkinnedMesh* AgentSkinnedMesh(int agentId)
{
    // Both bits must be set before the static_cast is valid. An entity with only TYPE_MESH leaves
    // a masked value that differs from the mask and gives null.
    constexpr uint32_t MaskSkinnedMesh = CEntity::TYPE_MESH | CEntity::TYPE_SKINNEDMESH;
    const CMoveAgent* agent = GWorld->GetAgent(agentId);
    CEntity* entity = agent ? agent->GetEntity() : nullptr;
    return entity && (static_cast<uint32_t>(entity->m_type) & MaskSkinnedMesh) == MaskSkinnedMesh
               ? static_cast<CEntitySkinnedMesh*>(entity)
               : nullptr;
}

// The world script object's difficulty; 0 without a world or the method.
int WorldDifficulty()
{
    const CScriptObject& world = GSquirrel.m_world;
    // Exist is checked first so that a world script without the method yields 0 instead of a
    // failed call.
    if (world.IsNull() || !world.Exist("GetDifficulty"))
        return 0;
    return CScriptCallObject(world).CallMethod("GetDifficulty").ReturnValue().GetInt();
}

// Empty type that only gives the class template something to register under; the bound functions
// are static and need no instance.
struct SSaveGameSystemClass
{
};
} // namespace

uint32_t CSaveGameSystem::CSaveSquirrelWriter::Write(const void* bytes, uint32_t count)
{
    // A write is all or nothing for the caller: 12 bytes return 12 on success and 0 on failure,
    // never a partial count.
    return GSaveSystem.DataWrite(static_cast<const char*>(bytes), count) ? count : 0;
}

bool CSaveGameSystem::InitialSaveGameAndProfileRequest(const char* level, const char* checkpoint, bool finalSave)
{
    // An immediate request replaces a pending delayed one. The flag is cleared before SaveRequest
    // runs, so the delayed save stays cancelled even when this request is refused.
    GDelayedSave.m_requested = false;
    return GSaveSystem.SaveRequest(eSaveDataProfileAndGame, false, true, StringOf(level), finalSave,
                                   StringOf(checkpoint), String(), Origin);
}

bool CSaveGameSystem::InitialSaveGameAndProfileRequestDelayed(const char* level, const char* checkpoint, bool finalSave)
{
    // Only records the arguments, so true means stored, not saved. A second call overwrites the
    // first, and any of the immediate requests in this class cancels it. The flag is raised last,
    // once the other fields are filled.
    GDelayedSave.m_levelName = StringOf(level);
    GDelayedSave.m_checkpoint = StringOf(checkpoint);
    GDelayedSave.m_isUberfinalSafe = finalSave;
    GDelayedSave.m_requested = true;
    return true;
}

bool CSaveGameSystem::SaveGameAndProfileRequest(const char* checkpoint, bool quickSave, CScriptObject position)
{
    GDelayedSave.m_requested = false;
    // The level is left empty because this is not the initial save of an area. The position object
    // must hold a vector, since GetVector reads it without a type check here.
    return GSaveSystem.SaveRequest(eSaveDataProfileAndGame, false, false, String(), false, StringOf(checkpoint),
                                   String(quickSave ? QUICK_SAVE_NAME : ""), position.GetVector());
}

bool CSaveGameSystem::SaveProfileRequest()
{
    // Cancels a pending delayed request too, although this one covers the profile alone.
    GDelayedSave.m_requested = false;
    return GSaveSystem.SaveRequest(eSaveDataProfile, true, false, String(), false, String(), String(), Origin);
}

bool CSaveGameSystem::CreateSaveWriter(const char* level)
{
    // The data must exist before properties can be attached, so a failed create returns before any
    // is set. The level comes from the script's argument; the initial flag, checkpoint and final
    // flag come from the request stored in GSaveSystem, so a request has to precede this call.
    if (!GSaveSystem.DataCreate(eSaveDataGame))
        return false;
    GSaveSystem.DataSetProperty(String("area_initial"), String(GSaveSystem.m_requestAreaInitial ? "true" : "false"));
    GSaveSystem.DataSetProperty(String("level"), StringOf(level));
    GSaveSystem.DataSetProperty(String("checkpoint"), GSaveSystem.m_requestCheckpoint);
    // Properties are text, so a difficulty of 2 is stored as "2".
    GSaveSystem.DataSetProperty(String("difficulty"), String::PrintfToString("%d", WorldDifficulty()));
    // A save that is not final has no final_save property at all, rather than one set to "false".
    if (GSaveSystem.m_requestFinalSave)
        GSaveSystem.DataSetProperty(String("final_save"), String("true"));
    return true;
}

bool CSaveGameSystem::CreateProfileWriter() { return GSaveSystem.DataCreate(eSaveDataProfile); }

void CSaveGameSystem::WriteBinaryMarker() { GSaveSystem.DataWriteBinaryMarker(); }

bool CSaveGameSystem::Write(const char* text)
{
    // The length excludes the terminator: "abc" writes 3 bytes, so a reader gets no end mark from
    // here. Null becomes a write of zero bytes.
    return GSaveSystem.DataWrite(text ? text : "", text ? static_cast<unsigned>(std::strlen(text)) : 0);
}

bool CSaveGameSystem::WriteObject(CScriptObject value)
{
    // The sink has no state of its own, so a local one is enough; its bytes land in the buffer
    // that Write fills, after whatever is already there.
    CSaveSquirrelWriter sink;
    return WriteScriptValue(sink, value);
}

void CSaveGameSystem::SetSQBINnum(int number) { GSaveSystem.SetSQBINnum(number); }

void CSaveGameSystem::DeleteTempSQBINfiles() { GSaveSystem.DeleteTempSQBINfiles(); }

bool CSaveGameSystem::SaveCreatureAnimationState(int agentId)
{
    CEntitySkinnedMesh* mesh = AgentSkinnedMesh(agentId);
    if (!mesh || !mesh->GetSkeleton())
        return false;
    // The agent id is the key, and LoadCreatureAnimationState looks the state up by it, so the
    // agent must have the same id when the save is loaded.
    GSaveSystem.GetBinarySerializer()->AddToSerialization(static_cast<unsigned>(agentId), mesh->GetSkeleton());
    return true;
}

bool CSaveGameSystem::LoadCreatureAnimationState(int agentId)
{
    const BinarySerialization::CBinaryDeserializer* deserializer = GSaveSystem.GetBinaryDeserializer();
    // Without a deserializer the agent is not looked up, and the null mesh makes the test below
    // return false for both cases.
    CEntitySkinnedMesh* mesh = deserializer ? AgentSkinnedMesh(agentId) : nullptr;
    if (!mesh || !mesh->GetSkeleton())
        return false;
    return deserializer->DeserializeState(static_cast<unsigned>(agentId), mesh->GetSkeleton());
}

CScriptObject CSaveGameSystem::GetSavePath() { return CScriptObject(GSaveSystem.GetActiveProfileDirectory().c_str()); }

CScriptObject CSaveGameSystem::GetActiveProfile() { return CScriptObject(GSaveSystem.m_activeProfile.c_str()); }
bool CSaveGameSystem::IsOperating() { return GSaveSystem.IsSaving(); }
bool CSaveGameSystem::CanSaveGame() { return GSaveSystem.CanSaveGame(); }
bool CSaveGameSystem::CanResumeGame() { return GSaveSystem.CanResumeGame(); }

void CSaveGameSystem::Register()
{
    // These script names are what scripts call, so renaming a C++ function must leave the string
    // beside it unchanged.
    SqPlus::SQClassDefNoConstructor<SSaveGameSystemClass>("QSaveGameSystem")
        .StaticFunc(&CanSaveGame, "CanSaveGame")
        .StaticFunc(&SaveProfileRequest, "SaveProfileRequest")
        .StaticFunc(&SaveGameAndProfileRequest, "SaveGameAndProfileRequest")
        .StaticFunc(&InitialSaveGameAndProfileRequest, "InitialSaveGameAndProfileRequest")
        .StaticFunc(&InitialSaveGameAndProfileRequestDelayed, "InitialSaveGameAndProfileRequestDelayed")
        .StaticFunc(&IsOperating, "IsOperating")
        .StaticFunc(&GetActiveProfile, "GetActiveProfile")
        .StaticFunc(&CreateSaveWriter, "CreateSaveWriter")
        .StaticFunc(&CreateProfileWriter, "CreateProfileWriter")
        .StaticFunc(&CanResumeGame, "CanResumeGame")
        .StaticFunc(&SetSQBINnum, "SetSQBINnum")
        .StaticFunc(&GetSavePath, "GetSavePath")
        .StaticFunc(&DeleteTempSQBINfiles, "DeleteTempSQBINfiles")
        .StaticFunc(&SaveCreatureAnimationState, "SaveCreatureAnimationState")
        .StaticFunc(&LoadCreatureAnimationState, "LoadCreatureAnimationState")
        .StaticFunc(&Write, "Write")
        .StaticFunc(&WriteObject, "WriteObject")
        .StaticFunc(&WriteBinaryMarker, "WriteBinaryMarker");
}
} // namespace SquirrelBind
