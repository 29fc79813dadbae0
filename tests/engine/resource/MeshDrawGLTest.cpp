// A static mesh on its whole road to pixels: a box written by the mesh
// writer, its material from the material cache, its main-pass shader from a
// fixture shader cache (assembled, with its reflection) made into a shader
// object by the fake render side, the chunk material selected, bound and
// turned into a render record, and the record drawn through the driver into
// a render target with the material's colour.
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GPUBuffersOpenGL.h"
#include "engine/render/RenderTargetOpenGL.h"
#include "engine/render/ShaderCache.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/MatCache.h"
#include "engine/resource/ResourceManagers.h"
#include "tests/engine/render/GLDeviceFixture.h"
#include "tests/engine/resource/FakeShaderObjects.h"
#include "tests/engine/resource/GeometryTestSupport.h"
#include "tools/shadercache/ShaderFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The main pass of a lit opaque material: positions straight to clip space,
// every pixel in the material's colour.
const char* const OpaqueShader = R"(path opaque

vs_4_0
dcl_input v0.xyz, POSITION0
dcl_output o0.xyzw, SV_Position
mov o0.xyz, v0.xyzx
mov o0.w, l(1.0)
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb1[1], ObjectCB
dcl_variable cb1[0], fColoring, float4
mov o0.xyzw, cb1[0].xyzw
ret
)";

class MeshDraw : public TFakeRenderTest<CGeometryTest, CFakeShaderObjects>
{
protected:
    void TearDown() override
    {
        m_manager.Shutdown();
        GMaterialRes.Shutdown();
        GShaderRes.Shutdown();
        GTexRes.Shutdown();
        GMatCache.Load();
        GShaderCache.Load(nullptr, nullptr);
        TFakeRenderTest::TearDown();
    }

    void CacheShader(const char* text)
    {
        shadercache::SShaderFile file;
        std::string error;
        ASSERT_TRUE(shadercache::ReadShaderFile(text, file, error)) << error;
        shaderasm::Bytes vertex, pixel;
        ASSERT_TRUE(shadercache::MakeCacheBlock(file.vertex, SHADER_TYPE_VERTEX, GLookupStringTable, vertex, error));
        ASSERT_TRUE(shadercache::MakeCacheBlock(file.pixel, SHADER_TYPE_PIXEL, GLookupStringTable, pixel, error));
        shadercache::StoreCacheBlocks(file.path, vertex, pixel, GShaderCache);
    }

    CResourceManager<CGeometryRes> m_manager{""};
};

