// The mesh entity's script-visible state: chunk 0's alpha test and alpha
// multiplier written into a script table and read back, over the real
// script host.
#include "engine/world/EntitySkinnedMeshStandIn.h"
#include "engine/world/EntityStaticMesh.h"
#include "squirrel/host/ScriptObject.h"
#include "tests/engine/world/EntityMeshTestSupport.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
const char* const AlphaTest = "EntityMesh_AlphaTest";
const char* const AlphaMultiplier = "EntityMesh_AlphaMultiplier";

class EntityMeshState : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        m_world = std::make_unique<CTestWorld>();
        m_mesh = std::make_unique<CEntityStaticMesh>();
        m_mesh->SetGeometry(&m_geometry);
    }
    void TearDown() override
    {
        m_mesh.reset();
        m_world.reset();
        ScriptHostTest::TearDown();
    }

    Vec4 Chunk0(EShaderParam param)
    {
        Vec4 value(0, 0, 0, 0);
        m_mesh->GetMaterialParamChunk(param, value, 0);
        return value;
    }

    CMeshTestGeometry m_geometry;
    std::unique_ptr<CTestWorld> m_world;
    std::unique_ptr<CEntityStaticMesh> m_mesh;
};

TEST_F(EntityMeshState, TheAlphaMultiplierIsWrittenOnlyWhenItIsNotOne)
{
    const struct
    {
        float multiplier;
        bool written;
    } cases[] = {{1.0f, false}, {0.25f, true}, {1.5f, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.multiplier);
        m_mesh->SetMaterialParamChunkf(SP_fAlphaMultiplier, c.multiplier, 0, false);
        CScriptObject table = CScriptObject::CreateTable();
        m_mesh->Serialize(table);
        EXPECT_FLOAT_EQ(table.GetFloat(AlphaTest), 0.5f);
        ASSERT_EQ(table.Exist(AlphaMultiplier), c.written);
        if (c.written)
        {
            EXPECT_FLOAT_EQ(table.GetFloat(AlphaMultiplier), c.multiplier);
        }
    }

    // A mesh without a resource writes nothing.
    CEntitySkinnedMesh empty;
    CScriptObject table = CScriptObject::CreateTable();
    empty.Serialize(table);
    EXPECT_FALSE(table.Exist(AlphaTest));
}

TEST_F(EntityMeshState, ReadingBackRestoresTheValuesAndResetsAMissingMultiplier)
{
    m_mesh->SetMaterialParamChunkf(SP_fAlphaMultiplier, 0.25f, 0, false);
    CScriptObject saved = CScriptObject::CreateTable();
    m_mesh->Serialize(saved);
    m_mesh->SetMaterialParamChunkf(SP_fAlphaMultiplier, 0.75f, 0, false);
    m_mesh->SetMaterialParamChunkf(SP_fAlphaTest, 0.1f, 0, false);
    m_mesh->Deserialize(saved);
    EXPECT_EQ(Chunk0(SP_fAlphaMultiplier), Vec4(0.25f, 0.25f, 0.25f, 0.25f));
    EXPECT_EQ(Chunk0(SP_fAlphaTest), Vec4(0.5f, 0.5f, 0.5f, 0.5f));

    CScriptObject withoutMultiplier = CScriptObject::CreateTable();
    withoutMultiplier.Set(AlphaTest, 0.75f);
    m_mesh->Deserialize(withoutMultiplier);
    EXPECT_EQ(Chunk0(SP_fAlphaMultiplier), Vec4(1, 1, 1, 1));
    EXPECT_EQ(Chunk0(SP_fAlphaTest), Vec4(0.75f, 0.75f, 0.75f, 0.75f));
}
} // namespace
