// The driver's state sets and binds: pipeline states, scissor and viewport,
// textures and samplers, shaders and constant buffers. Every set compares
// with the shadow of what was last set and makes no OpenGL call when equal.
#include "engine/render/GFXDriverOpenGL.h"

#include "engine/render/GLObjects.h"
#include "engine/render/ShaderOpenGL.h"

#include <GL/glew.h>

#include <cstring>

// --- Pipeline states ---

void CGFXDriverOpenGL::SetBlendState(EBlendState state)
{
    // The enum value doubles as the index into m_blendStates. The byte shadow is written once the
    // state block has gone to OpenGL.
    if (m_blendState == state)
        return;
    GLSetBlendState(m_blendStates[state]);
    m_blendState = static_cast<uint8_t>(state);
}

void CGFXDriverOpenGL::SetDepthStencilState(EDepthStencilState state)
{
    if (m_depthStencilState == state)
        return;
    GLSetDepthStencilState(m_depthStencilStates[state]);
    m_depthStencilState = static_cast<uint8_t>(state);
}

void CGFXDriverOpenGL::SetRasterizerState(ERasterizerState state)
{
    if (m_rasterizerState == state)
        return;
    GLSetRasterState(m_rasterStates[state]);
    m_rasterizerState = static_cast<uint8_t>(state);
}

void CGFXDriverOpenGL::GLSetBlendState(const GLBlendState& state)
{
    // With blending off the factors and equations keep their last values; they have no effect
    // until a state turns blending on, which sets them again.
    if (state.m_enable)
    {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(state.m_srcColor, state.m_destColor, state.m_srcAlpha, state.m_destAlpha);
        glBlendEquationSeparate(state.m_colorOp, state.m_alphaOp);
    }
    else
    {
        glDisable(GL_BLEND);
    }
    // The colour mask acts on writes whether blending is on or off, so it is set outside the
    // branch.
    glColorMask(state.m_writeRed, state.m_writeGreen, state.m_writeBlue, state.m_writeAlpha);
}

// With the depth test off the depth mask is left as it was.
void CGFXDriverOpenGL::GLSetDepthStencilState(const GLDepthStencilState& state)
{
    // OpenGL also stops depth writes while the test is off, so the leftover mask does not affect
    // draws, though glClear still obeys it.
    if (state.m_depthEnable)
    {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(state.m_depthFunc);
        glDepthMask(state.m_depthWrite);
    }
    else
    {
        glDisable(GL_DEPTH_TEST);
    }
    if (state.m_stencilEnable)
    {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(state.m_stencilFunc, static_cast<GLint>(state.m_stencilRef), state.m_stencilReadMask);
        glStencilMask(state.m_stencilWriteMask);
        glStencilOp(state.m_stencilFailOp, state.m_depthFailOp, state.m_stencilPassOp);
    }
    else
    {
        glDisable(GL_STENCIL_TEST);
    }
}

void CGFXDriverOpenGL::GLSetRasterState(const GLRasterState& state)
{
    glPolygonMode(GL_FRONT_AND_BACK, state.m_fillMode);
    if (state.m_scissorEnable)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
    // CULL_NONE is no OpenGL face, so it selects the disable branch and is not passed to
    // glCullFace.
    if (state.m_cullFace != CULL_NONE)
    {
        glEnable(GL_CULL_FACE);
        glCullFace(state.m_cullFace);
    }
    else
    {
        glDisable(GL_CULL_FACE);
    }
}

void CGFXDriverOpenGL::SetScissorRect(const Rect& rect)
{
    if (m_scissorRect == rect)
        return;
    // Rect stores edges while OpenGL takes an origin and a size: {10, 20, 110, 70} becomes
    // glScissor(10, 20, 100, 50). No vertical flip is applied.
    glScissor(rect.m_left, rect.m_top, rect.m_right - rect.m_left, rect.m_bottom - rect.m_top);
    m_scissorRect = rect;
}

void CGFXDriverOpenGL::SetViewport(const Rect& rect)
{
    // The observer is told before the comparison, so it also sees viewports equal to the current
    // one, and it receives edges, not sizes.
    if (m_callObserver)
    {
        SDriverCall call;
        call.m_kind = SDriverCall::Viewport;
        call.m_values[0] = rect.m_left;
        call.m_values[1] = rect.m_top;
        call.m_values[2] = rect.m_right;
        call.m_values[3] = rect.m_bottom;
        NotifyCall(call);
    }
    if (m_renderTargetState.m_viewport == rect)
        return;
    glViewport(rect.m_left, rect.m_top, rect.m_right - rect.m_left, rect.m_bottom - rect.m_top);
    glDepthRange(0.0, 1.0);
    m_renderTargetState.m_viewport = rect;
}

void CGFXDriverOpenGL::SetViewport(unsigned left, unsigned top, unsigned right, unsigned bottom)
{
    SetViewport(Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                     static_cast<int32_t>(bottom)});
}

void CGFXDriverOpenGL::SetPrimitiveType(EPrimType type)
{
    if (m_primitiveType == type)
        return;
    m_primitiveType = type;
    m_primitiveMode = GPrimTypeModes[type];
}

