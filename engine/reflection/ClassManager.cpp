/*
 * Keeps two tables from name to owned object, one of run-time types and one of class descriptions,
 * and answers lookups from them. Init fills the type table and must run before any described class
 * is registered, because filling a property list looks its types up here. Registration hands
 * ownership to the tables, and Shutdown deletes what they hold.
 */
#include "engine/reflection/ClassManager.h"

#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/reflection/FoliageScaling.h"

CClassManager GClassManager;

namespace
{
// The value kind under name, then "*" + name and "@" + name.
template <class T>
void RegisterValueType(CClassManager& manager, const char* name)
{
    manager.RegisterType(name, new CRTTITypeDefault<T>(name));
    const String pointerName = String("*") + name;
    manager.RegisterType(pointerName.c_str(), new CRTTITypePtr<T>(pointerName.c_str()));
    const String arrayName = String("@") + name;
    manager.RegisterType(arrayName.c_str(), new CRTTITypeArray<T>(arrayName.c_str()));
}
} // namespace

void CClassManager::Init()
{
    RegisterValueType<bool>(*this, "Bool");
    RegisterValueType<signed char>(*this, "Int8");
    RegisterValueType<unsigned char>(*this, "UInt8");
    RegisterValueType<short>(*this, "Int16");
    RegisterValueType<unsigned short>(*this, "UInt16");
    RegisterValueType<int>(*this, "Int");
    RegisterValueType<unsigned int>(*this, "UInt");
    RegisterValueType<long long>(*this, "Int64");
    RegisterValueType<unsigned long long>(*this, "UInt64");
    RegisterValueType<float>(*this, "Float");
    RegisterValueType<double>(*this, "Double");
    RegisterValueType<Vec2>(*this, "Vec2");
    RegisterValueType<Vec3>(*this, "Vec3");
    RegisterValueType<Vec4>(*this, "Vec4");
    RegisterValueType<Quaternion>(*this, "Quaternion");
    RegisterValueType<String>(*this, "String");
    // Registered without the "$" of its own name.
    RegisterType("EFoliageScaling", new CRTTIEnumTyped<EFoliageScaling>("EFoliageScaling"));
}

void CClassManager::Shutdown()
{
    // Descriptions go before types, so no property list outlives the types it was filled from.
    // Each table entry is deleted, so a pointer may be registered only once and under a single
    // name.
    for (auto& entry : m_classes)
        delete entry.second;
    for (auto& entry : m_types)
        delete entry.second;
    // Nothing may find a deleted description or type.
    m_classes.Clear();
    m_types.Clear();
}

IRTTIType* CClassManager::RegisterType(const char* name, IRTTIType* type)
{
    // A second registration of a name replaces nothing: the earlier type keeps its entry, stays
    // owned and is still deleted by Shutdown.
    m_types.Insert(String(name), type);
    return type;
}

CClassDescription* CClassManager::RegisterClass(const char* name, CClassDescription* description)
{
    m_classes.Insert(String(name), description);
    return description;
}

const IRTTIType* CClassManager::FindType(const String& name) const
{
    // A miss gives the end position, which holds no entry, so it is tested before second is read.
    const auto* found = m_types.Find(name);
    return found == m_types.end() ? nullptr : found->second;
}

CObject* CClassManager::CreateObject(const String& name) const
{
    const auto* found = m_classes.Find(name);
    return found == m_classes.end() ? nullptr : found->second->CreateObject();
}
