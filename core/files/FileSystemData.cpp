// The file system's entry points for key-value files, value converters and
// XML; the formats themselves live in their own files.
#include "core/files/FileDataXML.h"
#include "core/files/FileSystem.h"
#include "core/files/XMLEntities.h"

// Passes this object on, so the loader works through the same file system that was called. The
// type of the last argument picks the form: flat values here, sections or descriptors below.
bool CFileSystem::LoadData(String path, CKeyValueData& data) { return LoadKeyValueData(*this, path, data); }
bool CFileSystem::SaveData(String path, const CKeyValueData& data) { return SaveKeyValueData(*this, path, data); }
bool CFileSystem::LoadData(String path, CKeyValueSections& sections)
{
    return LoadKeyValueSections(*this, path, sections);
}
bool CFileSystem::SaveData(String path, const CKeyValueSections& sections)
{
    return SaveKeyValueSections(*this, path, sections);
}
bool CFileSystem::LoadData(String path, const TMap<String, CFileDataConvert>& descriptors)
{
    return LoadKeyValueData(*this, path, descriptors);
}

// The leading :: is needed here and in the next overload: inside the class the bare name finds
// only the members, which hide the free function.
void CFileSystem::ConvertData(const TMap<String, String>& values,
                              const TArrayMap<String, CFileDataConvert>& descriptors)
{
    ::ConvertData(values, descriptors);
}
void CFileSystem::ConvertData(const TMap<String, String>& values,
                              const TArrayMap<String, CFileDataConvert>& descriptors, TMap<String, String>* remaining)
{
    ::ConvertData(values, descriptors, remaining);
}
void CFileSystem::RegisterConvertData(CFileDataConvert::EFileDataConvertType type, FileDataConvertFunction function)
{
    // The registry comes from a free function that takes no file system, so a converter registered
    // here is not tied to this object.
    GetFileDataConvertRegistry().RegisterConvertData(type, function);
}

String CFileSystem::txt2xml(String text) { return XMLEscapeText(text); }
String CFileSystem::xml2txt(String text) { return XMLUnescapeText(text); }

CFileDataSimpleXMLNodePtr CFileSystem::LoadSimpleXML(String path)
{
    // The reader is given only the path, not this object, and ends with the call; the counted
    // pointer returned keeps the root alive for the caller.
    CFileDataXML reader;
    return reader.ParseFromFile(path);
}
