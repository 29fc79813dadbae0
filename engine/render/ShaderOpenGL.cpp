// A shader's two programs are translated to GLSL without the context, then
// compiled, linked and bound under one grab of it. The translated programs
// call vertex inputs "dcl_Input%d" and colour outputs "PixOutput%d"; binding
// both by number before the link gives every program the same attribute and
// draw-buffer layout, whatever order the GLSL linker would pick.
#include "engine/render/ShaderOpenGL.h"

#include "core/log/Log.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLObjects.h"
#include "engine/render/ShaderCache.h"
#include "external/HLSLCrossCompiler/include/hlslcc.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// GLSL "#version 150".
constexpr uint32_t TranslationLanguage = 7;
constexpr unsigned VertexInputCount = 12;
constexpr unsigned ColourOutputCount = 8;
constexpr unsigned PixelTextureUnitCount = 17;
// Resource-binding type of a texture in the translator's reflection.
constexpr uint32_t BindingTypeTexture = 2;

// One linked program per distinct code: shader objects whose two programs
// are byte for byte the same (a shader's variants often are) share it, and
// the last one to go deletes it. Guarded by g_sharedMutex, as objects are
// made and destroyed on the loader thread and the render job.
struct SSharedProgram
{
    std::vector<unsigned char> m_code; // vertex bytes, then pixel bytes
    uint32_t m_vertexSize = 0;
    uint32_t m_vertexShader = 0;
    uint32_t m_pixelShader = 0;
    GLProgram* m_program = nullptr;
    uint8_t m_samplerStates[CShaderOpenGL::TextureUnitCount] = {};
    unsigned m_materialBlockSize = 0;
    unsigned m_users = 0;
};
std::mutex g_sharedMutex;
std::vector<std::unique_ptr<SSharedProgram>> g_sharedPrograms;

bool SameCode(const SSharedProgram& shared, const CShaderBytecode& code)
{
    return shared.m_vertexSize == code.m_vertexSize &&
           shared.m_code.size() == size_t(code.m_vertexSize) + code.m_pixelSize &&
           (code.m_vertexSize == 0 || std::memcmp(shared.m_code.data(), code.m_vertexData, code.m_vertexSize) == 0) &&
           (code.m_pixelSize == 0 ||
            std::memcmp(shared.m_code.data() + code.m_vertexSize, code.m_pixelData, code.m_pixelSize) == 0);
}

// The sampler names a shader samples with, indexed by ESamplerState.
const char* const samplerStateMap[SS_COUNT] = {
    "AnisotropicWrapSmp",  "AnisotropicClampSmp",  "LinearWrapSmp", "LinearClampSmp", "LinearPointWrapSmp",
    "LinearPointClampSmp", "LinearPointMirrorSmp", "PointWrapSmp",  "PointClampSmp",  "ShadowMapSmp"};

// Uniform-block names and their binding points.
constexpr const char* GlobalBlock = "GlobalCB";
constexpr const char* ObjectBlock = "ObjectCB";
constexpr const char* SkinnedBlock = "SkinnedVSCB";
constexpr const char* MaterialBlock = "MaterialCB";

bool TranslateStage(const unsigned char* data, uint32_t size, TranslatedShader& out)
{
    return data &&
           TranslateHLSLFromMem(data, size, GLSL_UNIFORM_BLOCKS, TranslationLanguage, nullptr, nullptr, &out) == 1 &&
           out.source;
}

unsigned CompileStage(bool translated, const TranslatedShader& shader, GLenum type, const char* failure)
{
    if (translated)
        return GLCompileShader(shader.source, type);
    GLogSystem.PrintF(nullptr, LOG_ERROR, "%s", failure);
    return 0;
}

// Binds the vertex inputs and colour outputs by number, then links.
bool LinkProgram(GLuint program)
{
    char name[32];
    for (unsigned i = 0; i < VertexInputCount; ++i)
    {
        std::snprintf(name, sizeof(name), "dcl_Input%u", i);
        glBindAttribLocation(program, i, name);
    }
    for (unsigned i = 0; i < ColourOutputCount; ++i)
    {
        std::snprintf(name, sizeof(name), "PixOutput%u", i);
        glBindFragDataLocation(program, i, name);
    }
    glLinkProgram(program);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == GL_TRUE)
        return true;
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::unique_ptr<char[]> log(new char[length + 1]());
    glGetProgramInfoLog(program, length + 1, nullptr, log.get());
    GLogSystem.PrintF(nullptr, LOG_INFO, "Shader link error: %s", log.get());
    return false;
}

void BindBlock(GLuint program, const char* name, GLuint point)
{
    const GLuint index = glGetUniformBlockIndex(program, name);
    if (index != GL_INVALID_INDEX)
        glUniformBlockBinding(program, index, point);
}
} // namespace

