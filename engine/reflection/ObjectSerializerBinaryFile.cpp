// The reader keeps the records of one object at a time: PropertiesBegin loads
// them into m_storedProperties (values in m_valueBlock, strings in
// m_stringTable), Deserialize takes them by name, PropertiesEnd empties the
// three while keeping the value block's storage for the next object.
#include "engine/reflection/ObjectSerializerBinaryFile.h"

#include "core/log/Log.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/reflection/RTTIObject.h"
#include "engine/reflection/RTTIType.h"

#include <cstring>

namespace
{
const char* const DamagedMessage = "CObjectSerializerBinaryFile file damaged\n";

// Pointer and array members write no record, so they are not counted:
// a reader takes exactly as many records as the count says.
uint32_t CountStoredProperties(const TDynArray<CProperty>& properties)
{
    uint32_t count = 0;
    for (const CProperty& property : properties)
    {
        // An int, an array and a pointer member together count as 1. A type that passes this test
        // has to write exactly one record, or the reader loses its place.
        if (!property.m_type->IsArray() && property.m_type->m_name.c_str()[0] != '*')
            ++count;
    }
    return count;
}

// Decides how a record's value is laid out: text with a length in front, or raw bytes whose number
// comes from the type table. Types whose name starts with '$' hold a value name, the form
// SerializeEnum writes.
bool HasStringValue(const String& typeName)
{
    // Built on the first call and then kept, so the comparison does not create a String for each
    // record.
    static const String stringType("String");
    return typeName == stringType || typeName.c_str()[0] == '$';
}
} // namespace

CObjectSerializerBinaryFile::CObjectSerializerBinaryFile(Ptr<CFileWriterContainer> writer)
    : m_writer(writer)
{
    if (!m_writer || !m_writer->IsValid())
        return;
    m_writer->Write(HEADER, 4);
    m_writer->Put(FILE_VER);
    // Set only once the magic and the version are written, so a missing or unusable writer never
    // gets this far.
    m_valid = true;
}

CObjectSerializerBinaryFile::CObjectSerializerBinaryFile(Ptr<CFileReaderContainer> reader)
    : m_reader(reader)
{
    if (!m_reader || !m_reader->IsValid())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CObjectSerializerBinaryFile file header not matched\n");
        return;
    }
    // The size is the current position plus what is left: at 100 with 400 bytes left it is 500. A
    // failed Tell counts as 0, and sizes beyond 32 bits are capped.
    const int32_t start = m_reader->Tell();
    const uint64_t fileSize = static_cast<uint64_t>(start < 0 ? 0 : start) + m_reader->GetBytesLeft();
    m_readEnd = fileSize > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(fileSize);
    m_reader->Seek(0, 0);
    char magic[4] = {};
    if (!ReadBytes(magic, 4) || std::memcmp(magic, HEADER, 4) != 0)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CObjectSerializerBinaryFile file header not matched\n");
        return;
    }
    uint32_t version = 0;
    if (!ReadBytes(&version, 4) || version != FILE_VER)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CObjectSerializerBinaryFile file version not matched\n");
        return;
    }
    // This has to come before the table is loaded: MarkDamaged does nothing while m_valid is
    // false, so a damaged table would otherwise go unreported.
    m_valid = true;
    if (!LoadTypeTable(m_readEnd))
    {
        MarkDamaged();
        return;
    }
    // Loading the table moved the position to the end of the file; the body starts after the 4
    // magic and 4 version bytes.
    m_reader->Seek(8, 0);
}

// The type table can be written only now, because every record may add a type to it. Destroying
// the serializer is therefore what completes the file, and the writer must still be usable at that
// time.
CObjectSerializerBinaryFile::~CObjectSerializerBinaryFile()
{
    if (!IsWriting())
        return;
    // Taken before the first entry is written, as this is where the body ends and the table
    // starts. The offset and the count follow the entries as the last 8 bytes, where LoadTypeTable
    // looks for them.
    const uint32_t tableOffset = static_cast<uint32_t>(m_writer->GetFile()->GetPosition());
    for (const auto& entry : m_typeSizes)
    {
        WriteString(entry.first);
        m_writer->Put(entry.second);
    }
    m_writer->Put(tableOffset);
    m_writer->Put(m_typeSizes.Count());
}

