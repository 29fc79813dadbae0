// The driver's draws into a 4x4 target: which vertices and instances they
// read, seen in the columns they colour.
#include "engine/render/GLObjects.h"
#include "tests/engine/render/DriverFrameFixture.h"

#include <GL/glew.h>

#include <vector>

namespace
{
// Each instance moves the quad right by its offset's x.
const char* const kInstancedVertexSource =
    "#version 150\nin vec4 a_vertex;\nin vec4 i_offset;\n"
    "void main() { gl_Position = a_vertex + vec4(i_offset.x, 0.0, 0.0, 0.0); }\n";

const unsigned short kQuadIndices[] = {0, 1, 2, 0, 2, 3};

// Four corners of a quad over the full height between x0 and x1 (clip
// space; the target's four columns are 0.5 wide).
void AppendQuad(std::vector<float>& vertices, float x0, float x1)
{
    const float corners[4][2] = {{x0, -1}, {x1, -1}, {x1, 1}, {x0, 1}};
    for (const auto& corner : corners)
        vertices.insert(vertices.end(), {corner[0], corner[1], 0.0f, 1.0f});
}

class DriverDraw : public DriverFrame
{
protected:
    void SetUp() override
    {
        DriverFrame::SetUp();
        if (HasFatalFailure())
            return;
        m_target.Create(4, 4, GPU_FORMAT_R8G8B8A8_UNORM, 0, 0);
        GGFXDriver.SetTargets(&m_target, nullptr, nullptr, false);
        GGFXDriver.SetViewport(0, 0, 4, 4);
        GGFXDriver.ClearTargets(1, Vec4(0, 0, 0, 1), 1.0f, 0);
        GGFXDriver.SetBlendState(BS_OPAQUE);
        GGFXDriver.SetDepthStencilState(DSS_3);
        GGFXDriver.SetRasterizerState(RS_SOLID_CULL_NONE);
        GGFXDriver.SetPrimitiveType(PT_TRIANGLE_LIST);
    }

    void TearDown() override
    {
        m_target.Destroy();
        DriverFrame::TearDown();
    }

    // The colour of each column, read on the middle row; 'x' for red, '.' for black.
    std::string Columns()
    {
        const std::vector<uint32_t> texels = Texels(m_target);
        std::string columns;
        for (unsigned x = 0; x < 4; ++x)
        {
            const uint32_t texel = texels[4 * 2 + x];
            columns += texel == RGBA(255, 0, 0, 255) ? 'x' : texel == RGBA(0, 0, 0, 255) ? '.' : '?';
        }
        return columns;
    }

    CRenderTargetOpenGL m_target;
};
} // namespace

TEST_F(DriverDraw, IndexedDrawReadsFromTheStartIndexAndAddsTheBaseVertex)
{
    // Vertices 0 to 3 cover the left half, 10 to 13 the right half; indices
    // 3 to 8 (from byte 6) make a quad of the first four vertices.
    std::vector<float> positions;
    AppendQuad(positions, -1, 0);
    positions.resize(10 * 4, 0.0f);
    AppendQuad(positions, 0, 1);
    const unsigned short indices[] = {0, 1, 2, 0, 1, 2, 0, 2, 3};
    CVertexBufferOpenGL vertices;
    vertices.Create(positions.data(), static_cast<unsigned>(positions.size() * 4), VF_SIMPLE_POS4, 16, false);
    CIndexBufferOpenGL indexBuffer;
    indexBuffer.Create(indices, sizeof(indices));

    GGFXDriver.SetShaderInternal(RedProgram(), nullptr, 0);
    GGFXDriver.SetVertexBuffers(vertices, nullptr);
    GGFXDriver.SetIndexBuffer(indexBuffer);
    GGFXDriver.DrawIndexed(6, 3, 10);
    EXPECT_EQ(Columns(), "..xx");

    GGFXDriver.ResetState();
    vertices.Destroy();
    indexBuffer.Destroy();
}

TEST_F(DriverDraw, DrawStartsAtItsFirstVertex)
{
    // Two triangles of the left half, then two of the right half.
    std::vector<float> positions;
    for (const auto& [x0, x1] : {std::pair{-1.0f, 0.0f}, std::pair{0.0f, 1.0f}})
    {
        std::vector<float> quad;
        AppendQuad(quad, x0, x1);
        for (unsigned short index : kQuadIndices)
            positions.insert(positions.end(), quad.begin() + index * 4, quad.begin() + index * 4 + 4);
    }
    CVertexBufferOpenGL vertices;
    vertices.Create(positions.data(), static_cast<unsigned>(positions.size() * 4), VF_SIMPLE_POS4, 16, false);
    GGFXDriver.SetShaderInternal(RedProgram(), nullptr, 0);
    GGFXDriver.SetVertexBuffers(vertices, nullptr);
    GGFXDriver.Draw(6, 6);
    EXPECT_EQ(Columns(), "..xx");
    GGFXDriver.ResetState();
    vertices.Destroy();
}

