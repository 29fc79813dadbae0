/*
 * Decides whether a shader path can be used, and creates and discards its render-side object
 * through ResourceRender(). Create only checks; GPULoad builds the object and sets the loaded flag
 * on success, which lets either unload method act at most once per load.
 */
#include "engine/resource/ShaderRes.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "engine/resource/ResourceRender.h"

#include <cstring>

bool CShaderRes::SplitBlock(const CPath& path, const unsigned char* block, uint32_t size,
                            const unsigned char*& reflection, uint32_t& reflectionSize, const unsigned char*& program,
                            uint32_t& programSize)
{
    uint32_t length = 0;
    if (size >= sizeof(length))
        std::memcpy(&length, block, sizeof(length));
    // The size is tested before the subtraction, so it cannot wrap. A 10-byte block accepts a
    // length up to 6, and exactly 6 leaves an empty program.
    if (size < sizeof(length) || length > size - sizeof(length))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Shader block too short for its reflection: %s\n",
                          path.AsString().c_str());
        return false;
    }
    // Both results point into the caller's block and live only as long as it does.
    reflection = block + sizeof(length);
    reflectionSize = length;
    program = reflection + length;
    programSize = size - static_cast<uint32_t>(sizeof(length)) - length;
    return true;
}

bool CShaderRes::Create()
{
    const CPath& path = GetPath();
    const char* name = path.GetComponentCount() ? path.GetComponent(0).c_str() : "";
    const String source = String::PrintfToString("%s%s%s", SHADER_PATH, name, SHADER_EXT);
    bool usable = false;
    // A path found in the cache is judged by its blocks alone; an existing source file does not
    // rescue an unusable one.
    if (ResourceRender().FindShaderCode(path, usable))
        return usable;
    return GFileSystem.IsFileExisting(source);
}

void CShaderRes::GPULoad()
{
    if (ResourceRender().CreateShaderObject(*this))
        m_shaderLoaded = true;
}

void CShaderRes::GPUUnload()
{
    if (!m_shaderLoaded)
        return;
    ResourceRender().DiscardShader(GetRenderObjectIndex());
    m_shaderLoaded = false;
}

void CShaderRes::GPUUnloadInstant()
{
    if (!m_shaderLoaded)
        return;
    ResourceRender().DiscardShaderInstant(GetRenderObjectIndex());
    m_shaderLoaded = false;
}