// Trailer and type table; on success the body's reads end at the table.
bool CObjectSerializerBinaryFile::LoadTypeTable(uint32_t fileSize)
{
    // The smallest file has 16 bytes: 8 of header and 8 of trailer, with table offset 8 and count
    // 0.
    if (fileSize < 16)
        return false;
    uint32_t tableOffset = 0;
    uint32_t count = 0;
    // The trailer is found from the end of the file. With 100 bytes and a table offset of 60, the
    // entries have 92 - 60 = 32 bytes, so a count above 4 is refused before the loop starts.
    m_reader->Seek(static_cast<int32_t>(fileSize - 8), 0);
    if (!ReadBytes(&tableOffset, 4) || !ReadBytes(&count, 4))
        return false;
    // Every entry takes at least its two length and size words.
    if (tableOffset < 8 || tableOffset > fileSize - 8 || count > (fileSize - 8 - tableOffset) / 8)
        return false;
    m_reader->Seek(static_cast<int32_t>(tableOffset), 0);
    // While the table is read the limit is the start of the trailer, so an entry cannot run into
    // it.
    m_readEnd = fileSize - 8;
    for (uint32_t i = 0; i < count; ++i)
    {
        String name;
        uint32_t size = 0;
        // A value lies inside the body, so a type size larger than the whole body is refused as
        // damage.
        if (!ReadString(name) || !ReadBytes(&size, 4) || size > tableOffset - 8)
            return false;
        m_typeSizes[name] = size;
    }
    // From here on BytesLeft counts to the start of the table, and records cannot be read out of
    // it.
    m_readEnd = tableOffset;
    return true;
}

// The first call logs and clears m_valid; further calls return at once, so one damaged file gives
// one message.
void CObjectSerializerBinaryFile::MarkDamaged()
{
    if (!m_valid)
        return;
    GLogSystem.PrintF(nullptr, LOG_ERROR, "%s", DamagedMessage);
    m_valid = false;
}

// Measures against m_readEnd and not the real end of the file; that limit moves while the table
// loads. A failed Tell or a position at or past the limit gives 0.
uint32_t CObjectSerializerBinaryFile::BytesLeft() const
{
    const int32_t position = m_reader->Tell();
    if (position < 0 || static_cast<uint32_t>(position) >= m_readEnd)
        return 0;
    return m_readEnd - static_cast<uint32_t>(position);
}

// The body and table reads here pass through this bound. Size 0 succeeds without touching the
// reader, and a short read counts as failure.
bool CObjectSerializerBinaryFile::ReadBytes(void* data, uint32_t size)
{
    if (size > BytesLeft())
        return false;
    return size == 0 || m_reader->Read(data, size) == size;
}

bool CObjectSerializerBinaryFile::ReadString(String& text)
{
    uint32_t length = 0;
    // The length is checked against both limits before the buffer is resized, so a damaged length
    // cannot ask for a huge allocation.
    if (!ReadBytes(&length, 4) || length > MaxStringLength || length > BytesLeft())
        return false;
    if (length == 0)
    {
        text = String();
        return true;
    }
    // m_text is a scratch buffer reused between strings; the length is passed on explicitly, so no
    // terminator is needed in it.
    m_text.Resize(length);
    if (!ReadBytes(m_text.Data(), length))
        return false;
    text = String(CStringBuffer(m_text.Data(), static_cast<int>(length)));
    return true;
}

void CObjectSerializerBinaryFile::WriteString(const String& text) { m_writer->Put(text); }

// --- Object records ---

void CObjectSerializerBinaryFile::PropertiesBegin(const TDynArray<CProperty>& properties)
{
    if (IsWriting())
    {
        // The count goes in front of the records; Serialize must then be called for each property
        // of the same list.
        m_writer->Put(CountStoredProperties(properties));
        return;
    }
    if (!IsReading())
        return;
    uint32_t count = 0;
    if (!ReadBytes(&count, 4))
        return MarkDamaged();
    // Records are loaded in stored order, whatever order the class now lists its properties in. A
    // failure stops the loop, and the records taken before it stay until PropertiesEnd.
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!ReadPropertyRecord())
            return MarkDamaged();
    }
}