CShaderOpenGL::CShaderOpenGL()
    : m_vertexShader(0)
    , m_pixelShader(0)
    , m_program(nullptr)
    , m_samplerStates{}
{
}

void CShaderOpenGL::Create(const CShaderBytecode& code)
{
    // Without a device (a program that has not started one) there is nothing
    // to compile into: the object stays without a program.
    if (!GGFXDriver.GetContext())
        return;
    m_pendingCode.clear();
    if (code.m_vertexData)
        m_pendingCode.assign(code.m_vertexData, code.m_vertexData + code.m_vertexSize);
    if (code.m_pixelData)
        m_pendingCode.insert(m_pendingCode.end(), code.m_pixelData, code.m_pixelData + code.m_pixelSize);
    m_pendingVertexSize = code.m_vertexData ? code.m_vertexSize : 0;
    m_pending = true;
}

void CShaderOpenGL::Build() const
{
    m_pending = false;
    std::vector<unsigned char> bytes;
    bytes.swap(m_pendingCode);
    const uint32_t pixelSize = static_cast<uint32_t>(bytes.size()) - m_pendingVertexSize;
    CShaderBytecode code;
    code.m_vertexSize = m_pendingVertexSize;
    code.m_pixelSize = pixelSize;
    code.m_vertexData = m_pendingVertexSize != 0 ? bytes.data() : nullptr;
    code.m_pixelData = pixelSize != 0 ? bytes.data() + m_pendingVertexSize : nullptr;
    {
        // Never held while the context is taken: the render job holds the
        // context when it destroys objects.
        std::lock_guard<std::mutex> lock(g_sharedMutex);
        for (const std::unique_ptr<SSharedProgram>& shared : g_sharedPrograms)
        {
            if (!SameCode(*shared, code))
                continue;
            ++shared->m_users;
            m_vertexShader = shared->m_vertexShader;
            m_pixelShader = shared->m_pixelShader;
            m_program = shared->m_program;
            std::memcpy(m_samplerStates, shared->m_samplerStates, sizeof(m_samplerStates));
            m_materialBlockSize = shared->m_materialBlockSize;
            return;
        }
    }
    // Value-initialised: the records start zero-filled.
    std::unique_ptr<TranslatedShader> vertex(new TranslatedShader());
    std::unique_ptr<TranslatedShader> pixel(new TranslatedShader());
    const bool vertexTranslated = TranslateStage(code.m_vertexData, code.m_vertexSize, *vertex);
    const bool pixelTranslated = TranslateStage(code.m_pixelData, code.m_pixelSize, *pixel);
    {
        CGLContextGrab grab;
        m_vertexShader =
            CompileStage(vertexTranslated, *vertex, GL_VERTEX_SHADER, "HLSLCC Failed vertex shader convert\n");
        m_pixelShader =
            CompileStage(pixelTranslated, *pixel, GL_FRAGMENT_SHADER, "HLSLCC Failed pixel shader convert\n");
        if (m_vertexShader && m_pixelShader)
        {
            m_program = GLCreateProgram();
            glAttachShader(m_program->m_name, m_vertexShader);
            glAttachShader(m_program->m_name, m_pixelShader);
            if (LinkProgram(m_program->m_name))
            {
                GLUseProgram(m_program);
                BindTextures(*vertex, *pixel);
                BindUniformBlocks();
                // The driver's shadow of the bound program must stay true.
                GLUseProgram(GGFXDriver.GetProgram());
            }
            else
            {
                GLDeleteProgram(m_program);
                m_program = nullptr;
            }
        }
    }
    FreeGLSLShader(vertex.get());
    FreeGLSLShader(pixel.get());
    if (!m_program)
        return;
    std::unique_ptr<SSharedProgram> shared(new SSharedProgram());
    if (code.m_vertexSize != 0)
        shared->m_code.assign(code.m_vertexData, code.m_vertexData + code.m_vertexSize);
    if (code.m_pixelSize != 0)
        shared->m_code.insert(shared->m_code.end(), code.m_pixelData, code.m_pixelData + code.m_pixelSize);
    shared->m_vertexSize = code.m_vertexSize;
    shared->m_vertexShader = m_vertexShader;
    shared->m_pixelShader = m_pixelShader;
    shared->m_program = m_program;
    std::memcpy(shared->m_samplerStates, m_samplerStates, sizeof(m_samplerStates));
    shared->m_materialBlockSize = m_materialBlockSize;
    shared->m_users = 1;
    // Two threads making the same code at once each keep their own program.
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    g_sharedPrograms.push_back(std::move(shared));
}

