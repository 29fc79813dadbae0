#include "engine/resource/ShaderRes.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "engine/render/RenderStandIn.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/ShaderObject.h"

#include <cstring>
#include <vector>

namespace
{
// Both stages of the path, split into reflection and program; false when the
// cache lacks a stage or a block is malformed.
struct SStages
{
    const unsigned char* reflection[2] = {};
    uint32_t reflectionSize[2] = {};
    CShaderBytecode programs;
};

void AlignProgram(const unsigned char*& program, uint32_t size, std::vector<uint32_t>& copy)
{
    if (reinterpret_cast<uintptr_t>(program) % alignof(uint32_t) == 0)
        return;
    copy.assign((size + 3) / 4, 0);
    std::memcpy(copy.data(), program, size);
    program = reinterpret_cast<const unsigned char*>(copy.data());
}

bool SplitStages(const CPath& path, const CShaderBytecode& code, SStages& out)
{
    if (!code.m_vertexData || !code.m_pixelData)
        return false;
    out.programs = code;
    return CShaderRes::SplitBlock(path, code.m_vertexData, code.m_vertexSize, out.reflection[0], out.reflectionSize[0],
                                  out.programs.m_vertexData, out.programs.m_vertexSize) &&
           CShaderRes::SplitBlock(path, code.m_pixelData, code.m_pixelSize, out.reflection[1], out.reflectionSize[1],
                                  out.programs.m_pixelData, out.programs.m_pixelSize);
}
} // namespace

bool CShaderRes::SplitBlock(const CPath& path, const unsigned char* block, uint32_t size,
                            const unsigned char*& reflection, uint32_t& reflectionSize, const unsigned char*& program,
                            uint32_t& programSize)
{
    uint32_t length = 0;
    if (size >= sizeof(length))
        std::memcpy(&length, block, sizeof(length));
    if (size < sizeof(length) || length > size - sizeof(length))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Shader block too short for its reflection: %s\n",
                          path.AsString().c_str());
        return false;
    }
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
    CShaderBytecode code;
    if (GShaderCache.LoadShader(path, code))
    {
        SStages stages;
        return SplitStages(path, code, stages);
    }
    return GFileSystem.IsFileExisting(source);
}

void CShaderRes::GPULoad()
{
    CShaderBytecode code;
    GShaderCache.CompileAndLoadShader(GetPath(), code);
    SStages stages;
    if (!SplitStages(GetPath(), code, stages))
        return;

    CShaderObject* object = GRender.GetNewShaderObject(*this);
    if (!object)
        return;
    // The translator reads a program in place as 32-bit tokens; a program
    // that a block's reflection length left unaligned is read from a copy.
    std::vector<uint32_t> vertexCopy, pixelCopy;
    AlignProgram(stages.programs.m_vertexData, stages.programs.m_vertexSize, vertexCopy);
    AlignProgram(stages.programs.m_pixelData, stages.programs.m_pixelSize, pixelCopy);
    object->m_program.Create(stages.programs);
    object->m_constants.Clear();
    object->m_constantBufferSize = 0;
    object->ResetSamplerStates();
    object->DeserializeReflection(stages.reflection[0], stages.reflectionSize[0], SHADER_TYPE_VERTEX);
    object->DeserializeReflection(stages.reflection[1], stages.reflectionSize[1], SHADER_TYPE_PIXEL);
    m_shaderLoaded = true;
}

void CShaderRes::GPUUnload()
{
    if (!m_shaderLoaded)
        return;
    GRender.DiscardShader(GetRenderObjectIndex());
    m_shaderLoaded = false;
}

void CShaderRes::GPUUnloadInstant()
{
    if (!m_shaderLoaded)
        return;
    GRender.DiscardShaderInstant(GetRenderObjectIndex());
    m_shaderLoaded = false;
}
