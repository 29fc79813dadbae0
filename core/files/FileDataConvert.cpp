/*
 * Turns the text of key-value entries into typed variables of the caller. ConvertData looks each
 * key up among the descriptors and calls DoIt, which fetches the converter for the descriptor's
 * type from the process-wide registry and hands it the raw target pointer. The converters cast
 * that pointer without a check, so a descriptor's type must match the variable it points to.
 */
#include "core/files/FileDataConvert.h"

#include "core/files/FileDataKeyValue.h"

#include "core/math/Box.h"
#include "core/math/Vector.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void FileDataConvertFunctionInt(void* target, const char* text)
{
    // Parsing stops at the first character that is no digit: "12px" stores 12. Text with no
    // leading number stores 0, so a default held in the target is overwritten.
    const long value = std::strtol(text, nullptr, 10);
    // long is wider than the target: saturate to its range.
    *static_cast<int32_t*>(target) =
        value > INT32_MAX ? INT32_MAX : (value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value));
}

void FileDataConvertFunctionFloat(void* target, const char* text)
{
    const double value = std::strtod(text, nullptr);
    // Narrowing a double beyond the float range is undefined; such values
    // become the infinity of their sign, as the hardware would give.
    float narrowed;
    // "1e39" becomes infinity here. A NaN fails both comparisons and reaches the plain cast, which
    // keeps it a NaN.
    if (value > FLT_MAX)
        narrowed = HUGE_VALF;
    else if (value < -FLT_MAX)
        narrowed = -HUGE_VALF;
    else
        narrowed = static_cast<float>(value);
    *static_cast<float*>(target) = narrowed;
}

void FileDataConvertFunctionVec2(void* target, const char* text)
{
    Vec2& v = *static_cast<Vec2*>(target);
    // Scanning stops at the first mismatch: "( 1, x )" sets v.x to 1 and leaves v.y as it was. A
    // blank in the format matches any run of white space, even none, so "(1,2)" reads as well.
    std::sscanf(text, "( %f, %f )", &v.x, &v.y);
}

void FileDataConvertFunctionVec3Range(void* target, const char* text)
{
    Vec4* range = static_cast<Vec4*>(target);
    // The target is an array of two Vec4, and the w of both keeps its old value. With only the
    // first group present, range[1] stays untouched.
    std::sscanf(text, "( %f, %f, %f ) ( %f, %f, %f )", &range[0].x, &range[0].y, &range[0].z, &range[1].x, &range[1].y,
                &range[1].z);
}

void FileDataConvertFunctionVec4Range(void* target, const char* text)
{
    Vec4* range = static_cast<Vec4*>(target);
    std::sscanf(text, "( %f, %f, %f, %f ) ( %f, %f, %f, %f )", &range[0].x, &range[0].y, &range[0].z, &range[0].w,
                &range[1].x, &range[1].y, &range[1].z, &range[1].w);
}

void FileDataConvertFunctionBox(void* target, const char* text)
{
    Box& box = *static_cast<Box*>(target);
    // The corners are stored as read; min and max are not sorted.
    std::sscanf(text, "( %f, %f, %f ) ( %f, %f, %f )", &box.min.x, &box.min.y, &box.min.z, &box.max.x, &box.max.y,
                &box.max.z);
}

// A five-character text such as "abc" with its quotes copies 3 characters from offset 1. Two
// characters or fewer leave nothing between the quotes and give the empty text.
void FileDataConvertFunctionString(void* target, const char* text)
{
    // The surrounding quotes are dropped whatever they are.
    const int length = static_cast<int>(std::strlen(text));
    *static_cast<String*>(target) = length <= 2 ? StringEmpty : String(CStringBuffer(text + 1, length - 2));
}

CFileDataConvertRegistry::CFileDataConvertRegistry()
{
    RegisterConvertData(CFileDataConvert::ConvertInt, FileDataConvertFunctionInt);
    RegisterConvertData(CFileDataConvert::ConvertFloat, FileDataConvertFunctionFloat);
    RegisterConvertData(CFileDataConvert::ConvertVec2, FileDataConvertFunctionVec2);
    RegisterConvertData(CFileDataConvert::ConvertVec3Range, FileDataConvertFunctionVec3Range);
    RegisterConvertData(CFileDataConvert::ConvertVec4Range, FileDataConvertFunctionVec4Range);
    RegisterConvertData(CFileDataConvert::ConvertBox, FileDataConvertFunctionBox);
    RegisterConvertData(CFileDataConvert::ConvertString, FileDataConvertFunctionString);
}

void CFileDataConvertRegistry::RegisterConvertData(CFileDataConvert::EFileDataConvertType type,
                                                   FileDataConvertFunction function)
{
    m_functions.Insert(type, function);
}

FileDataConvertFunction CFileDataConvertRegistry::Find(CFileDataConvert::EFileDataConvertType type) const
{
    // TMap's Find gives a null pointer for an absent key, which becomes the null function that
    // DoIt tests for.
    const auto* entry = m_functions.Find(type);
    return entry ? entry->second : nullptr;
}

CFileDataConvertRegistry& GetFileDataConvertRegistry()
{
    static CFileDataConvertRegistry s_registry;
    return s_registry;
}

void CFileDataConvert::DoIt(const char* text) const
{
    if (FileDataConvertFunction function = GetFileDataConvertRegistry().Find(type))
        function(target, text);
}

void ConvertData(const TMap<String, String>& values, const TArrayMap<String, CFileDataConvert>& descriptors,
                 TMap<String, String>* rest)
{
    for (const auto& entry : values)
    {
        // TArrayMap's Find returns an iterator, so a miss is told by end() and not by null as with
        // TMap.
        const auto* descriptor = descriptors.Find(entry.first);
        if (descriptor != descriptors.end())
            descriptor->second.DoIt(entry.second.c_str());
        else if (rest)
            rest->Insert(entry.first, entry.second);
    }
}

void ConvertData(const TMap<String, String>& values, const TMap<String, CFileDataConvert>& descriptors)
{
    for (const auto& entry : values)
    {
        if (const auto* descriptor = descriptors.Find(entry.first))
            descriptor->second.DoIt(entry.second.c_str());
    }
}

bool LoadKeyValueData(CFileSystem& fileSystem, const String& path, const TMap<String, CFileDataConvert>& descriptors)
{
    // The map's type selects the overload that reads the file, so this call does not recurse. The
    // texts die with this local map, so a converter must copy what it keeps.
    CKeyValueData values;
    if (!LoadKeyValueData(fileSystem, path, values))
        return false;
    ConvertData(values, descriptors);
    // True means that the file was read, even if no descriptor matched a key.
    return true;
}
