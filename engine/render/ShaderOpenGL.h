#pragma once
// CShaderOpenGL: one compiled shader (a vertex and a pixel program in
// shader-model bytecode) as a linked OpenGL program. Create has both programs
// translated to GLSL, compiles and links them, and ties the program's names
// to the engine's fixed binding scheme: vertex input i to attribute i, colour
// output i to draw buffer i, each texture to its texture unit, each unit to
// the sampler state the shader samples it with, and the known constant
// buffers to their uniform-buffer binding points.
//
// Texture units: a pixel-program texture takes the unit equal to its bind
// point (0 to 16), the vertex-program texture takes unit 17 (bind point 0).
// A sampler-state entry of NoSamplerWish leaves that unit's sampler alone.
//
// Objects made from the same code (both programs byte for byte) share one
// linked program; the last of them to be destroyed deletes it.
//
// Failure: a program that cannot be translated, compiled or linked leaves the
// object without a program (GetProgram() null), with a log line; nothing is
// retried. Without a started device Create makes nothing, silently. The
// OpenGL objects go only through Destroy, never the destructor.
//
// Thread-safety: Create and Destroy may run on any thread; they take the
// driver's context around their OpenGL calls. One thread uses an object at
// a time.

#include "engine/render/RenderStates.h"

#include <cstdint>

struct CShaderBytecode;
struct GLProgram;
struct TranslatedShader;

class CShaderOpenGL
{
public:
    static constexpr unsigned TextureUnitCount = 18;
    static constexpr unsigned VertexTextureUnit = 17;
    // The shader states no sampler wish for the unit.
    static constexpr uint8_t NoSamplerWish = SS_COUNT;

    CShaderOpenGL();
    ~CShaderOpenGL() {}

    // Builds the program; success shows as GetProgram() not null.
    void Create(const CShaderBytecode& code);
    // Deletes the shaders and the program; the sampler states stay.
    void Destroy();

    uint32_t GetVertexShader() const { return m_vertexShader; }
    uint32_t GetPixelShader() const { return m_pixelShader; }
    GLProgram* GetProgram() const { return m_program; }
    // TextureUnitCount entries: an ESamplerState, or NoSamplerWish.
    const uint8_t* GetSamplerStates() const { return m_samplerStates; }

private:
    void BindTextures(const TranslatedShader& vertex, const TranslatedShader& pixel);
    void BindUniformBlocks();

    uint32_t m_vertexShader;
    uint32_t m_pixelShader;
    GLProgram* m_program;
    uint8_t m_samplerStates[TextureUnitCount];
};
