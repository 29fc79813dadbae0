// The driver's state sets and binds inside a frame: what reaches OpenGL, and
// that a set of what is already set makes no call.
#include "engine/console/CVar.h"
#include "engine/render/GLObjects.h"
#include "engine/render/RenderVars.h"
#include "tests/engine/render/DriverFrameFixture.h"
#include "tests/engine/render/GLCallCounter.h"

#include <GL/glew.h>

#include <cstring>
#include <functional>
#include <vector>

namespace
{

// Only for names with a single value: OpenGL writes as many as the name has, so the four of
// GL_VIEWPORT need an array of their own.
GLint Integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

bool Boolean(GLenum name)
{
    GLboolean value = GL_FALSE;
    glGetBooleanv(name, &value);
    return value == GL_TRUE;
}

// Texture and sampler bindings are read for the active unit, so the unit is selected first. It
// stays active afterwards.
GLint BindingOnUnit(GLenum binding, unsigned unit)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    return Integer(binding);
}

// Binds past the driver, then notes the buffer in the cache entry. Otherwise the cache would name
// a buffer that is no longer bound, and a later bind could be skipped wrongly. The indexed
// bindings that shaders read are not changed by this.
std::vector<unsigned char> UniformBufferBytes(const GLBuffer* buffer, size_t size)
{
    std::vector<unsigned char> bytes(size);
    glBindBuffer(GL_UNIFORM_BUFFER, buffer->m_name);
    glGetBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(size), bytes.data());
    g_bufferCache[2] = buffer->m_name;
    return bytes;
}

class DriverState : public DriverFrame
{
};
} // namespace

// Each case sets the same thing twice and expects one OpenGL call: the first set gets through, the
// second is dropped.
TEST_F(DriverState, SettingWhatIsSetMakesNoCall)
{
    GLProgram* program = RedProgram();
    GLTexture* texture = GLCreateSimpleTexture(nullptr, 4, 4, GL_RGBA);
    CConstantBufferOpenGL constants;
    constants.Create(64);
    CVertexBufferOpenGL vertices;
    vertices.Create(nullptr, 64, VF_SIMPLE_POS4, 16, false);
    CRenderTargetOpenGL colour, depth;
    colour.Create(4, 4, GPU_FORMAT_R8G8B8A8_UNORM, 0, 0);
    depth.Create(4, 4, GPU_FORMAT_D24_UNORM_S8_UINT, 0, 0);
    // Making the objects above may leave some of them bound. The reset gives the first set of each
    // case something to change.
    GGFXDriver.ResetState();

    const struct
    {
        const char* m_name;
        std::function<void()> m_set;
        // The count that moves when this set reaches OpenGL. The texture cases watch the choice of
        // unit, which comes with a bind.
        int SGLCallCounts::*m_counter;
    } cases[] = {
        {"blend state 7", [] { GGFXDriver.SetBlendState(BS_ALPHA); }, &SGLCallCounts::m_blendFuncSeparate},
        {"shader", [&] { GGFXDriver.SetShaderInternal(program, nullptr, 0); }, &SGLCallCounts::m_useProgram},
        {"pixel texture", [&] { GGFXDriver.SetPSTexture(3, texture); }, &SGLCallCounts::m_activeTexture},
        {"vertex texture", [&] { GGFXDriver.SetVSTexture(0, texture); }, &SGLCallCounts::m_activeTexture},
        {"constant buffer object", [&] { GGFXDriver.SetConstantBuffer(CB_MATERIAL, constants); },
         &SGLCallCounts::m_bindBufferBase},
        {"vertex buffer", [&] { GGFXDriver.SetVertexBuffers(vertices, nullptr); }, &SGLCallCounts::m_bindVertexArray},
        {"targets", [&] { GGFXDriver.SetTargets(&colour, nullptr, &depth, false); }, &SGLCallCounts::m_bindFramebuffer},
    };
    for (const auto& c : cases)
    {
        GLCallCounter::Reset();
        c.m_set();
        c.m_set();
        EXPECT_EQ(GLCallCounter::Counts().*c.m_counter, 1) << c.m_name;
    }

    // After the frame ends the shadow is forgotten and the set reaches OpenGL.
    GGFXDriver.BeginFrame(colour);
    GGFXDriver.EndFrame();
    GLCallCounter::Reset();
    // The first case already set this state, so a count of 1 shows that the frame's end cleared
    // the shadow.
    GGFXDriver.SetBlendState(BS_ALPHA);
    EXPECT_EQ(GLCallCounter::Counts().m_blendFuncSeparate, 1);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(Integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_BLEND_DST_ALPHA), GL_ONE_MINUS_SRC_ALPHA);

    GGFXDriver.ResetState();
    GLBindVertexArray(nullptr);
    vertices.Destroy();
    constants.Destroy();
    GLDeleteTexture(texture);
    colour.Destroy();
    depth.Destroy();
}

