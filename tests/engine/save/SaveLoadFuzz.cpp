// Fuzz target of a save's load over archive bytes held in memory: the checks
// of every entry, the meta, the native states, the temporary script files
// and the script data, handed to a world script whose LoadWorld only counts.
// Any bytes must load or be refused without a crash, a leak or an
// allocation above the caps, and leave no deserializer and no temporary file
// once the scripts are done.
#include "engine/save/SaveSystem.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/memory/SquirrelAllocator.h"

#include <cstddef>
#include <cstdint>

namespace
{
const char* const WORLD_SCRIPT = R"(
::loads <- 0;
::q_World <- {
    function LoadWorld(value, areaInitial) { ::loads++; return true; }
    function SetDifficulty(d) {}
};
)";

bool OpenWorld()
{
    GSquirrelAllocator = new CSquirrelAllocator;
    GSquirrelAllocator->Initialize();
    GSquirrel.PreInit(0);
    sq_pushroottable(SquirrelVM::_VM);
    GSquirrel.m_rootTable.GetFromStack(-1);
    sq_poptop(SquirrelVM::_VM);
    SetScriptHostRootTable(GSquirrel.m_rootTable);
    GSaveSystem.m_profilesDirectory = String("fuzz\\profiles");
    GSaveSystem.m_activeProfile = String("player");
    return GSquirrel.RunCode(WORLD_SCRIPT);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static const bool opened = OpenWorld();
    if (!opened || size > CSaveSystem::ARCHIVE_BUFFER_SIZE)
        return 0;
    GSaveSystem.LoadFromBuffer(reinterpret_cast<const char*>(bytes), uint32_t(size), true);
    // What the world's scripts do once the level stands.
    GSaveSystem.DeleteTempSQBINfiles();
    if (GSaveSystem.GetBinaryDeserializer() || GSaveSystem.m_tempSqbinCount != -1)
        __builtin_trap();
    return 0;
}
