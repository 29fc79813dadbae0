// The mesh entity's script-visible state: chunk 0's alpha test and alpha
// multiplier written into a script table and read back, over the real
// script host; the static mesh's render scale in the same table, and its
// static attachment points read from a script table, given transforms below
// the entity while it is attached and let go of, with whatever hangs below
// them, when it is detached.
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/TransformManager.h"
#include "squirrel/host/ScriptObject.h"
#include "tests/engine/world/EntityMeshTestSupport.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// These keys must match the ones the entity's Serialize writes, since Exist and GetFloat look them
// up by text.
const char* const AlphaTest = "EntityMesh_AlphaTest";
const char* const AlphaMultiplier = "EntityMesh_AlphaMultiplier";

// Runs a loaded mesh over a live script host and a test world. The mesh is loaded but not
// attached, so a test that needs a transform attaches it itself. The geometry is a plain member,
// so it outlives the mesh that TearDown resets.
class EntityMeshState : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        // The script host starts before the entity exists and stops after it has gone, because the
        // tests build tables in it.
        ScriptHostTest::SetUp();
        m_world = std::make_unique<CTestWorld>();
        m_mesh = std::make_unique<CEntityStaticMesh>();
        m_mesh->LoadGeometry(&m_geometry, String("*"));
    }
    void TearDown() override
    {
        // The reverse of SetUp: the mesh goes while its world still stands, and the world goes
        // while the script host still runs.
        m_mesh.reset();
        m_world.reset();
        ScriptHostTest::TearDown();
    }

    Vec4 Chunk0(EShaderParam param)
    {
        // Starting at zero makes a parameter the chunk lacks read as zeros, as the result of the
        // call is not looked at.
        Vec4 value(0, 0, 0, 0);
        m_mesh->GetMaterialParamChunk(param, value, 0);
        return value;
    }

    CWorld& World() { return **m_world; }

    CMeshTestGeometry m_geometry;
    std::unique_ptr<CTestWorld> m_world;
    std::unique_ptr<CEntityStaticMesh> m_mesh;
};