void CShaderOpenGL::BindTextures(const TranslatedShader& vertex, const TranslatedShader& pixel) const
{
    const GLuint program = m_program->m_name;
    std::string names[TextureUnitCount];
    const ShaderInfo& pixelInfo = pixel.reflection;
    for (uint32_t i = 0; i < pixelInfo.resourceBindingCount; ++i)
    {
        const ResourceBinding& binding = pixelInfo.resourceBindings[i];
        if (binding.type != BindingTypeTexture)
            continue;
        if (binding.bindPoint >= PixelTextureUnitCount)
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Shader texture %s at bind point %u has no unit\n", binding.name,
                              binding.bindPoint);
            continue;
        }
        const char* name = binding.name;
        GLint location = glGetUniformLocation(program, name);
        // A texture sampled only with comparison goes by its comparison name.
        if (location == -1 && std::strcmp(name, "ShadowMapTex") == 0)
        {
            name = "hlslcc_zcmpShadowMapTex";
            location = glGetUniformLocation(program, name);
        }
        names[binding.bindPoint] = name;
        if (location == -1)
            continue;
        glUniform1i(location, static_cast<GLint>(binding.bindPoint));
        m_samplerStates[binding.bindPoint] = NoSamplerWish;
    }

    const ShaderInfo& vertexInfo = vertex.reflection;
    for (uint32_t i = 0; i < vertexInfo.resourceBindingCount; ++i)
    {
        const ResourceBinding& binding = vertexInfo.resourceBindings[i];
        if (binding.type != BindingTypeTexture)
            continue;
        if (binding.bindPoint != 0)
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Vertex shader texture %s at bind point %u has no unit\n",
                              binding.name, binding.bindPoint);
            continue;
        }
        const GLint location = glGetUniformLocation(program, binding.name);
        if (location == -1)
            continue;
        glUniform1i(location, static_cast<GLint>(VertexTextureUnit));
        names[VertexTextureUnit] = binding.name;
        m_samplerStates[VertexTextureUnit] = NoSamplerWish;
    }

    // Pairs read texture "_X_" sampler; the sampler's name picks the state.
    const uint32_t pairCount = pixel.textureSamplerCount < 256 ? pixel.textureSamplerCount : 256;
    for (uint32_t i = 0; i < pairCount; ++i)
    {
        const char* pair = pixel.textureSamplerNames[i];
        const char* cut = std::strstr(pair, "_X_");
        if (!cut)
            continue;
        const std::string texture(pair, cut);
        const char* sampler = cut + 3;
        for (unsigned unit = 0; unit < TextureUnitCount; ++unit)
        {
            if (names[unit] != texture)
                continue;
            for (unsigned state = 0; state < SS_COUNT; ++state)
            {
                if (std::strcmp(samplerStateMap[state], sampler) == 0)
                    m_samplerStates[unit] = static_cast<uint8_t>(state);
            }
            break;
        }
    }
}

void CShaderOpenGL::BindUniformBlocks() const
{
    const GLuint program = m_program->m_name;
    BindBlock(program, GlobalBlock, 0);
    BindBlock(program, ObjectBlock, 1);
    const char* const material =
        glGetUniformBlockIndex(program, SkinnedBlock) != GL_INVALID_INDEX ? SkinnedBlock : MaterialBlock;
    BindBlock(program, material, 2);
    m_materialBlockSize = 0;
    const GLuint index = glGetUniformBlockIndex(program, material);
    if (index != GL_INVALID_INDEX)
    {
        GLint size = 0;
        glGetActiveUniformBlockiv(program, index, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        m_materialBlockSize = size > 0 ? static_cast<unsigned>(size) : 0u;
    }
}

void CShaderOpenGL::Destroy()
{
    m_pending = false;
    m_pendingCode.clear();
    m_pendingCode.shrink_to_fit();
    {
        // A program other objects still use stays; this one only lets go.
        std::lock_guard<std::mutex> lock(g_sharedMutex);
        for (size_t i = 0; m_program && i < g_sharedPrograms.size(); ++i)
        {
            if (g_sharedPrograms[i]->m_program != m_program)
                continue;
            if (--g_sharedPrograms[i]->m_users != 0)
            {
                m_vertexShader = 0;
                m_pixelShader = 0;
                m_program = nullptr;
                return;
            }
            g_sharedPrograms.erase(g_sharedPrograms.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    CGLContextGrab grab;
    if (m_vertexShader)
    {
        glDeleteShader(m_vertexShader);
        m_vertexShader = 0;
    }
    if (m_pixelShader)
    {
        glDeleteShader(m_pixelShader);
        m_pixelShader = 0;
    }
    if (m_program)
    {
        GGFXDriver.ForgetProgram(m_program);
        GLDeleteProgram(m_program);
        m_program = nullptr;
    }
}
