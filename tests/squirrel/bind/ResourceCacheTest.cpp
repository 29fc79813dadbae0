// The resource cache as scripts see it: textures asked for by short name,
// the default texture held and released, meshes and shape caches, and
// removes that no create holds.
#include "core/files/FileSystem.h"
#include "engine/physics/objects/PhysicsShapeRes.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/TextureRes.h"
#include "squirrel/bind/ResourceCache.h"
#include "squirrel/host/SqPlus.h"
#include "tests/squirrel/bind/ManagersFixture.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
class ResourceCacheTest : public ScriptManagersTest
{
protected:
    void TearDown() override
    {
        GTexRes.Shutdown();
        GGeomRes.Shutdown();
        GPhysicsShapeRes.Shutdown();
        ScriptManagersTest::TearDown();
    }

    template <class T>
    static T* Native(const std::string& expression)
    {
        return static_cast<T*>(ScriptValue(expression).GetInstanceUp(SqPlus::ClassType<T>::Get()));
    }
};

CPath PathOf(const char* name)
{
    CPath path;
    path.Set(name);
    return path;
}
} // namespace

TEST_F(ResourceCacheTest, TexturesByTheirLastPathComponent)
{
    // A texture repository of two files, the default among them.
    std::filesystem::create_directories("tex");
    std::ofstream("tex/generic.dds") << "dds";
    std::ofstream("tex/brick.dds") << "dds";
    GFileSystem.RegisterGlobalRepo(GLOBAL_REPO_TEXTURE, CTextureRes::TEXTURE_EXT, String((m_folder + "/tex").c_str()));

    for (const char* path : {"data/textures/walls/brick", "data\\\\textures\\\\walls\\\\brick", "a/b\\\\brick"})
    {
        SCOPED_TRACE(path);
        CWarningLog log;
        ASSERT_TRUE(Run(std::string("texture <- CTextureRes.CreateTexture(\"") + path + "\");"));
        CTextureRes* texture = Native<CTextureRes>("texture");
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture, GTexRes.FindRes(PathOf("brick")));
        EXPECT_EQ(texture->GetScriptRefCount(), 1);
        EXPECT_TRUE(log.m_lines.empty());
        ASSERT_TRUE(Run("CTextureRes.RemoveTexture(texture); texture = null;"));
        EXPECT_EQ(texture->GetScriptRefCount(), 0);
    }

    // A missing texture: the warning with the full path, the default held.
    CWarningLog log;
    ASSERT_TRUE(Run("texture <- CTextureRes.CreateTexture(\"walls/nothing\");"));
    CTextureRes* texture = Native<CTextureRes>("texture");
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(GTexRes.IsDefaultRes(texture));
    EXPECT_EQ(log.m_lines, std::vector<std::string>{"cannot create texture walls/nothing\n"});
    EXPECT_EQ(texture->GetScriptRefCount(), 1);
    EXPECT_FALSE(ScriptValue("CTextureRes.IsTextureNull(texture)").GetBool());
    ASSERT_TRUE(Run("CTextureRes.RemoveTexture(texture); texture = null;"));
    EXPECT_EQ(texture->GetScriptRefCount(), 0);
}

TEST_F(ResourceCacheTest, MeshesShapeCachesAndUnmatchedRemoves)
{
    {
        CWarningLog log;
        ASSERT_TRUE(Run("mesh <- CGeometryRes.CreateMesh(\"data/items/none\");"));
        // The geometry manager makes a resource for any name; its load comes later.
        CGeometryRes* mesh = Native<CGeometryRes>("mesh");
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetScriptRefCount(), 1);
        EXPECT_FALSE(ScriptValue("CGeometryRes.IsNull(mesh)").GetBool());
        // Each remove answers the references that remain.
        ASSERT_TRUE(Run("again <- CGeometryRes.CreateMesh(\"data/items/none\");"));
        EXPECT_EQ(mesh->GetRefCount(), 2);
        EXPECT_EQ(ScriptValue("CGeometryRes.RemoveMesh(again)").GetInt(), 1);
        EXPECT_EQ(ScriptValue("CGeometryRes.RemoveMesh(mesh)").GetInt(), 0);
        EXPECT_EQ(mesh->GetScriptRefCount(), 0);
        EXPECT_EQ(mesh->GetRefCount(), 0);
        ASSERT_TRUE(Run("again = null;"));
    }
    {
        // A second remove has no create to match: a warning, nothing changes.
        CWarningLog log;
        CGeometryRes* mesh = Native<CGeometryRes>("mesh");
        // Neither releases anything: both answer null.
        EXPECT_TRUE(ScriptValue("CGeometryRes.RemoveMesh(mesh)").IsNull());
        EXPECT_TRUE(ScriptValue("CGeometryRes.RemoveMesh(null)").IsNull());
        EXPECT_EQ(log.m_lines, std::vector<std::string>{"Removing a resource that no script holds\n"});
        EXPECT_EQ(mesh->GetScriptRefCount(), 0);
        EXPECT_EQ(mesh->GetRefCount(), 0);
        ASSERT_TRUE(Run("mesh = null;"));
    }

    // A shape cache without its mesh loaded: the warning, then the shape.
    std::ofstream(std::string("crate") + CGeometryRes::RAW_EXT) << "raw";
    CWarningLog log;
    ASSERT_TRUE(Run("shape <- CPhysicsShapeRes.CreateMopp(\"crate\");"));
    ASSERT_FALSE(log.m_lines.empty());
    EXPECT_EQ(log.m_lines[0], "Performance warning: loading mopp, when no qzm loaded: crate\n");
    CPhysicsShapeRes* shape = Native<CPhysicsShapeRes>("shape");
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetScriptRefCount(), 1);
    EXPECT_EQ(ScriptValue("CPhysicsShapeRes.RemoveMopp(shape)").GetInt(), 0);
    EXPECT_EQ(shape->GetScriptRefCount(), 0);
    ASSERT_TRUE(Run("shape = null; missing <- CPhysicsShapeRes.CreateMopp(\"nothing\");"));
    EXPECT_TRUE(ScriptValue("CPhysicsShapeRes.IsMoppNull(missing)").GetBool());
    EXPECT_EQ(log.m_lines.back(), "cannot create resource nothing.mopp\n");
    ASSERT_TRUE(Run("missing = null;"));
}