// A record is the property name, the type name and the value. The value's size is not in the
// record itself, so the type must be in the table even when the value is text.
bool CObjectSerializerBinaryFile::ReadPropertyRecord()
{
    String name;
    String typeName;
    if (!ReadString(name) || !ReadString(typeName))
        return false;
    const auto* typeSize = m_typeSizes.Find(typeName);
    if (typeSize == m_typeSizes.end())
        return false; // no size to step over the value with
    // The size stays 0 for text, and Deserialize takes that 0 as a sign to skip its size check.
    SPropertyInfo info{typeName, 0, 0};
    if (HasStringValue(typeName))
    {
        String value;
        if (!ReadString(value))
            return false;
        // For text the location is an index into m_stringTable; for other values it is a byte
        // offset into m_valueBlock.
        info.m_location = m_stringTable.Count();
        m_stringTable.PushBack(value);
    }
    else
    {
        info.m_valueSize = typeSize->second;
        if (!AppendValue(info.m_valueSize, info.m_location))
            return false;
    }
    m_storedProperties.Insert(name, info);
    return true;
}

// Reads size bytes onto the end of the value block, growing it to
// (capacity + size) * 2 when it is too small.
bool CObjectSerializerBinaryFile::AppendValue(uint32_t size, uint32_t& location)
{
    if (size > BytesLeft())
        return false;
    // An offset is kept rather than a pointer, because growing the block for a later record can
    // move its storage.
    location = m_valueBlock.Count();
    const uint64_t needed = static_cast<uint64_t>(location) + size;
    // With capacity 0, a 12-byte value reserves (0 + 12) * 2 = 24, so a 4-byte value after it fits
    // at offset 12 without growing. If doubling would pass 32 bits, only the needed size is
    // reserved.
    if (needed > m_valueBlock.Capacity())
    {
        const uint64_t grown = (static_cast<uint64_t>(m_valueBlock.Capacity()) + size) * 2;
        m_valueBlock.Reserve(static_cast<uint32_t>(grown > UINT32_MAX ? needed : grown));
    }
    m_valueBlock.Resize(static_cast<uint32_t>(needed));
    return ReadBytes(m_valueBlock.Data() + location, size);
}

// Must run before the next object's PropertiesBegin, or records of this object could be found
// under the same names by the next one.
void CObjectSerializerBinaryFile::PropertiesEnd()
{
    m_storedProperties.Clear();
    m_stringTable.Clear();
    m_valueBlock.Resize(0);
}

void CObjectSerializerBinaryFile::Serialize(CObject* object, const CProperty& property)
{
    if (IsWriting())
        property.m_type->Serialize(*this, object, property);
}

void CObjectSerializerBinaryFile::Deserialize(CObject* object, const CProperty& property)
{
    if (!IsReading())
        return;
    // A property without a record leaves the member as it is, so members added to a class later
    // keep their defaults when older data is loaded.
    const auto* found = m_storedProperties.Find(property.m_name);
    if (found == m_storedProperties.end())
        return;
    const SPropertyInfo& stored = found->second;
    const IRTTIType* type = property.m_type;
    if (stored.m_typeName == type->m_name)
    {
        // A value whose stored size changed is skipped.
        if (stored.m_valueSize == type->m_size || stored.m_valueSize == 0)
            type->Deserialize(*this, object, property, stored.m_location);
        return;
    }
    GLogSystem.PrintF(nullptr, LOG_INFO,
                      "CObjectSerializerBinaryFile::Deserialize property %s type changed from %s to %s\n",
                      property.m_name.c_str(), stored.m_typeName.c_str(), type->m_name.c_str());
    // Points into the value block, so the object must use it during the call: PropertiesEnd gives
    // the bytes up. It is null when the stored size is 0, as for text.
    void* value = stored.m_valueSize ? m_valueBlock.Data() + stored.m_location : nullptr;
    object->OnTypeChanged(property.m_name, stored.m_typeName, value);
}

