// The paths to the game scripts' objects and the reads that never fail.
#include "engine/menus/GameScriptObjects.h"

#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"

namespace GameScriptObjects
{
// Both are needed: a machine may exist while its root table is still null, and the paths start at
// that table.
bool ScriptsRunning() { return SquirrelVM::_VM != nullptr && !GetScriptHostRootTable().IsNull(); }

CScriptObject Slot(const CScriptObject& owner, const CScriptString& name)
{
    return owner.IsNull() ? CScriptObject() : owner.GetSubElement(name);
}

CScriptObject Slot(const CScriptObject& owner, const char* name)
{
    return owner.IsNull() ? CScriptObject() : owner.GetSubElement(name);
}

CScriptObject World()
{
    if (!ScriptsRunning())
        return CScriptObject();
    const CScriptObject world = Slot(GetScriptHostRootTable(), GSQStr_q_World);
    // The registered world may be null as well, so callers still have to allow for a null result.
    return world.IsNull() ? GSquirrel.m_world : world;
}

CScriptObject Levels() { return ScriptsRunning() ? Slot(GetScriptHostRootTable(), "q_levels") : CScriptObject(); }

// Without a world nobody is asked: the main menu before the scripts have
// one is no fault.
CScriptObject Area()
{
    const CScriptObject world = World();
    return world.IsNull() ? CScriptObject() : Call(world, GSQStr_GetArea);
}

// Null runs down the chain: with no world, Area gives null, and Slot turns a null owner into null
// without touching it.
CScriptObject AreaTemplate() { return Slot(Area(), GSQStr_qm_Template); }
CScriptObject WorldArea() { return Slot(World(), GSQStr_qm_Area); }
CScriptObject User() { return Slot(World(), GSQStr_qm_User); }
CScriptObject Profile() { return Slot(User(), GSQStr_qm_Profile); }

// The type is tested before the value is fetched. Floats are cut towards zero, so 2.9 gives 2 and
// -2.9 gives -2; a bool or a numeric string gives 0.
int ReadInt(const CScriptObject& value)
{
    switch (value.GetType())
    {
        case CScriptObject::TYPE_INTEGER: return value.GetInt();
        case CScriptObject::TYPE_FLOAT: return static_cast<int>(value.GetFloat());
        default: return 0;
    }
}

float ReadFloat(const CScriptObject& value)
{
    switch (value.GetType())
    {
        case CScriptObject::TYPE_INTEGER: return static_cast<float>(value.GetInt());
        case CScriptObject::TYPE_FLOAT: return value.GetFloat();
        default: return 0.0f;
    }
}

// The integer 1 reads false here, so a script slot has to hold a real bool to count as set.
bool ReadBool(const CScriptObject& value) { return value.GetType() == CScriptObject::TYPE_BOOL && value.GetBool(); }

String ReadText(const CScriptObject& value) { return value.IsString() ? value.GetText() : String(); }
} // namespace GameScriptObjects