// --- Textures and samplers ---
// Texture slot records: entry 0 is the vertex-shader slot (unit 17), entries
// 1 to 17 the pixel-shader slots 0 to 16.

namespace
{
constexpr unsigned VSTextureUnit = 17;
}

void CGFXDriverOpenGL::SetPSTexture(unsigned slot, GLTexture* texture)
{
    // Slot 3 is record 4 and texture unit 3. The texture is dereferenced when it differs from the
    // record, so it must not be null; emptying a slot is the job of UnbindPSTexture.
    Notify(SDriverCall::PSTexture, nullptr, texture, slot);
    if (m_boundTextures[slot + 1] == texture)
        return;
    GLSetTexture(texture, slot);
    m_boundTextures[slot + 1] = texture;
    // The target is kept apart from the pointer, so unbinding need not read the texture object.
    m_boundTextureTargets[slot + 1] = texture->m_target;
}

void CGFXDriverOpenGL::SetVSTexture(unsigned slot, GLTexture* texture)
{
    // Slot 0 is the one that fits the layout, as record 0 and unit 17; slot 1 would land on record
    // 1, which belongs to pixel slot 0.
    if (m_boundTextures[slot] == texture)
        return;
    GLSetTexture(texture, VSTextureUnit + slot);
    m_boundTextures[slot] = texture;
    m_boundTextureTargets[slot] = texture->m_target;
}

void CGFXDriverOpenGL::UnbindPSTexture(unsigned slot)
{
    if (!m_boundTextures[slot + 1])
        return;
    GLUnsetTexture(m_boundTextureTargets[slot + 1], slot);
    m_boundTextures[slot + 1] = nullptr;
}

void CGFXDriverOpenGL::UnbindVSTexture(unsigned slot)
{
    if (!m_boundTextures[slot])
        return;
    GLUnsetTexture(m_boundTextureTargets[slot], VSTextureUnit + slot);
    m_boundTextures[slot] = nullptr;
}

void CGFXDriverOpenGL::UpdateSamplers()
{
    for (unsigned unit = 0; unit < TextureSlotCount; ++unit)
    {
        const uint8_t wanted = m_wantedSamplerStates[unit];
        // Units are indexed directly here, without the offset of the texture records. A unit
        // marked NoSamplerState keeps the sampler it had.
        if (wanted == NoSamplerState || wanted == m_boundSamplerStates[unit])
            continue;
        GLSetSampler(m_samplers[wanted], unit);
        m_boundSamplerStates[unit] = wanted;
    }
}

// --- Shaders ---

void CGFXDriverOpenGL::SetProgram(GLProgram* program, const uint8_t* samplerStates)
{
    GLUseProgram(program);
    m_program = program;
    // This only records what the program wants; UpdateSamplers does the binding. A null table
    // leaves the earlier entries in place.
    if (samplerStates)
        std::memcpy(m_wantedSamplerStates, samplerStates, TextureSlotCount);
}

void CGFXDriverOpenGL::SetShader(const CShaderOpenGL& shader)
{
    Notify(SDriverCall::Program, nullptr, shader.GetProgram());
    // Sampler states travel with a program change: setting the current program again does not copy
    // its table.
    if (m_program != shader.GetProgram())
        SetProgram(shader.GetProgram(), shader.GetSamplerStates());
}

void CGFXDriverOpenGL::SetShaderInternal(GLProgram* program, const ESamplerState* states, unsigned)
{
    Notify(SDriverCall::Program, nullptr, program);
    if (m_program == program)
        return;
    // SetProgram copies TextureSlotCount bytes, so the enum values are narrowed first. With null
    // states the array stays unfilled and is not passed on.
    uint8_t samplerStates[TextureSlotCount];
    for (unsigned unit = 0; states && unit < TextureSlotCount; ++unit)
        samplerStates[unit] = static_cast<uint8_t>(states[unit]);
    SetProgram(program, states ? samplerStates : nullptr);
}

// --- Constant buffers ---

void CGFXDriverOpenGL::BindConstantBuffer(EConstantBuffer slot, GLBuffer* buffer)
{
    if (m_constantBuffers[slot] == buffer)
        return;
    GLBindBufferBase(slot, buffer);
    m_constantBuffers[slot] = buffer;
}

void CGFXDriverOpenGL::SetConstantBuffer(EConstantBuffer slot, const void* data, unsigned size)
{
    if (m_callObserver)
    {
        SDriverCall call;
        call.m_kind = SDriverCall::ConstantBuffer;
        call.m_objects[0] = data;
        call.m_values[0] = slot;
        call.m_values[1] = size;
        NotifyCall(call);
    }
    // An empty update is reported to the observer but neither uploads nor changes the binding.
    if (size == 0)
        return;
    // When PrepareCB yields null the slot keeps its previous buffer. When it yields the buffer
    // already bound, BindConstantBuffer makes no call.
    if (GLBuffer* buffer = m_constantBufferManager.PrepareCB(slot, data, size))
        BindConstantBuffer(slot, buffer);
}

void CGFXDriverOpenGL::SetConstantBuffer(EConstantBuffer slot, const CConstantBufferOpenGL& buffer)
{
    BindConstantBuffer(slot, buffer.GetBuffer());
}