TEST_F(DriverState, DepthStencilStatesApplyTheirRecords)
{
    // State 3 turns the depth test off and leaves the depth mask as the
    // state before it set it.
    for (const auto& [before, mask] : {std::pair{DSS_0, true}, std::pair{DSS_4, false}})
    {
        // The two earlier states leave opposite depth masks, so a state 3 that wrote a fixed mask
        // would fail one of the pairs.
        GGFXDriver.SetDepthStencilState(before);
        GGFXDriver.SetDepthStencilState(DSS_3);
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(Boolean(GL_DEPTH_WRITEMASK), mask) << "after state " << before;
    }
    // Set again: no call, so what changed behind the driver's back stays.
    glEnable(GL_DEPTH_TEST);
    GGFXDriver.SetDepthStencilState(DSS_3);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

    // The reference reads back clamped to the stencil bits OpenGL last saw,
    // so it is left to the record tables.
    GGFXDriver.SetDepthStencilState(DSS_19);
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LESS);
    EXPECT_FALSE(Boolean(GL_DEPTH_WRITEMASK));
    EXPECT_EQ(Integer(GL_STENCIL_FUNC), GL_NOTEQUAL);
    // The read mask and the write mask differ (6 and 5), so swapping them would show.
    EXPECT_EQ(Integer(GL_STENCIL_VALUE_MASK), 6);
    EXPECT_EQ(Integer(GL_STENCIL_WRITEMASK), 5);
    EXPECT_EQ(Integer(GL_STENCIL_FAIL), GL_KEEP);
    EXPECT_EQ(Integer(GL_STENCIL_PASS_DEPTH_FAIL), GL_KEEP);
    EXPECT_EQ(Integer(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);
}

TEST_F(DriverState, RasterizerScissorAndViewport)
{
    // The wireframe state also turns the scissor test on. The solid state after it must turn that
    // off again, not just leave it out.
    GGFXDriver.SetRasterizerState(RS_WIREFRAME_CULL_NONE_SCISSOR);
    // Two elements, because OpenGL may report a front and a back mode.
    GLint fill[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, fill);
    EXPECT_EQ(fill[0], GL_LINE);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    GGFXDriver.SetRasterizerState(RS_SOLID_CULL_FRONT);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_FRONT);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    // Rectangles are edges; OpenGL takes a corner and a size.
    GGFXDriver.SetScissorRect(Rect{1, 2, 5, 7});
    // The edges 1, 2, 5, 7 become corner (1, 2) and size 5 - 1 = 4 by 7 - 2 = 5.
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{1, 2, 4, 5}));
    // A mark set behind the driver's back: if the repeated rectangle reached OpenGL, the width
    // would be 4 again and not 1.
    glScissor(0, 0, 1, 1);
    GGFXDriver.SetScissorRect(Rect{1, 2, 5, 7});
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[2], 1) << "the same scissor was set again";

    // OpenGL gets the size 10 - 2 = 8 by 12 - 3 = 9, while the driver's own state below reports
    // the edges as they were given.
    GGFXDriver.SetViewport(2, 3, 10, 12);
    glGetIntegerv(GL_VIEWPORT, box);
    EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{2, 3, 8, 9}));
    SRenderTargetState state;
    GGFXDriver.GetRenderTargetState(&state);
    EXPECT_EQ(state.m_viewport, (Rect{2, 3, 10, 12}));
}

