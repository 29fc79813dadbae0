#pragma once
// CObjectSerializerBinaryFile: the binary object file ("CObj"), in which the
// foliage graph of a level is stored. A serializer is a writer or a reader,
// fixed by its constructor.
//
// File, little-endian: "CObj", u32 version 1; the body, the records of the
// owner's calls in call order with no framing; the type table (per type used
// by a property record: string name, u32 stored size); u32 offset of the type
// table; u32 entry count. A string is a u32 byte length and the bytes. A
// property record is: string property name, string type name, the value (raw
// bytes of the stored size, or a string for "String" and enumerations). An
// object record is its class name, the u32 count of its stored properties and
// their records; pointer and array members are neither stored nor counted.
//
// The reader matches stored properties by name, so records the class no
// longer has are ignored and properties the file lacks keep their values; a
// stored type name that differs from the property's type is logged
// (priority 2) and handed to the object's OnTypeChanged.
//
// Failures: owners test m_valid after construction. A reader refuses a wrong
// magic or version (logged, priority 8). The file is outside input: every
// trailer count, type size, string and record is bounded by the file, and a
// short read or an unknown type name marks the reader invalid (logged once)
// instead of reading on out of step; later reads then deliver nothing. A
// writer finishes the file (type table and trailer) when it is destroyed.
//
// One thread uses a serializer and its file at a time.

#include "core/base/ArrayMap.h"
#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/files/FileReaderContainer.h"
#include "core/files/FileWriterContainer.h"
#include "engine/reflection/ObjectSerializer.h"

#include <cstdint>

class CObjectSerializerBinaryFile final : public IObjectSerializer
{
public:
    static constexpr char HEADER[5] = "CObj";
    static constexpr uint32_t FILE_VER = 1;
    // The longest string a reader takes.
    static constexpr uint32_t MaxStringLength = CFileReaderContainer::MaxStringLength;

    // Where a reader keeps one stored property of the object being read.
    struct SPropertyInfo
    {
        String m_typeName;
        uint32_t m_location = 0;  // value block position, or string table index
        uint32_t m_valueSize = 0; // 0 for strings and enumeration names
    };

    // A writer: writes the header at once when the file is open.
    explicit CObjectSerializerBinaryFile(Ptr<CFileWriterContainer> writer);
    // A reader: checks the header, loads the type table and stands at the
    // start of the body.
    explicit CObjectSerializerBinaryFile(Ptr<CFileReaderContainer> reader);
    // A writer appends the type table and the trailer.
    ~CObjectSerializerBinaryFile() override;

    // --- IObjectSerializer ---
    void PropertiesBegin(const TDynArray<CProperty>& properties) override;
    void PropertiesEnd() override;
    void Serialize(CObject* object, const CProperty& property) override;
    void Deserialize(CObject* object, const CProperty& property) override;
    void WriteClassName(const String& name) override;
    String ReadClassName() override;
    void WriteUInt32(unsigned int value) override;
    void ReadUInt32(unsigned int& value) override;
    void WriteInt32(int value) override;
    void ReadInt32(int& value) override;
    void WriteBinaryData(const void* data, unsigned int size) override;
    void ReadBinaryData(void* data, unsigned int size) override;
    // 0 unless reading.
    uint32_t GetReadBytesLeft() const override { return IsReading() ? BytesLeft() : 0; }
    void WriteArrayBegin(const String& name, int count) override;
    void WriteArrayEnd() override {}
    void WriteTableBegin(const String& name) override;
    void WriteTableBegin(int index) override;
    void WriteTableEnd() override {}
    int ReadArrayBegin(const String& name) override;
    void ReadArrayEnd() override {}
    void ReadTableBegin(const String& name) override;
    void ReadTableBegin(int index) override;
    void ReadTableEnd() override {}

    // --- Called by the run-time types ---
    // Writes the property record of the member; one instance per value type.
    template <class T>
    void SerializeType(CObject* object, const CProperty& property);
    // Writes the property record of an enumeration member by its value name.
    void SerializeEnum(CObject* object, const CProperty& property, const String& valueName);
    // Assigns the stored string at location to the member (String only).
    template <class T>
    void DeserializeType(CObject* object, const CProperty& property, unsigned int location);
    // The stored enumeration name at location; "" when there is none.
    String DeserializeEnum(CObject* object, const CProperty& property, unsigned int location);
    // The size stored bytes at location of the value block, or null when they
    // are not all there.
    const uint8_t* GetStoredValue(unsigned int location, unsigned int size) const;

    bool m_valid = false;

private:
    bool IsWriting() const { return m_writer && m_valid; }
    bool IsReading() const { return m_reader && m_valid; }
    void WriteString(const String& text);
    // Reads within m_readEnd; false (nothing read) when the bytes are not there.
    bool ReadBytes(void* data, uint32_t size);
    bool ReadString(String& text);
    uint32_t BytesLeft() const;
    bool LoadTypeTable(uint32_t fileSize);
    bool ReadPropertyRecord();
    bool AppendValue(uint32_t size, uint32_t& location);
    // Logs the damage and makes the reader invalid.
    void MarkDamaged();

    Ptr<CFileReaderContainer> m_reader;
    Ptr<CFileWriterContainer> m_writer;
    TArrayMap<String, uint32_t> m_typeSizes;
    TArrayMap<String, SPropertyInfo, false> m_storedProperties;
    TDynArray<uint8_t> m_valueBlock; // Count() is the used size
    TDynArray<String> m_stringTable;
    uint32_t m_readEnd = 0; // reads never pass it: the trailer, then the type table
    TDynArray<char> m_text; // buffer of ReadString
};
