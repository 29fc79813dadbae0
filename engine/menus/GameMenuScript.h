#pragma once
// The script objects the menu manager's frame and loads ask: the root's
// "q_World", its area, and a result read as a condition. Main thread only.

#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"

namespace MenuScript
{
inline CScriptObject World()
{
    return GSquirrel.m_rootTable.IsNull() ? CScriptObject() : GSquirrel.m_rootTable.GetSubElement("q_World");
}

// "GetArea" of "q_World": null without a level.
inline CScriptObject Area()
{
    const CScriptObject world = World();
    if (world.IsNull())
        return CScriptObject();
    return CScriptCallObject(world).CallMethod("GetArea").ReturnValue();
}

// A true boolean or a non-zero number.
inline bool IsTrue(const CScriptObject& value)
{
    switch (value.GetType())
    {
        case CScriptObject::TYPE_BOOL: return value.GetBool();
        case CScriptObject::TYPE_INTEGER:
        case CScriptObject::TYPE_FLOAT: return value.GetInt() != 0;
        default: return false;
    }
}

// A boolean method of the element "qm_User" of owner; false without either.
inline bool AskUser(const CScriptObject& owner, const char* method)
{
    if (owner.IsNull() || owner.IsNull("qm_User"))
        return false;
    return IsTrue(CScriptCallObject(owner.GetSubElement("qm_User")).CallMethod(method).ReturnValue());
}
// "SetDifficulty" of "q_World"; a missing world or method is logged by the call.
inline void SetWorldDifficulty(int difficulty)
{
    CScriptCallObject(GetScriptHostRootTable())
        .SubElement(GSQStr_q_World)
        .CallMethod(GSQStr_SetDifficulty)
        .Argument(difficulty);
}
} // namespace MenuScript