TEST_F(DriverDraw, IndexBufferIsBoundOnEachVertexArrayItIsDrawnWith)
{
    std::vector<float> left, right;
    AppendQuad(left, -1, 0);
    AppendQuad(right, 0, 1);
    CVertexBufferOpenGL leftVertices, rightVertices;
    leftVertices.Create(left.data(), 64, VF_SIMPLE_POS4, 16, false);
    rightVertices.Create(right.data(), 64, VF_SIMPLE_POS4, 16, false);
    GGFXDriver.InvalidateVertexArrayObject(); // the index buffer is made on neither array
    CIndexBufferOpenGL indexBuffer;
    indexBuffer.Create(kQuadIndices, sizeof(kQuadIndices));

    GGFXDriver.SetShaderInternal(RedProgram(), nullptr, 0);
    for (const CVertexBufferOpenGL* vertices : {&leftVertices, &rightVertices})
    {
        GGFXDriver.SetVertexBuffers(*vertices, nullptr);
        GGFXDriver.SetIndexBuffer(indexBuffer);
        GGFXDriver.DrawIndexed(6, 0, 0);
    }
    EXPECT_EQ(Columns(), "xxxx");

    GGFXDriver.ResetState();
    leftVertices.Destroy();
    rightVertices.Destroy();
    indexBuffer.Destroy();
}

TEST_F(DriverDraw, InstancedDrawStartsAtItsFirstInstanceAndDropsLeftoverAttributes)
{
    std::vector<float> column0;
    AppendQuad(column0, -1, -0.5f);
    CVertexBufferOpenGL quad;
    quad.Create(column0.data(), 64, VF_SIMPLE_POS4, 16, false);
    const std::vector<unsigned char> meshData(4 * 32, 0);
    CVertexBufferOpenGL mesh; // six attributes
    mesh.Create(meshData.data(), 4 * 32, VF_MESH, 32, false);
    // Instance r moves the quad to column r: four float4 rows of 64 bytes.
    std::vector<float> instanceData(4 * 16, 0.0f);
    for (unsigned r = 0; r < 4; ++r)
        instanceData[r * 16] = 0.5f * r;
    CVertexBufferOpenGL instances;
    instances.Create(instanceData.data(), 4 * 64, VF_MESH_INSTANCING, 64, false);
    CIndexBufferOpenGL indexBuffer;
    indexBuffer.Create(kQuadIndices, sizeof(kQuadIndices));
    GGFXDriver.SetShaderInternal(Program(kInstancedVertexSource, RedFragmentSource, {{0, "a_vertex"}, {1, "i_offset"}}),
                                 nullptr, 0);
    GGFXDriver.SetIndexBuffer(indexBuffer);

    // The larger declaration first (6 + 4 attributes), then a plain draw,
    // then the quad's (1 + 4).
    GGFXDriver.SetVertexBuffers(mesh, &instances);
    GGFXDriver.DrawIndexedInstanced(6, 0, 0, 0, 1);
    GGFXDriver.SetVertexBuffers(quad, nullptr);
    GGFXDriver.DrawIndexed(6, 0, 0);
    GGFXDriver.ClearTargets(1, Vec4(0, 0, 0, 1), 1.0f, 0);
    GGFXDriver.SetVertexBuffers(quad, &instances);
    GGFXDriver.DrawIndexedInstanced(6, 0, 0, 1, 2);
    EXPECT_EQ(Columns(), ".xx.");
    // After the draw the own array holds no enabled array and no divisor: a
    // later draw on it reads neither the mesh's nor the instances' arrays.
    for (GLuint location = 0; location < 10; ++location)
    {
        GLint enabled = 0;
        GLint divisor = 0;
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &divisor);
        EXPECT_EQ(enabled, 0) << "attribute " << location;
        EXPECT_EQ(divisor, 0) << "attribute " << location;
    }

    // After the own array is invalidated the next instanced draw sets it up again.
    GGFXDriver.InvalidateVertexArrayObject();
    GGFXDriver.ClearTargets(1, Vec4(0, 0, 0, 1), 1.0f, 0);
    GGFXDriver.SetVertexBuffers(quad, &instances);
    GGFXDriver.DrawIndexedInstanced(6, 0, 0, 2, 2);
    EXPECT_EQ(Columns(), "..xx");

    GGFXDriver.ResetState();
    for (CVertexBufferOpenGL* buffer : {&quad, &mesh, &instances})
        buffer->Destroy();
    indexBuffer.Destroy();
}
