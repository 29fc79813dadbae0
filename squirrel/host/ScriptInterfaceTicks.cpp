// What the script host does while the game runs: the world script's
// per-frame calls, console-variable listeners and call-stack diagnostics.
#include "core/base/CharArray.h"
#include "engine/console/CVar.h"
#include "engine/console/Vars.h"
#include "engine/sound/SoundEngine.h"
#include "external/squirrel/sqstdlib/sqstdaux.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"
#include "squirrel/host/SquirrelImpl.h"

#include <cstdarg>
#include <cstdio>

namespace
{
using TCharArray = TDynArray<char, TaggedAllocator<MEMTAG_DYNARRAY>>;
const size_t CAPTURE_PIECE_SIZE = 4096;

// What the capturing print function appends to; built on first use.
TCharArray& CapturedStack()
{
    static TCharArray* captured = new TCharArray;
    return *captured;
}

// Appends each formatted piece without its terminating zero, so the many small prints of one stack
// dump join into one text. Debug_PrintStack adds the single zero at the end.
void CapturePrint(HSQUIRRELVM, const SQChar* format, ...)
{
    char piece[CAPTURE_PIECE_SIZE];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(piece, sizeof(piece), format, args);
    va_end(args);
    if (length < 0)
        return;
    // vsnprintf returns the length the whole text would need, not what it stored. A text of 5000
    // characters therefore keeps 4095, as the last byte of the piece holds the zero; one of 10
    // keeps 10.
    const int kept = length < static_cast<int>(sizeof(piece)) ? length : static_cast<int>(sizeof(piece)) - 1;
    for (int i = 0; i < kept; ++i)
        CapturedStack().PushBack(piece[i]);
}
} // namespace

void CScriptInterface::RegisterWorld(CScriptObject& world) { m_world = world; }

void CScriptInterface::RegisterTemplatesManager(CScriptObject& manager) { m_templatesManager = manager; }

void CScriptInterface::PrePhysicTick(float gameDelta)
{
    CSoundEngine::MarkForWrite();
    {
        CScriptCallObject world(m_world);
        world.CallMethod(GSQStr_Update).Argument(gameDelta);
    }
    // The block above ends the life of the call object first, so the sound engine's mark covers
    // the whole script update but not the host's own tick.
    CSoundEngine::UnmarkForWrite();
    m_impl->Tick();
}

void CScriptInterface::PrePhysicWarmupTick(float gameDelta)
{
    {
        CScriptCallObject world(m_world);
        world.CallMethod(GSQStr_WarmupUpdate).Argument(gameDelta);
    }
    m_impl->Tick();
}

void CScriptInterface::PausedTick()
{
    {
        CScriptCallObject world(m_world);
        world.CallMethod(GSQStr_PausedUpdate);
    }
    m_impl->Tick();
}

// Unlike the pre-physics and paused ticks, this one and CameraDependentTick leave m_impl->Tick()
// alone.
void CScriptInterface::PostPhysicsTick()
{
    CScriptCallObject world(m_world);
    world.CallMethod(GSQStr_PostPhysics);
}

void CScriptInterface::CameraDependentTick()
{
    CScriptCallObject world(m_world);
    world.CallMethod(GSQStr_CameraDependentUpdate);
}

void CScriptInterface::ListenToCVar(const char* name, const CScriptObject& listener)
{
    const String key(name);
    m_cvarListeners.Insert(key, listener);
    // A name without a console variable still keeps its listener in the map, but nothing is
    // observed for it here.
    if (CVar* variable = GVars.GetVar(key))
        variable->Observe(&ConsoleVarChanged);
}

void CScriptInterface::ConsoleVarChanged(String name, CVar*)
{
    // The callback is static, so it reaches the listeners through the global GSquirrel; a name
    // nobody registered is ignored.
    const TListenerMap::PairType* found = GSquirrel.m_cvarListeners.Find(name);
    if (found == GSquirrel.m_cvarListeners.end())
        return;
    CScriptCallObject listener(found->second);
    listener.Call();
}

void CScriptInterface::Debug_PrintStack() { sqstd_printcallstack(SquirrelVM::_VM); }

void CScriptInterface::Debug_PrintStack(TCharArray& out)
{
    TCharArray& captured = CapturedStack();
    // The buffer outlives each call, so the text of the previous capture has to go first.
    captured.Clear();
    HSQUIRRELVM vm = SquirrelVM::_VM;
    const SQPrintFunction previous = sq_getprintfunc(vm);
    sq_setprintfunc(vm, &CapturePrint);
    sqstd_printcallstack(vm);
    // Without this, later script output would keep landing in the capture buffer instead of its
    // usual target.
    sq_setprintfunc(vm, previous);
    // The zero is copied too: for the text "ab", out ends up with three elements.
    captured.PushBack(0);
    out.Clear();
    for (uint32_t i = 0; i < captured.Count(); ++i)
        out.PushBack(captured[i]);
}

void CScriptInterface::Debug_AppendCallStack(char* buffer, int size)
{
    // Testing before the cast matters: a negative size would turn into a huge unsigned one.
    if (size > 0)
        strncat_qz(buffer, static_cast<size_t>(size), "DISABLED\n");
}

bool CScriptInterface::IsDebuggerConnected() const { return m_impl->IsDebuggerConnected(); }
