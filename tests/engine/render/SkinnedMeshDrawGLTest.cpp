// Skinned meshes on the device, drawn the way a skinned mesh entity hands
// them over: a fragment of a skinned vertex stream that names its skinning
// constant buffer object instead of carrying a world matrix, the matrices
// written through the pre-draw pipe (three rows per bone, row c holding
// column c of the skinning matrix), and the sample data's skinned opaque and
// shadow shaders. A quad of two bone groups is drawn by the G-buffer normal
// pass and into the sun's first cascade, with identity skinning matrices
// and with moved ones; it must land where its bones put it, and nowhere
// else.
#include "core/math/HalfFloat.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLObjects.h"
#include "tests/support/RenderInternals.h"
#include "engine/resource/ShaderRes.h"
#include "engine/resource/VertexFormats.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/render/SampleShaders.h"
#include "tests/engine/render/ShadowedLevel.h"
#include "tests/support/GlobalStateTest.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace SkinnedMeshDrawTest
{
constexpr unsigned BoneCount = 8;
// The quad's left edge follows bone 2 alone; its right edge is weighted
// 128/255 to bone 5 and 127/255 to bone 2. Bone 7 is named with weight 0 on
// every vertex and is always thrown far away: a zero weight must not move
// the vertex.
constexpr uint8_t LeftBone = 2, RightBone = 5, UnweightedBone = 7;
constexpr float HalfSize = 0.25f;

using SRows = std::array<float, 12>; // three rows of four floats

SRows Translation(float x) { return {1, 0, 0, x, 0, 1, 0, 0, 0, 0, 1, 0}; }

// The skinned vertex of a corner: normal (0, 0, 1) as 10:10:10 codes.
SkinnedVertex Corner(float x, float y, bool right)
{
    SkinnedVertex v{};
    const float position[3] = {x, y, 0.0f};
    Half4 packed;
    packed.Set3(position);
    std::memcpy(v.m_position, &packed, sizeof(packed));
    v.m_normal = 512u | 512u << 10 | 1023u << 20;
    v.m_color = 0xFFFFFFFFu;
    const uint8_t leftWeights[4] = {255, 0, 0, 0}, rightWeights[4] = {128, 127, 0, 0};
    const uint8_t leftBones[4] = {LeftBone, UnweightedBone, 0, 0};
    const uint8_t rightBones[4] = {RightBone, LeftBone, UnweightedBone, 0};
    std::memcpy(v.m_weights, right ? rightWeights : leftWeights, 4);
    std::memcpy(v.m_bones, right ? rightBones : leftBones, 4);
    return v;
}

class SkinnedMeshDrawGL : public CGlobalStateTest
{
protected:
    static void SetUpTestSuite() { GJobSystem.Init(); }
    static void TearDownTestSuite()
    {
        GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
        GJobSystem.Shutdown();
    }

    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        REQUIRE_RENDERER();
        {
            CGLContextGrab grab;
            CShaderRes* normals = SampleShaders::Get("opaque//ONLY_NORMALS//SKINNED");
            CShaderRes* shadow = SampleShaders::Get("shadow//BIAS_LIGHT_DIR//SKINNED");
            ASSERT_TRUE(normals && shadow) << "sample skinned shaders missing";
            m_normalShader = normals->GetRenderObjectIndex();
            m_shadowShader = shadow->GetRenderObjectIndex();
            const SkinnedVertex vertices[4] = {Corner(-HalfSize, -HalfSize, false), Corner(HalfSize, -HalfSize, true),
                                               Corner(-HalfSize, HalfSize, false), Corner(HalfSize, HalfSize, true)};
            static const unsigned short indices[6] = {0, 1, 2, 2, 1, 3};
            m_stream = GRender.CreateStream(VF_SKINNED, 4, 6, indices, false, false, "skinned test quad");
            ASSERT_NE(m_stream, 0);
            GRender.UploadStream(GRender.m_geometries[m_stream], vertices, indices);
            GRender.m_geometries[m_stream].m_ready = true;
        }
        // As the entity makes it: bone count x 64 bytes.
        m_buffer = GRender.CreateConstantBufferObject(BoneCount * 64);
        ASSERT_NE(m_buffer, 0);
        m_mapSize = GRender.m_renderTargets[RT_ShadowMap].GetWidth();
        ASSERT_NE(m_mapSize, 0u) << "no shadow map";
    }

    void TearDown() override
    {
        GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
        if (m_buffer != 0)
            GRender.DestroyConstantBufferObject(m_buffer);
        if (m_stream != 0)
        {
            CGLContextGrab grab;
            ShadowedLevel::DestroyStream(m_stream);
        }
        for (CRenderList& list : GRender.m_renderLists)
        {
            for (unsigned e = 0; e < ESM_Count; ++e)
                list.m_cameraShaderViewProj[e] = Matrix::Identity();
            list.m_cascadeRadii[0] = 0.0f;
        }
        // The buffer's release runs with the next frame.
        GRender.RenderThreadSync(false);
        GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
        CGlobalStateTest::TearDown();
    }

    // One frame that writes the matrices into the buffer and files the
    // quad's fragments: the camera's normal-pass fragment and the sun's
    // caster. Afterwards the read list holds them in their sort groups.
    void Frame(const std::array<SRows, BoneCount>& bones)
    {
        GRender.WriteConstantBuffer(m_buffer, bones.data(), sizeof(bones));
        CRenderList& list = GRender.GetCurrentRenderList();
        list.m_view = Matrix::Identity();
        for (unsigned e = 0; e < ESM_Count; ++e)
            list.m_cameraShaderViewProj[e] = Matrix::Identity();
        CFragmentListMT& fragments = list.m_fragmentLists[0];
        AddFragment(fragments, SG_GBuffer1, m_normalShader);
        AddFragment(fragments, SG_ShadowCasters, m_shadowShader);
        GRender.RenderThreadSync(false);
        GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
    }

    void AddFragment(CFragmentListMT& list, ESortGroup group, uint16_t shader)
    {
        const uint32_t block = list.BeginConstBlock(shader);
        list.EndConstBlock();
        SFragmentObject* f = list.CreateFragment();
        f->m_bounds = Box({-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f});
        f->m_sortGroup = group;
        f->m_geometry = m_stream;
        f->m_shader = shader;
        f->m_baseVertex = 0;
        f->m_startIndex = 0;
        f->m_count = 6;
        f->m_flags = 0x40; // the skinned-mesh bit
        f->m_cullMask = group == SG_ShadowCasters ? 0xFu : 1u;
        f->m_constantBuffer = m_buffer;
        f->m_blendState = BS_OPAQUE;
        // The caster writes its depth (test always passes); the normal
        // pass draws over whatever depth the frame left.
        f->m_depthStencilState = group == SG_ShadowCasters ? DSS_2 : DSS_3;
        f->m_rasterizerState = RS_SOLID_CULL_NONE;
        f->m_constBlock = block;
    }

    // The normal pass alone into a cleared normals target; the encoded
    // normal at clip-space x on the middle row.
    std::vector<Vec3> DrawNormals(const std::vector<float>& xs)
    {
        CGLContextGrab grab;
        const CFrameState& fs = GRender.m_frameState;
        GRender.SetRenderTargets(RT_Normals, RT_None, RT_None, false);
        GGFXDriver.SetViewport(0, 0, fs.m_renderWidth, fs.m_renderHeight);
        GGFXDriver.ClearTargets(1, Vec4(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        GRender.GBufferNormalPass(0, ESE_Left);
        GRender.SetRenderTargets(RT_Normals, RT_None, RT_None, false);
        std::vector<Vec3> out;
        for (float x : xs)
        {
            float pixel[4] = {};
            glReadPixels(PixelOf(x, fs.m_renderWidth), fs.m_renderHeight / 2, 1, 1, GL_RGBA, GL_FLOAT, pixel);
            out.emplace_back(pixel[0], pixel[1], pixel[2]);
        }
        GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
        return out;
    }

    // The cascades drawn with cascade 0's draw matrix the identity; the
    // depth of its tile at clip-space x on the tile's middle row.
    std::vector<float> DrawCascade(const std::vector<float>& xs)
    {
        CGLContextGrab grab;
        CRenderList& list = GRender.GetReadList();
        for (unsigned i = 0; i < 3; ++i)
        {
            list.m_cascadeMatrices[i] = Matrix::Identity();
            list.m_cascadeDrawMatrices[i] = Matrix::Identity();
            list.m_cascadeRadii[i] = 1.0f;
        }
        list.m_cascadeRadii[3] = 0.0f;
        CRender::SCSMState state;
        GRender.DLDirectionalShadowMap(state);
        GRender.SetRenderTargets(RT_None, RT_None, RT_ShadowMap, false);
        const unsigned tile = m_mapSize / 2;
        std::vector<float> out;
        for (float x : xs)
        {
            float depth = -1.0f;
            glReadPixels(PixelOf(x, tile), tile / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
            out.push_back(depth);
        }
        GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
        return out;
    }

    static int PixelOf(float x, unsigned width) { return static_cast<int>((x * 0.5f + 0.5f) * width); }

    uint16_t m_normalShader = 0;
    uint16_t m_shadowShader = 0;
    uint16_t m_stream = 0;
    uint16_t m_buffer = 0;
    unsigned m_mapSize = 0;
};

// Sampled across the middle row: the quad covers x from -0.25 to 0.25 with
// identity matrices; every bone moved by 0.5 moves it whole; bone 5 alone
// moved by 0.5 takes the right edge 128/255 of the way (to about 0.5), and
// bone 7, far away, never shows.
TEST_F(SkinnedMeshDrawGL, TheQuadLandsWhereItsBonesPutIt)
{
    const std::vector<float> xs = {-0.5f, -0.1f, 0.1f, 0.4f, 0.6f};
    const SRows far = Translation(10.0f);
    std::array<SRows, BoneCount> identity, moved, rightMoved;
    identity.fill(Translation(0.0f));
    moved.fill(Translation(0.5f));
    identity[UnweightedBone] = moved[UnweightedBone] = far;
    rightMoved = identity;
    rightMoved[RightBone] = Translation(0.5f);
    const struct
    {
        const char* what;
        const std::array<SRows, BoneCount>& bones;
        std::vector<bool> covered;
    } cases[] = {
        {"identity", identity, {false, true, true, false, false}},
        {"every bone moved", moved, {false, false, false, true, true}},
        {"the right edge's bone moved", rightMoved, {false, true, true, true, false}},
    };
    const Vec3 facing(0.5f, 0.5f, 1.0f); // normal (0, 0, 1) encoded, the view the identity
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Frame(c.bones);
        const std::vector<Vec3> normals = DrawNormals(xs);
        const std::vector<float> depths = DrawCascade(xs);
        for (size_t i = 0; i < xs.size(); ++i)
        {
            const Vec3 expected = c.covered[i] ? facing : Vec3(0.0f, 0.0f, 0.0f);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(normals[i][k], expected[k], 0.01f) << "normal at x " << xs[i] << ", component " << k;
            // The caster lies at clip depth 0, depth 0.5; the map is cleared to 1.
            EXPECT_NEAR(depths[i], c.covered[i] ? 0.5f : 1.0f, 0.01f) << "shadow depth at x " << xs[i];
        }
    }
}
// The mesh's buffer holds its eight bones; the programs' skinning block holds
// every bone a mesh may have. Once drawn, and written again, the buffer is at
// least as large as each program's block (GL reads the whole block), and it
// holds the bones written last.
TEST_F(SkinnedMeshDrawGL, TheBufferCoversTheProgramsSkinningBlock)
{
    std::array<SRows, BoneCount> identity, moved;
    identity.fill(Translation(0.0f));
    moved.fill(Translation(0.5f));
    Frame(identity);
    DrawNormals({0.0f});
    Frame(moved);

    CGLContextGrab grab;
    const GLBuffer* buffer = GRender.m_constantBuffers[m_buffer].m_buffer.GetBuffer();
    ASSERT_NE(buffer, nullptr);
    GLint bufferSize = 0;
    glBindBuffer(GL_UNIFORM_BUFFER, buffer->m_name);
    glGetBufferParameteriv(GL_UNIFORM_BUFFER, GL_BUFFER_SIZE, &bufferSize);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    for (const uint16_t shader : {m_normalShader, m_shadowShader})
    {
        const GLProgram* program = GRender.m_shaders[shader].m_program.GetProgram();
        ASSERT_NE(program, nullptr);
        const GLuint block = glGetUniformBlockIndex(program->m_name, "SkinnedVSCB");
        ASSERT_NE(block, GL_INVALID_INDEX);
        GLint blockSize = 0;
        glGetActiveUniformBlockiv(program->m_name, block, GL_UNIFORM_BLOCK_DATA_SIZE, &blockSize);
        EXPECT_GT(blockSize, GLint(BoneCount * 64));
        EXPECT_GE(bufferSize, blockSize) << "shader " << shader;
    }
    const std::vector<float> xs = {0.0f, 0.6f};
    const std::vector<Vec3> normals = DrawNormals(xs);
    const std::vector<float> depths = DrawCascade(xs);
    EXPECT_NEAR(normals[0].z, 0.0f, 0.01f) << "the quad left x 0";
    EXPECT_NEAR(normals[1].z, 1.0f, 0.01f) << "the quad reached x 0.6";
    EXPECT_NEAR(depths[1], 0.5f, 0.01f) << "the caster reached x 0.6";
}
} // namespace SkinnedMeshDrawTest
