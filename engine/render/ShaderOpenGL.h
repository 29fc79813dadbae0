#pragma once
// CShaderOpenGL: one compiled shader (a vertex and a pixel program in
// shader-model bytecode) as a linked OpenGL program. Create keeps the code;
// the first call that asks for the program (GetProgram, the shaders or the
// sampler states) has both programs translated to GLSL, compiles and links
// them, and ties the program's names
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
// Building at first use keeps start-up to the programs a frame draws: the
// system shaders alone hold hundreds of variants (every tone-mapping
// combination), of which a frame draws a few.
//
// Failure: a program that cannot be translated, compiled or linked leaves the
// object without a program (GetProgram() null), with a log line when it is
// first asked for; nothing is retried. Without a started device Create keeps
// nothing, silently. The OpenGL objects go only through Destroy, never the
// destructor.
//
// Thread-safety: Create, Destroy and the first use may run on any thread;
// they take the driver's context around their OpenGL calls. One thread uses
// an object at a time.

#include "engine/render/RenderStates.h"

#include <cstdint>
#include <vector>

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

    // Keeps the code for the program; success shows as GetProgram() not null.
    void Create(const CShaderBytecode& code);
    // Deletes the shaders and the program (or drops the code not yet built);
    // the sampler states stay.
    void Destroy();

    uint32_t GetVertexShader() const
    {
        BuildPending();
        return m_vertexShader;
    }
    uint32_t GetPixelShader() const
    {
        BuildPending();
        return m_pixelShader;
    }
    GLProgram* GetProgram() const
    {
        BuildPending();
        return m_program;
    }
    // The bytes of the uniform block bound at the material slot (the
    // skinning matrices or the material constants); 0 without one. A buffer
    // bound there must be at least this large: GL reads the whole block.
    unsigned GetMaterialBlockSize() const
    {
        BuildPending();
        return m_materialBlockSize;
    }
    // TextureUnitCount entries: an ESamplerState, or NoSamplerWish.
    const uint8_t* GetSamplerStates() const
    {
        BuildPending();
        return m_samplerStates;
    }

private:
    void BuildPending() const
    {
        if (m_pending)
            Build();
    }
    // Translates, compiles and links the kept code (or takes the program of
    // an object of the same code), then drops the code.
    void Build() const;
    void BindTextures(const TranslatedShader& vertex, const TranslatedShader& pixel) const;
    void BindUniformBlocks() const;

    // Built at first use: the state of a built program, or of none.
    mutable uint32_t m_vertexShader;
    mutable uint32_t m_pixelShader;
    mutable GLProgram* m_program;
    mutable uint8_t m_samplerStates[TextureUnitCount];
    mutable unsigned m_materialBlockSize = 0;
    // The code kept for the build: vertex bytes, then pixel bytes.
    mutable bool m_pending = false;
    mutable std::vector<unsigned char> m_pendingCode;
    mutable uint32_t m_pendingVertexSize = 0;
};