// Pixel slots take units 0 to 16 and vertex slots follow, so vertex slot 0 is unit 17. One texture
// is bound to both, to show that unbinding one slot leaves the other alone.
TEST_F(DriverState, TexturesBindToTheirUnits)
{
    GLTexture* texture = GLCreateSimpleTexture(nullptr, 2, 2, GL_RGBA);
    GGFXDriver.SetPSTexture(16, texture);
    GGFXDriver.SetVSTexture(0, texture);
    EXPECT_EQ(BindingOnUnit(GL_TEXTURE_BINDING_2D, 16), GLint(texture->m_name));
    EXPECT_EQ(BindingOnUnit(GL_TEXTURE_BINDING_2D, 17), GLint(texture->m_name));
    GGFXDriver.UnbindPSTexture(16);
    EXPECT_EQ(BindingOnUnit(GL_TEXTURE_BINDING_2D, 16), 0);
    EXPECT_EQ(BindingOnUnit(GL_TEXTURE_BINDING_2D, 17), GLint(texture->m_name));
    GGFXDriver.UnbindVSTexture(0);
    EXPECT_EQ(BindingOnUnit(GL_TEXTURE_BINDING_2D, 17), 0);
    // Unbound now, so a new set binds again.
    GGFXDriver.SetPSTexture(16, texture);
    EXPECT_EQ(BindingOnUnit(GL_TEXTURE_BINDING_2D, 16), GLint(texture->m_name));
    GGFXDriver.UnbindPSTexture(16);
    GLDeleteTexture(texture);
}

TEST_F(DriverState, SamplersBindAtDrawsWhereTheShaderWantsThem)
{
    GLProgram* program = RedProgram();
    ESamplerState states[CGFXDriverOpenGL::TextureSlotCount];
    // Spreads the sampler states over the units in turn, so that the wish of a unit is its number
    // modulo SS_COUNT.
    for (unsigned unit = 0; unit < CGFXDriverOpenGL::TextureSlotCount; ++unit)
        states[unit] = static_cast<ESamplerState>(unit % SS_COUNT);
    states[4] = SS_COUNT; // no wish: the unit keeps its sampler
    // A sampler the driver did not make marks unit 4; finding it there later proves that the unit
    // was left untouched.
    GLuint foreign = 0;
    glGenSamplers(1, &foreign);
    glBindSampler(4, foreign);

    GGFXDriver.SetShaderInternal(program, states, CGFXDriverOpenGL::TextureSlotCount);
    // Reset after the shader is set, so that only the binds made by UpdateSamplers count.
    GLCallCounter::Reset();
    GGFXDriver.UpdateSamplers();
    // One bind for each of the 18 units except unit 4.
    EXPECT_EQ(GLCallCounter::Counts().m_bindSampler, 17);
    EXPECT_EQ(BindingOnUnit(GL_SAMPLER_BINDING, 4), GLint(foreign));
    // Rests on 17 % SS_COUNT being SS_POINT_WRAP; adding a sampler state moves this expectation.
    EXPECT_EQ(BindingOnUnit(GL_SAMPLER_BINDING, 17), GLint(GGFXDriver.GetSampler(SS_POINT_WRAP)->m_name));
    GGFXDriver.UpdateSamplers();
    EXPECT_EQ(GLCallCounter::Counts().m_bindSampler, 17) << "unchanged samplers were bound again";

    // New anisotropy: samplers 0 and 1 are remade and bound after the next reset.
    const int saved = VAnisotropy.GetInt();
    // Picks a value that surely differs from the current one: 2 if it is 1, otherwise 1.
    VAnisotropy.ForceSet(saved == 1 ? 2 : 1);
    GGFXDriver.OnRenderCVarChanged();
    GGFXDriver.ResetStateShadow();
    GGFXDriver.SetShaderInternal(program, states, CGFXDriverOpenGL::TextureSlotCount);
    GGFXDriver.UpdateSamplers();
    EXPECT_EQ(BindingOnUnit(GL_SAMPLER_BINDING, 0), GLint(GGFXDriver.GetSampler(SS_ANISOTROPIC_WRAP)->m_name));
    EXPECT_EQ(BindingOnUnit(GL_SAMPLER_BINDING, 1), GLint(GGFXDriver.GetSampler(SS_ANISOTROPIC_CLAMP)->m_name));
    // The setting outlives the test, so it is put back and the driver told again, or later tests
    // would run with the changed samplers.
    VAnisotropy.ForceSet(saved);
    GGFXDriver.OnRenderCVarChanged();
    for (unsigned unit = 0; unit < CGFXDriverOpenGL::TextureSlotCount; ++unit)
        glBindSampler(unit, 0);
    glDeleteSamplers(1, &foreign);
}

