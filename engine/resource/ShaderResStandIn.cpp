/*
 * Accepts a shader path when the source file named by its first component exists, whatever defines
 * follow.
 */
#include "engine/resource/ShaderResStandIn.h"

#include "core/files/FileSystem.h"

bool CShaderRes::Create()
{
    const CPath& path = GetPath();
    const char* name = path.GetComponentCount() ? path.GetComponent(0).c_str() : "";
    return GFileSystem.IsFileExisting(String::PrintfToString("%s%s%s", SHADER_PATH, name, SHADER_EXT));
}
