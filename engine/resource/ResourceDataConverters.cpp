/*
 * Strips the quotes from a name in key-value data, asks the texture or shader manager for that
 * resource and stores the pointer through the untyped target, which must therefore point at a
 * pointer of the matching resource type.
 */
#include "engine/resource/ResourceDataConverters.h"

#include "core/files/FileSystem.h"
#include "engine/resource/ResourceManagers.h"

namespace
{
// The quoted name: the text without its first and last character.
String Unquoted(const char* text)
{
    String name;
    FileDataConvertFunctionString(&name, text);
    return name;
}
} // namespace

void FileDataConvertFunctionTexture(void* target, const char* text)
{
    *static_cast<CTextureRes**>(target) = GTexRes.GetRes(Unquoted(text), 0);
}

void FileDataConvertFunctionShader(void* target, const char* text)
{
    // A CPath argument picks the GetRes overload that skips the lower-casing a String would get.
    CPath path;
    path.SetPreserveCase(Unquoted(text).c_str());
    *static_cast<CShaderRes**>(target) = GShaderRes.GetRes(path, 0);
}

void RegisterResourceDataConverters(CFileSystem& fileSystem)
{
    fileSystem.RegisterConvertData(CFileDataConvert::ConvertTexture, FileDataConvertFunctionTexture);
    fileSystem.RegisterConvertData(CFileDataConvert::ConvertShader, FileDataConvertFunctionShader);
}