TEST_F(EntityMeshState, TheAlphaMultiplierIsWrittenOnlyWhenItIsNotOne)
{
    // The cases run on one mesh in turn. The last argument of the setter is false, so each value
    // replaces the one before: 1.5 after 0.25 reads back as 1.5, not as a product.
    const struct
    {
        float multiplier;
        bool written;
    } cases[] = {{1.0f, false}, {0.25f, true}, {1.5f, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.multiplier);
        m_mesh->SetMaterialParamChunkf(SP_fAlphaMultiplier, c.multiplier, 0, false);
        // A fresh table for each case, so that a multiplier written by an earlier case cannot make
        // Exist true.
        CScriptObject table = CScriptObject::CreateTable();
        m_mesh->Serialize(table);
        EXPECT_FLOAT_EQ(table.GetFloat(AlphaTest), 0.5f);
        // Stops the test on a mismatch, before a missing field would be read as a float.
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
    // Both values move away from the saved 0.25 and 0.5, so the checks pass only if Deserialize
    // really writes them. A single float fills all four components.
    m_mesh->SetMaterialParamChunkf(SP_fAlphaMultiplier, 0.75f, 0, false);
    m_mesh->SetMaterialParamChunkf(SP_fAlphaTest, 0.1f, 0, false);
    m_mesh->Deserialize(saved);
    EXPECT_EQ(Chunk0(SP_fAlphaMultiplier), Vec4(0.25f, 0.25f, 0.25f, 0.25f));
    EXPECT_EQ(Chunk0(SP_fAlphaTest), Vec4(0.5f, 0.5f, 0.5f, 0.5f));

    // Serialize leaves out a multiplier of one, so a missing field has to mean one. Here the mesh
    // still holds 0.25 from the first table and must go back to 1, not keep it.
    CScriptObject withoutMultiplier = CScriptObject::CreateTable();
    withoutMultiplier.Set(AlphaTest, 0.75f);
    m_mesh->Deserialize(withoutMultiplier);
    EXPECT_EQ(Chunk0(SP_fAlphaMultiplier), Vec4(1, 1, 1, 1));
    EXPECT_EQ(Chunk0(SP_fAlphaTest), Vec4(0.75f, 0.75f, 0.75f, 0.75f));
}
TEST_F(EntityMeshState, StaticMeshTheRenderScaleIsSavedOnlyWhenItIsNotOne)
{
    // The third case has X at 1 and differs only in Z, yet ScaleX is expected: one component off
    // one writes all three fields.
    const struct
    {
        Vec3 scale;
        bool written;
    } cases[] = {{Vec3(1, 1, 1), false}, {Vec3(2, 1, 1), true}, {Vec3(1, 1, 0.5f), true}};
    for (const auto& c : cases)
    {
        // The sum gives each case its own label: 2, 3 and 1.5.
        SCOPED_TRACE(c.scale.z + c.scale.x);
        m_mesh->SetRenderScale(c.scale);
        CScriptObject table = CScriptObject::CreateTable();
        m_mesh->Serialize(table);
        EXPECT_TRUE(table.Exist("EntityMesh_AlphaTest")); // the mesh's own fields first
        ASSERT_EQ(table.Exist("EntityMesh_ScaleX"), c.written);
        if (c.written)
        {
            EXPECT_EQ(Vec3(table.GetFloat("EntityMesh_ScaleX"), table.GetFloat("EntityMesh_ScaleY"),
                           table.GetFloat("EntityMesh_ScaleZ")),
                      c.scale);
        }
    }

    // Read back into an attached mesh, the scale returns and the transform
    // is recomputed; a table without the fields leaves the scale alone.
    m_mesh->Attach(&World());
    // The mesh still has the scale of the last case, (1, 1, 0.5), and that is what gets saved.
    CScriptObject saved = CScriptObject::CreateTable();
    m_mesh->Serialize(saved);
    m_mesh->SetRenderScale(Vec3(3, 3, 3));
    // Brings the transform up to date after the attach and the scale change, so that the dirty
    // flag checked below can only come from Deserialize.
    World().m_transformManager.UpdateResursive(m_mesh->m_transformId);
    m_mesh->Deserialize(saved);
    EXPECT_EQ(m_mesh->GetRenderScale(), Vec3(1, 1, 0.5f));
    EXPECT_TRUE(World().m_transformManager.IsDirty(m_mesh->m_transformId));
    // Unlike the alpha multiplier, a missing scale is not reset to one.
    CScriptObject plain = CScriptObject::CreateTable();
    m_mesh->Deserialize(plain);
    EXPECT_EQ(m_mesh->GetRenderScale(), Vec3(1, 1, 0.5f));
    m_mesh->Detach(&World());
}

TEST_F(EntityMeshState, StaticMeshStaticAttachmentsComeFromAScriptTable)
{
    // Handle has no Orientation, which makes that field optional. The other two values give no
    // points: an empty table and a number that is no table at all.
    for (const char* source : {"points <- { Muzzle = { Position = { X = 1.0, Y = 0.0, Z = 2.0 },"
                               " Orientation = { W = 0.0, X = 0.0, Y = 0.0, Z = 1.0 } },"
                               " Handle = { Position = { X = 0.0, Y = -1.0, Z = 0.0 } } }",
                               "nothing <- {}", "number <- 4"})
        ASSERT_TRUE(RunScript(source)) << source << ": " << LastError();
    for (const char* ignored : {"nothing", "number"})
    {
        CScriptObject value = Root(ignored);
        m_mesh->InitStaticAttachments(value);
        EXPECT_EQ(m_mesh->GetStaticAttachments(), nullptr) << ignored;
    }
    CScriptObject points = Root("points");
    m_mesh->InitStaticAttachments(points);
    ASSERT_NE(m_mesh->GetStaticAttachments(), nullptr);
    EXPECT_EQ(m_mesh->GetStaticAttachments()->Count(), 2u);
    EXPECT_EQ(m_mesh->GetAttachmentTransformId(String("Muzzle")), -1); // not attached yet

    m_mesh->Attach(&World());
    m_mesh->SetLocalPosition(Vec3(10, 0, 0));
    CTransformManager& transforms = World().m_transformManager;
    const int muzzle = m_mesh->GetAttachmentTransformId(String("Muzzle"));
    const int handle = m_mesh->GetAttachmentTransformId(String("Handle"));
    // The ids are used as transform indices below, so the test stops here if either is missing.
    ASSERT_NE(muzzle, -1);
    ASSERT_NE(handle, -1);
    // A name that is not among the points gives -1 from both the lookup and the update.
    EXPECT_EQ(m_mesh->GetAttachmentTransformId(String("Grip")), -1);
    EXPECT_EQ(m_mesh->UpdateAttachment(String("Grip")), -1);
    EXPECT_EQ(transforms.GetParent(muzzle), m_mesh->m_transformId);
    EXPECT_EQ(transforms.GetOwner(muzzle), nullptr);
    // The quaternion takes W first, so this is the table's W = 0, Z = 1: a half turn about Z.
    EXPECT_EQ(transforms.GetLocalRotation(muzzle), Quaternion(0, 0, 0, 1));
    EXPECT_EQ(m_mesh->UpdateAttachment(String("Handle")), handle);
    // Handle's own (0, -1, 0) on top of the mesh at (10, 0, 0).
    EXPECT_EQ(transforms.GetWorldMatrix(handle).GetTranslation(), Vec3(10, -1, 0));

    // Attaching again keeps the transforms it has.
    m_mesh->AttachStaticAttachments();
    EXPECT_EQ(m_mesh->GetAttachmentTransformId(String("Muzzle")), muzzle);

    // Detached, the attachments let go of their transforms and of the
    // entities hanging below them.
    CEntityStaticMesh hanging;
    hanging.Attach(&World());
    // The call returns the id of the child's own transform, not that of the attachment it now
    // hangs from.
    EXPECT_EQ(hanging.SetParentAttachment(m_mesh.get(), "Muzzle"), hanging.m_transformId);
    m_mesh->Detach(&World());
    // The mesh's Detach has already detached the child, so the child needs no Detach of its own.
    EXPECT_FALSE(hanging.IsAttached());
    EXPECT_EQ(m_mesh->GetAttachmentTransformId(String("Muzzle")), -1);
    EXPECT_EQ(m_mesh->GetAttachmentTransformId(String("Handle")), -1);

    // Attached again, they get transforms again.
    m_mesh->Attach(&World());
    // Only the presence of an id is checked; nothing promises the number it had before.
    EXPECT_NE(m_mesh->GetAttachmentTransformId(String("Handle")), -1);
    m_mesh->Detach(&World());
}
} // namespace