TEST_F(MeshDraw, BoxDrawsWithItsMaterialsColour)
{
    REQUIRE_GL_DEVICE();
    CacheShader(OpaqueShader);
    CMaterialRes paint(CPath{});
    paint.m_strings.Insert(String("Name"), String("opaque"));
    paint.m_flags = 1u << 20; // lit
    paint.m_cullTest = ECullTest(0);
    paint.m_params.Insert(String("fColoring"), Vec4(0.25f, 0.5f, 0.75f, 1.0f));
    GMatCache.Add(1, paint, String("meshes\\materials\\paint"));
    AddMesh("meshes\\box", MeshWriter::MakeBox("Box", 0.5f, "paint"));

    // Loaded with its raw data on the CPU, so the test makes the buffers.
    CGeometryRes* box = m_manager.GetRes(String("meshes\\box(cpu)"), 0);
    ASSERT_NE(box, nullptr);
    box->UpdateRenderData();
    const CChunkMaterial& material = box->GetChunkMaterials()[0];
    ASSERT_NE(material.m_shaders[0][1][0], nullptr);
    EXPECT_EQ(material.m_shaders[0][1][0]->GetPath().AsString(), String("opaque"));
    const uint32_t sortGroups[6] = {8, 17, 0, 0, 24, 1}; // no shadow options: passes 2 and 3 have no path
    for (unsigned p = 0; p < 6; ++p)
        EXPECT_EQ(material.m_sortGroups[p], sortGroups[p]) << p;
    const SGeometryChunkRenderData& record = box->GetRenderData().m_chunks[0];
    EXPECT_EQ(record.m_indexCount, 36u);
    ASSERT_NE(record.m_shaders[0][1][0], 0);
    CShaderObject* object = m_render.FindShaderObject(record.m_shaders[0][1][0]);
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->m_program.GetProgram(), nullptr);
    ASSERT_TRUE(object->HasParam(SP_fColoring));

    // The object constant block as the renderer writes it from the bound
    // constants.
    std::vector<unsigned char> constants(object->m_constantBufferSize, 0);
    for (const CBParam& constant : material.m_shaderBind.m_constants)
    {
        const uint16_t offset = object->GetParamOffset(constant.m_param);
        const unsigned size = ShaderParam::GetDesc(constant.m_param).m_size;
        if (offset != CShaderObject::NoOffset && offset + size <= constants.size())
            std::memcpy(constants.data() + offset, &constant.m_value, size);
    }

    unsigned vertexCount = 0, indexCount = 0;
    MeshVertex* vertexData = nullptr;
    unsigned short* indexData = nullptr;
    box->GetVertices(&vertexCount, &vertexData);
    box->GetIndicies(&indexCount, &indexData);
    ASSERT_EQ(vertexCount, 24u);
    CVertexBufferOpenGL vertices;
    vertices.Create(vertexData, vertexCount * sizeof(MeshVertex), VF_MESH, sizeof(MeshVertex), false);
    CIndexBufferOpenGL indices;
    indices.Create(indexData, indexCount * 2);

    constexpr unsigned Size = 16;
    CRenderTargetOpenGL target;
    target.Create(Size, Size, GPU_FORMAT_R8G8B8A8_UNORM, 1, 1);
    std::vector<unsigned char> pixels(Size * Size * 4, 0);
    {
        CGLContextGrab grab;
        const SGeometryChunkRenderData::SPass& pass = record.m_passes[1];
        GGFXDriver.SetTargets(&target, nullptr, nullptr, false);
        GGFXDriver.SetViewport(0, 0, Size, Size);
        GGFXDriver.ClearTargets(1, Vec4(0, 0, 0, 0), 1.0f, 0);
        GGFXDriver.SetBlendState(EBlendState(pass.m_blendState));
        GGFXDriver.SetDepthStencilState(DSS_3); // no depth target here
        GGFXDriver.SetRasterizerState(ERasterizerState(pass.m_rasterizerState));
        GGFXDriver.SetShader(object->m_program);
        GGFXDriver.SetConstantBuffer(CB_OBJECT, constants.data(), static_cast<unsigned>(constants.size()));
        GGFXDriver.SetPrimitiveType(PT_TRIANGLE_LIST);
        GGFXDriver.SetVertexBuffers(vertices, nullptr);
        GGFXDriver.SetIndexBuffer(indices);
        GGFXDriver.DrawIndexed(record.m_indexCount, record.m_startIndex, static_cast<int>(record.m_baseIndex));
        unsigned char* out = pixels.data();
        target.CopyToCPU(out, static_cast<int>(pixels.size()));
        GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
        GGFXDriver.InvalidateVertexArrayObject();
        // As at the end of a frame: the driver forgets what it set, before
        // the shader is discarded.
        GGFXDriver.ResetState();
    }
    // The box covers the middle half of the target; the corners stay clear.
    const auto pixel = [&](unsigned x, unsigned y) { return pixels.data() + 4 * (y * Size + x); };
    const unsigned char colour[4] = {64, 128, 191, 255};
    for (unsigned c = 0; c < 4; ++c)
    {
        EXPECT_NEAR(pixel(8, 8)[c], colour[c], 1) << c;
        EXPECT_EQ(pixel(0, 0)[c], 0) << c;
        EXPECT_EQ(pixel(15, 15)[c], 0) << c;
    }

    vertices.Destroy();
    indices.Destroy();
    target.Destroy();
    box->RemoveRef(0);
}
} // namespace
