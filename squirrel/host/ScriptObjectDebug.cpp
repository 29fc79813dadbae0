// Script value handles: the operations that reach the host's root table
// (class names, deep clone and compare, printing) and the diagnostic texts.
// They walk the root table or call scripts, so they stay off per-frame paths.
#include "squirrel/host/ScriptObject.h"

#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStack.h"
#include "squirrel/host/ScriptStrings.h"

#include <cmath>
#include <cstring>

namespace
{

// Euler angles of a rotation, in radians and single precision.
Vec3 QuaternionAngles(const Quaternion& q)
{
    const float halfPi = 1.5707963705062866f;
    // The sine of the middle angle. A turn of 30 degrees about X has w 0.966 and x 0.259, so t is
    // 0.5 and the middle angle 0.524, with the other two 0.
    const float t = -2.0f * (q.y * q.z - q.w * q.x);
    const float yawFromPole = std::atan2(-2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    // At a pole the outer two angles turn about the same axis, so the first is set to 0 and the
    // third carries the whole turn. The bounds also catch a t that rounding pushed past 1, for
    // which asin would give NaN.
    if (t <= -1.0f)
        return Vec3(0.0f, -halfPi, -yawFromPole);
    if (t >= 1.0f)
        return Vec3(0.0f, halfPi, yawFromPole);
    return Vec3(std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)), std::asin(t),
                std::atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)));
}

// The class name matches when its characters are the first ones of the
// constant, as many as it has (so an unnamed class matches).
bool ClassNameStarts(const String& className, const char* constant)
{
    // The count is the class name's own length: "Vec" matches "Vector", but "Vector3" does not,
    // since its seventh character meets the constant's end.
    return std::strncmp(className.c_str(), constant, static_cast<size_t>(className.Length())) == 0;
}

bool IsIterable(SQObjectType type)
{
    return type == OT_TABLE || type == OT_ARRAY || type == OT_CLASS || type == OT_INSTANCE;
}

} // namespace

String CScriptObject::GetInstanceClass() const
{
    const CScriptObject& root = GetScriptHostRootTable();
    if (root.IsNull())
        return String();
    HSQUIRRELVM vm = SquirrelVM::_VM;
    CScriptStackGuard guard(vm);
    // An instance stands for its class; any other value for itself.
    SQObject scriptClass = m_obj;
    sq_pushobject(vm, m_obj);
    // sq_getclass pushes the class, which is then read from the top without a reference; the
    // instance keeps it alive during the search.
    if (m_obj._type == OT_INSTANCE && sq_getclass(vm, -1) >= 0)
        sq_getstackobj(vm, -1, &scriptClass);
    // Declared after the guard, so it is destroyed first and gives up its two stack slots before
    // the guard restores the top, also on the early return.
    CScriptObjectIteration slots(root);
    while (slots.Next())
    {
        const SQObject& value = slots.m_value.GetObject();
        // Classes are matched by identity, not by name. Under two root names, the slot the walk
        // meets first wins; a value that is neither class nor instance matches nothing.
        if (value._type == OT_CLASS && scriptClass._type == OT_CLASS &&
            value._unVal.pClass == scriptClass._unVal.pClass)
        {
            const char* name = slots.m_key.GetString();
            // The text belongs to the key held by slots, so it is copied into the String before
            // the iteration ends.
            return String(name ? name : "");
        }
    }
    return String();
}

String CScriptObject::GetDebugValue() const
{
    switch (m_obj._type)
    {
        case OT_NULL: return String("null");
        case OT_BOOL: return String::PrintfToString("bool:%i", GetBool() ? 1 : 0);
        case OT_INTEGER: return String::PrintfToString("int:%i", GetInt());
        case OT_FLOAT: return String::PrintfToString("float:%g", static_cast<double>(GetFloat()));
        case OT_STRING: return String::PrintfToString("string:'%s'", GetString());
        case OT_ARRAY: return String("array");
        case OT_TABLE: return String("table");
        // Only instances go on below, where the class name picks the format.
        case OT_INSTANCE: break;
        default: return String("internal");
    }
    const String className = GetInstanceClass();
    if (ClassNameStarts(className, "Vector"))
    {
        const Vec3 v = GetVector();
        return String::PrintfToString("vector:(%.2f, %.2f, %.2f)", static_cast<double>(v.x), static_cast<double>(v.y),
                                      static_cast<double>(v.z));
    }
    if (ClassNameStarts(className, "Quaternion"))
    {
        // The angles are in radians: 30 degrees about X prints as "quaternion:(0.00, 0.52, 0.00)".
        const Vec3 a = QuaternionAngles(GetQuaternion());
        return String::PrintfToString("quaternion:(%.2f, %.2f, %.2f)", static_cast<double>(a.x),
                                      static_cast<double>(a.y), static_cast<double>(a.z));
    }
    return String::PrintfToString("instance:%s", className.c_str());
}

// Appends to names without clearing it, so several objects can be gathered into one list.
bool CScriptObject::GetFieldsName(TDynArray<String>& names) const
{
    if (!IsIterable(m_obj._type))
        return false;
    CScriptObjectIteration slots(*this);
    while (slots.Next())
    {
        const char* name = slots.m_key.GetString();
        // Integer keys, as in an array, add an empty text, so one entry is added per slot visited.
        names.PushBack(String(name ? name : ""));
    }
    return true;
}

CScriptObject CScriptObject::DeepClone() const
{
    CScriptCallObject root(GetScriptHostRootTable());
    // How deep the copy goes is up to the script function, whereas FlatClone leaves the copying to
    // sq_clone.
    return root.CallMethod("Clone").Argument(*this).ReturnValue();
}

bool CScriptObject::IsDeepEqual(const CScriptObject& other) const
{
    CScriptCallObject root(GetScriptHostRootTable());
    // The other value goes first and this one second. The result counts as true for any non-zero
    // payload, so an integer 1 serves as well as a bool.
    return root.CallMethod("deep_equal").Argument(other).Argument(*this).ReturnValue().GetBool();
}

void CScriptObject::Debug_Print() const
{
    CScriptCallObject root(GetScriptHostRootTable());
    // Steps from the root table into q_Common before the call; the return value is not asked for.
    root.SubElement(GSQStr_q_Common).CallMethod(GSQStr_printVal).Argument(*this);
}
