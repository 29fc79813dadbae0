#pragma once
// Run-time type descriptions: one IRTTIType per kind of value a described
// member can hold, registered by name in the class registry. The value kind
// (CRTTITypeDefault) describes a member of type T, the pointer kind
// (CRTTITypePtr, "*" + name) a member pointing to a T, the array kind
// (CRTTITypeArray, "@" + name) a TDynArray of T.
//
// m_size is part of the binary object file (each stored type's size is
// recorded and compared on reading), so it is fixed per type and never the
// building machine's own size: "String" is 8, every pointer and array kind 4.
// Pointer and array members are left out of object files in both directions.
//
// Types are made once at start-up by CClassManager::Init and only read
// afterwards, from any thread, without a lock. Serialize, Deserialize and
// InitializeValue touch only the object and the file they are given.

#include "core/base/String.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

class CObject;
class CProperty;
class CObjectSerializerBinaryFile;

class IRTTIType
{
public:
    IRTTIType(const String& name, uint32_t size)
        : m_name(name)
        , m_size(size)
    {
    }
    virtual ~IRTTIType() = default;
    IRTTIType(const IRTTIType&) = delete;
    IRTTIType& operator=(const IRTTIType&) = delete;

    // Puts a freshly made value into its initial state.
    virtual void InitializeValue(void*) const {}
    // Writes the member property of object into a binary object file.
    virtual void Serialize(CObjectSerializerBinaryFile& file, CObject* object, const CProperty& property) const = 0;
    // Reads the member back from where the reader holds the stored value
    // (a byte position in its value block, or for strings and enumerations an
    // index into its string table).
    virtual void Deserialize(CObjectSerializerBinaryFile& file, CObject* object, const CProperty& property,
                             unsigned location) const = 0;
    virtual bool IsEnum() const { return false; }
    virtual bool IsArray() const { return false; }

    String m_name;   // "Int", "*Int", "@Int", or "$" + the enumeration's name
    uint32_t m_size; // stored beside each property in object files
};

namespace RTTI
{
// The stored size of each value type.
template <class T>
constexpr uint32_t ValueSize()
{
    if constexpr (std::is_same_v<T, String>)
        return 8;
    else
        return sizeof(T);
}
static_assert(ValueSize<bool>() == 1 && ValueSize<long long>() == 8 && ValueSize<Vec3>() == 12 &&
                  ValueSize<Quaternion>() == 16 && ValueSize<String>() == 8,
              "stored sizes of the value types");

// The value kind's halves that need the binary object file; instantiated
// for the sixteen value types in RTTIType.cpp.
template <class T>
void SerializeValue(CObjectSerializerBinaryFile& file, CObject* object, const CProperty& property);
template <class T>
void DeserializeValue(CObjectSerializerBinaryFile& file, CObject* object, const CProperty& property, unsigned location);
} // namespace RTTI

// A member of type T.
template <class T>
class CRTTITypeDefault final : public IRTTIType
{
public:
    explicit CRTTITypeDefault(const char* name)
        : IRTTIType(name, RTTI::ValueSize<T>())
    {
    }

    // Zero bytes; a String becomes the empty string.
    void InitializeValue(void* value) const override
    {
        if constexpr (std::is_same_v<T, String>)
            *static_cast<String*>(value) = String();
        else
            std::memset(value, 0, m_size);
    }
    void Serialize(CObjectSerializerBinaryFile& file, CObject* object, const CProperty& property) const override
    {
        RTTI::SerializeValue<T>(file, object, property);
    }
    void Deserialize(CObjectSerializerBinaryFile& file, CObject* object, const CProperty& property,
                     unsigned location) const override
    {
        RTTI::DeserializeValue<T>(file, object, property, location);
    }
};

// A member pointing to a T; not stored.
template <class T>
class CRTTITypePtr final : public IRTTIType
{
public:
    explicit CRTTITypePtr(const char* name)
        : IRTTIType(name, 4)
    {
    }

    void InitializeValue(void* value) const override { *static_cast<T**>(value) = nullptr; }
    void Serialize(CObjectSerializerBinaryFile&, CObject*, const CProperty&) const override {}
    void Deserialize(CObjectSerializerBinaryFile&, CObject*, const CProperty&, unsigned) const override {}
};

// A TDynArray of T; not stored. The property grid initialises new elements
// through the value kind of T.
template <class T>
class CRTTITypeArray final : public IRTTIType
{
public:
    explicit CRTTITypeArray(const char* name)
        : IRTTIType(name, 4)
    {
    }

    void Serialize(CObjectSerializerBinaryFile&, CObject*, const CProperty&) const override {}
    void Deserialize(CObjectSerializerBinaryFile&, CObject*, const CProperty&, unsigned) const override {}
    bool IsArray() const override { return true; }
};
