#pragma once
// Value converters: functions that turn the text of a key-value entry into a
// typed field of the caller (integer, float, vectors, vector ranges, box,
// quoted string, and the texture and shader references that the application
// shell adds). A CFileDataConvert names a converter type and the caller's
// variable; ConvertData walks a map of values and converts every key that a
// descriptor names.
//
// The registry is filled during start-up (types 1 to 7 when it is first used,
// 8 and 9 by the application shell) and only read afterwards, so conversions
// may run on any thread once start-up is over. No converter reports success
// or failure: text that does not match leaves the target partly or wholly as
// it was.

#include "core/base/ArrayMap.h"
#include "core/base/Map.h"
#include "core/base/String.h"

class CFileSystem;

// A converter: writes the value of text into target, whose layout matches the
// converter's type.
using FileDataConvertFunction = void (*)(void* target, const char* text);

struct CFileDataConvert
{
    enum EFileDataConvertType
    {
        ConvertInt = 1,       // int32_t; strtol base 10, saturated to 32 bits
        ConvertFloat = 2,     // float; strtod narrowed to float
        ConvertVec2 = 3,      // Vec2; "( %f, %f )"
        ConvertVec3Range = 4, // two Vec4; x, y, z of each from "( %f, %f, %f ) ( %f, %f, %f )"
        ConvertVec4Range = 5, // two Vec4; "( %f, %f, %f, %f ) ( %f, %f, %f, %f )"
        ConvertBox = 6,       // Box; min then max from "( %f, %f, %f ) ( %f, %f, %f )"
        ConvertString = 7,    // String; the text without its first and last character
        ConvertTexture = 8,   // texture reference (application shell)
        ConvertShader = 9,    // shader reference (application shell)
    };

    EFileDataConvertType type;
    void* target; // the caller's variable, alive while converting

    // Calls the converter registered for type with (target, text); does
    // nothing when none is registered.
    void DoIt(const char* text) const;
};

// The converters of types 1 to 7.
void FileDataConvertFunctionInt(void* target, const char* text);
void FileDataConvertFunctionFloat(void* target, const char* text);
void FileDataConvertFunctionVec2(void* target, const char* text);
void FileDataConvertFunctionVec3Range(void* target, const char* text);
void FileDataConvertFunctionVec4Range(void* target, const char* text);
void FileDataConvertFunctionBox(void* target, const char* text);
void FileDataConvertFunctionString(void* target, const char* text);

// The registry of converters by type; one function per type.
class CFileDataConvertRegistry
{
public:
    // Registers the converters of types 1 to 7.
    CFileDataConvertRegistry();

    // Inserts or replaces the converter of type.
    void RegisterConvertData(CFileDataConvert::EFileDataConvertType type, FileDataConvertFunction function);
    // The converter of type, or null.
    FileDataConvertFunction Find(CFileDataConvert::EFileDataConvertType type) const;

private:
    TMap<CFileDataConvert::EFileDataConvertType, FileDataConvertFunction> m_functions;
};

// The process's registry, built on first use (so that registering during
// static initialisation is safe).
CFileDataConvertRegistry& GetFileDataConvertRegistry();

// Converts every value whose key a descriptor names, walking values in map
// order; other keys are skipped, or, when rest is given, stored into rest
// (inserted or replacing).
void ConvertData(const TMap<String, String>& values, const TArrayMap<String, CFileDataConvert>& descriptors,
                 TMap<String, String>* rest = nullptr);
void ConvertData(const TMap<String, String>& values, const TMap<String, CFileDataConvert>& descriptors);

// Reads the flat key-value form of the file (FileDataKeyValue.h) and converts
// every key that a descriptor names. The result is the read's; when it fails
// nothing is converted.
bool LoadKeyValueData(CFileSystem& fileSystem, const String& path, const TMap<String, CFileDataConvert>& descriptors);