// Object data goes to one of a row of buffers in steps of 64 bytes, the smallest that holds it: 64
// bytes use index 0, 100 bytes index 1 and 4096 bytes index 63.
TEST_F(DriverState, ConstantDataGoesToTheBufferOfItsSize)
{
    CConstantBufferManagerOpenGL& manager = GGFXDriver.GetConstantBufferManager();
    std::vector<unsigned char> data(608);
    // Neighbouring bytes differ, so data copied from a shifted position would not compare equal.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7 + 1);
    const struct
    {
        EConstantBuffer m_slot;
        unsigned m_size;
        const GLBuffer* m_buffer;
    } cases[] = {
        {CB_OBJECT, 100, manager.GetObjectBuffer(1)}, // 128 bytes
        {CB_OBJECT, 64, manager.GetObjectBuffer(0)},
        {CB_OBJECT, 4096, manager.GetObjectBuffer(63)},
        {CB_GLOBAL, 608, manager.GetGlobalBuffer()},
    };
    // Grown only after the fill: bytes from 608 on are zero.
    data.resize(4096);
    for (const auto& c : cases)
    {
        // The low bytes of the four sizes are 100, 64, 0 and 96, so no write repeats the one
        // before it.
        data[0] = static_cast<unsigned char>(c.m_size); // each write differs
        GGFXDriver.SetConstantBuffer(c.m_slot, data.data(), c.m_size);
        GLint bound = 0;
        // The slot number is also the index of the uniform buffer binding, so it is queried
        // directly.
        glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, c.m_slot, &bound);
        EXPECT_EQ(bound, GLint(c.m_buffer->m_name)) << c.m_size;
        EXPECT_EQ(UniformBufferBytes(c.m_buffer, c.m_size),
                  std::vector<unsigned char>(data.begin(), data.begin() + c.m_size));
    }
    // The same buffer again: rewritten, not bound again.
    GLCallCounter::Reset();
    data[0] = 0xEE;
    GGFXDriver.SetConstantBuffer(CB_GLOBAL, data.data(), 608);
    EXPECT_EQ(GLCallCounter::Counts().m_bindBufferBase, 0);
    // The new first byte shows that the data was written although no bind was made.
    EXPECT_EQ(UniformBufferBytes(manager.GetGlobalBuffer(), 1)[0], 0xEE);
    // Nothing at all for no data.
    GLCallCounter::Reset();
    GGFXDriver.SetConstantBuffer(CB_OBJECT, data.data(), 0);
    // Neither count can be negative, so a sum of 0 means that neither call was made.
    EXPECT_EQ(GLCallCounter::Counts().m_bindBuffer + GLCallCounter::Counts().m_bindBufferBase, 0);
}
