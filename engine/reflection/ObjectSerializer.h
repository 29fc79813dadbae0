#pragma once
// IObjectSerializer: the interface through which described objects store
// their class name and properties, and through which their owners bracket
// children with named arrays and tables, plain 32-bit integers and raw byte
// blocks. CObjectSerializerBinaryFile maps the calls onto the binary object
// file; a script serializer maps them onto script tables.
//
// A serializer either writes or reads; the reading side calls the read
// operations in the order, and with the names, indexes and sizes, in which the
// writing side called the write operations. Failures are logged and the
// operations return; nothing is thrown. One thread uses a serializer at a time.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "engine/reflection/RTTIProperty.h"

#include <cstdint>

class CObject;

class IObjectSerializer
{
public:
    IObjectSerializer() = default;
    virtual ~IObjectSerializer() = default;
    IObjectSerializer(const IObjectSerializer&) = delete;
    IObjectSerializer& operator=(const IObjectSerializer&) = delete;

    // --- One object's properties, between PropertiesBegin and PropertiesEnd ---
    virtual void PropertiesBegin(const TDynArray<CProperty>&) {}
    virtual void PropertiesEnd() {}
    virtual void Serialize(CObject* object, const CProperty& property) = 0;
    virtual void Deserialize(CObject* object, const CProperty& property) = 0;

    virtual void WriteClassName(const String& name) = 0;
    virtual String ReadClassName() = 0;

    // --- Plain values and raw bytes ---
    virtual void WriteUInt32(unsigned int value) = 0;
    virtual void ReadUInt32(unsigned int& value) = 0;
    virtual void WriteInt32(int value) = 0;
    virtual void ReadInt32(int& value) = 0;
    virtual void WriteBinaryData(const void* data, unsigned int size) = 0;
    virtual void ReadBinaryData(void* data, unsigned int size) = 0;
    // While reading: how many bytes the source still holds, so that a reader
    // can bound the counts it reads; UINT32_MAX when the source cannot tell.
    virtual uint32_t GetReadBytesLeft() const { return UINT32_MAX; }

    // --- Brackets around children ---
    virtual void WriteArrayBegin(const String& name, int count) = 0;
    virtual void WriteArrayEnd() = 0;
    virtual void WriteTableBegin(const String& name) = 0;
    virtual void WriteTableBegin(int index) = 0;
    virtual void WriteTableEnd() = 0;
    // The number of elements, or 0 when the array is not there.
    virtual int ReadArrayBegin(const String& name) = 0;
    virtual void ReadArrayEnd() = 0;
    virtual void ReadTableBegin(const String& name) = 0;
    virtual void ReadTableBegin(int index) = 0;
    virtual void ReadTableEnd() = 0;

protected:
    // Names of the arrays and tables opened for writing, innermost last, for
    // serializers that store children under their names when they close.
    TDynArray<String> m_names;
};