// Writes one record in the order ReadPropertyRecord takes it. The member is reached through the
// property, so T must be the member's real type.
template <class T>
void CObjectSerializerBinaryFile::SerializeType(CObject* object, const CProperty& property)
{
    if (!IsWriting())
        return;
    WriteString(property.m_name);
    WriteString(property.m_type->m_name);
    const T& member = *static_cast<const T*>(property.GetMember(object));
    if constexpr (std::is_same_v<T, String>)
        WriteString(member);
    else if constexpr (std::is_same_v<T, bool>)
        m_writer->Put(static_cast<uint8_t>(member ? 1 : 0));
    else
        m_writer->Put(member);
    // Noted for the table that the destructor writes; without this entry the reader could not step
    // over the value. Repeated use of a type just sets the same size again.
    m_typeSizes[property.m_type->m_name] = property.m_type->m_size;
}

// The template's body is in this source file, so a type used from elsewhere must be instantiated
// in this list or the program does not link.
template void CObjectSerializerBinaryFile::SerializeType<bool>(CObject*, const CProperty&);
template void CObjectSerializerBinaryFile::SerializeType<signed char>(CObject*, const CProperty&);
template void CObjectSerializerBinaryFile::SerializeType<unsigned char>(CObject*, const CProperty&);
template void CObjectSerializerBinaryFile::SerializeType<short>(CObject*, const CProperty&);
template void CObjectSerializerBinaryFile::SerializeType<unsigned short>(CObject*, const CProperty&);
template void CObjectSerializerBinaryFile::SerializeType<int>(CObject*, const CProperty&);
template void CObjectSerializerBinaryFile::SerializeType<unsigned int>(CObject*, const CProperty&);
template void CObjectSerializerBinaryFile::SerializeType<long long>(CObject*, const CProperty&);
template void CObjectSerializerBinaryFile::SerializeType<unsigned long long>(CObject*, const CProperty&);
template void CObjectSerializerBinaryFile::SerializeType<float>(CObject*, const CProperty&);
template void CObjectSerializerBinaryFile::SerializeType<double>(CObject*, const CProperty&);
template void CObjectSerializerBinaryFile::SerializeType<Vec2>(CObject*, const CProperty&);
template void CObjectSerializerBinaryFile::SerializeType<Vec3>(CObject*, const CProperty&);
template void CObjectSerializerBinaryFile::SerializeType<Vec4>(CObject*, const CProperty&);
template void CObjectSerializerBinaryFile::SerializeType<Quaternion>(CObject*, const CProperty&);
template void CObjectSerializerBinaryFile::SerializeType<String>(CObject*, const CProperty&);

// The value is stored by name and not by number, so renumbering the enumerators does not change
// what a stored value means. The caller supplies the name, and the object is not used.
void CObjectSerializerBinaryFile::SerializeEnum(CObject*, const CProperty& property, const String& valueName)
{
    if (!IsWriting())
        return;
    WriteString(property.m_name);
    WriteString(property.m_type->m_name);
    WriteString(valueName);
    m_typeSizes[property.m_type->m_name] = property.m_type->m_size;
}

// Text has its own version because its location is an index into m_stringTable. An index out of
// range leaves the member unchanged.
template <>
void CObjectSerializerBinaryFile::DeserializeType<String>(CObject* object, const CProperty& property,
                                                          unsigned int location)
{
    if (location < m_stringTable.Count())
        *static_cast<String*>(property.GetMember(object)) = m_stringTable[location];
}

// An index out of range gives an empty name; turning the name back into a value is up to the
// caller.
String CObjectSerializerBinaryFile::DeserializeEnum(CObject*, const CProperty&, unsigned int location)
{
    return location < m_stringTable.Count() ? m_stringTable[location] : String();
}

const uint8_t* CObjectSerializerBinaryFile::GetStoredValue(unsigned int location, unsigned int size) const
{
    // Subtracting after the first test avoids the overflow that location + size could have. In a
    // block of 16 bytes, location 12 with size 4 passes, while size 8 exceeds the 4 left and gives
    // null.
    if (location > m_valueBlock.Count() || size > m_valueBlock.Count() - location)
        return nullptr;
    return m_valueBlock.Data() + location;
}

