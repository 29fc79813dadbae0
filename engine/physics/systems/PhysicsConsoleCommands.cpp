/*
 * Lets a developer query and disturb the physics from the console through three free functions,
 * which a CCommandsPhysics registers under their names when it is constructed. Each function tests
 * for a help call first and answers it with text, so asking for help leaves the world and the kit
 * untouched. An execute call acts on the globals GWorld or GPhysicsWorld, or on the kit's memory
 * system, and does nothing when the world it needs is absent.
 */
#include "engine/physics/systems/PhysicsConsoleCommands.h"

#include "engine/physics/PhysicsStreams.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/World.h"
#include "platform/havok/KitMemory.h"
#include "platform/havok/KitOstream.h"

const String GCommandPhysicsDebugMemory("p_debug_memory");
const String GCommandPhysicsDebugRagdoll("p_debug_ragdoll");
const String GCommandPhysicsDebugWorldSnapshot("p_debug_world_snapshot");

namespace
{
String SnapshotUsage() { return String("Usage: ") + GCommandPhysicsDebugWorldSnapshot + String(" <file.xml>"); }
} // namespace

bool GCommandPhysicsDebugMemoryFunction(CCommands::ECommandCall mode, const TDynArray<String>&,
                                        CCommands::CCommandCallReturn& result)
{
    if (mode == CCommands::eCommandCallHelp)
    {
        result.m_text = GCommandPhysicsDebugMemory;
        return true;
    }
    // The inner scope ends the stream before the reference from new is dropped, so the stream does
    // not outlive the writer it prints through.
    CPhysicsStreamWriterToLog* writer = new CPhysicsStreamWriterToLog();
    {
        hkOstream stream(writer);
        hkMemorySystem::getInstance().printStatistics(stream);
    }
    writer->removeReference();
    return true;
}

bool GCommandPhysicsDebugRagdollFunction(CCommands::ECommandCall mode, const TDynArray<String>&,
                                         CCommands::CCommandCallReturn& result)
{
    if (mode == CCommands::eCommandCallHelp)
    {
        result.m_text = GCommandPhysicsDebugRagdoll;
        return true;
    }
    if (!GWorld)
        return true;
    constexpr unsigned SkinnedMesh = CEntity::TYPE_MESH | CEntity::TYPE_SKINNEDMESH;
    const uint32_t count = GWorld->GetEntityTableSize();
    for (uint32_t id = 0; id < count; ++id)
    {
        CEntity* entity = GWorld->GetEntity(int(id));
        // Both type bits must be set: a plain non-zero test would let an ordinary mesh through to
        // the cast.
        if (entity && (entity->m_type & SkinnedMesh) == SkinnedMesh)
            static_cast<CEntitySkinnedMesh*>(entity)->EnableRagdoll();
    }
    return true;
}

bool GCommandPhysicsDebugWorldSnapshotFunction(CCommands::ECommandCall mode, const TDynArray<String>& args,
                                               CCommands::CCommandCallReturn& result)
{
    // The file name is args[1], so a count of 1 means none was given.
    if (mode == CCommands::eCommandCallHelp || args.Count() < 2)
    {
        result.m_text = SnapshotUsage();
        return true;
    }
    if (GPhysicsWorld)
        GPhysicsWorld->MakeSnapshot(args[1]);
    return true;
}

CCommandsPhysics::CCommandsPhysics()
{
    constexpr int Modes = CCommands::eCommandCallExecute | CCommands::eCommandCallHelp;
    GCommands.RegisterFunction(GCommandPhysicsDebugMemory, GCommandPhysicsDebugMemoryFunction, Modes);
    GCommands.RegisterFunction(GCommandPhysicsDebugRagdoll, GCommandPhysicsDebugRagdollFunction, Modes);
    GCommands.RegisterFunction(GCommandPhysicsDebugWorldSnapshot, GCommandPhysicsDebugWorldSnapshotFunction, Modes);
}