// --- Plain records and brackets ---

void CObjectSerializerBinaryFile::WriteClassName(const String& name)
{
    if (IsWriting())
        WriteString(name);
}

// Answers an empty name when the serializer is not reading or the string is damaged.
String CObjectSerializerBinaryFile::ReadClassName()
{
    String name;
    if (IsReading() && !ReadString(name))
        MarkDamaged();
    return name;
}

void CObjectSerializerBinaryFile::WriteUInt32(unsigned int value)
{
    if (IsWriting())
        m_writer->Put(value);
}

void CObjectSerializerBinaryFile::ReadUInt32(unsigned int& value)
{
    // With fewer than 4 bytes left the value is not touched, so the caller should set it
    // beforehand.
    if (IsReading() && !ReadBytes(&value, 4))
        MarkDamaged();
}

void CObjectSerializerBinaryFile::WriteInt32(int value)
{
    if (IsWriting())
        m_writer->Put(value);
}

void CObjectSerializerBinaryFile::ReadInt32(int& value)
{
    if (IsReading() && !ReadBytes(&value, 4))
        MarkDamaged();
}

void CObjectSerializerBinaryFile::WriteBinaryData(const void* data, unsigned int size)
{
    // The size is not stored: the reading side has to know it, for instance from an integer
    // written before the block.
    if (IsWriting() && size)
        m_writer->Write(data, size);
}

void CObjectSerializerBinaryFile::ReadBinaryData(void* data, unsigned int size)
{
    if (IsReading() && !ReadBytes(data, size))
        MarkDamaged();
}

// Stored as the name and then a 32-bit count, which ReadArrayBegin takes back in that order.
void CObjectSerializerBinaryFile::WriteArrayBegin(const String& name, int count)
{
    if (!IsWriting())
        return;
    WriteString(name);
    m_writer->Put(static_cast<uint32_t>(count));
}

void CObjectSerializerBinaryFile::WriteTableBegin(const String& name)
{
    if (IsWriting())
        WriteString(name);
}

void CObjectSerializerBinaryFile::WriteTableBegin(int index)
{
    // Each indexed table costs 4 bytes for its index, even if nothing is written inside it.
    if (IsWriting())
        m_writer->Put(static_cast<uint32_t>(index));
}

// A count beyond the bytes left cannot be honest: every element takes some.
int CObjectSerializerBinaryFile::ReadArrayBegin(const String& name)
{
    if (!IsReading())
        return 0;
    String stored;
    if (!ReadString(stored))
    {
        MarkDamaged();
        return 0;
    }
    // A different name is reported as an absent array with 0 elements, and m_valid stays set; only
    // a string that cannot be read counts as damage.
    if (stored != name)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "ReadArrayBegin '%s' array not found\n", name.c_str());
        return 0;
    }
    uint32_t count = 0;
    if (!ReadBytes(&count, 4) || count > BytesLeft())
    {
        MarkDamaged();
        return 0;
    }
    return static_cast<int>(count);
}

void CObjectSerializerBinaryFile::ReadTableBegin(const String& name)
{
    if (!IsReading())
        return;
    String stored;
    if (!ReadString(stored))
        return MarkDamaged();
    // A different name is only logged. The stored name has been consumed either way, and reading
    // goes on behind it.
    if (stored != name)
        GLogSystem.PrintF(nullptr, LOG_ERROR, "ReadTableBegin '%s' table not found\n", name.c_str());
}

void CObjectSerializerBinaryFile::ReadTableBegin(int index)
{
    if (!IsReading())
        return;
    uint32_t stored = 0;
    if (!ReadBytes(&stored, 4))
        return MarkDamaged();
    // The index serves as a check on the order of reading: it does not seek to an element, so
    // tables must be opened in the order they were written.
    if (stored != static_cast<uint32_t>(index))
        GLogSystem.PrintF(nullptr, LOG_ERROR, "ReadTableBegin '%d' table not found\n", index);
}
