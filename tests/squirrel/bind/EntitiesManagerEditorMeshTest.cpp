// The editor's mesh of a sample breakable system: made without physics, it
// shows the sub-meshes that are parts of the system, and the system it read
// them from leaves nothing behind.
#include "squirrel/bind/EntitiesManager.h"
#include "tests/engine/physics/PhysicsSystemControllerScene.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class EntitiesManagerEditorMeshTest : public CPhysicsSystemControllerScene
{
};

TEST_F(EntitiesManagerEditorMeshTest, ThePartsOfTheSystemAreShownAndTheMeshHasNoPhysics)
{
    for (const std::string name : {"wall", "crate"})
    {
        SCOPED_TRACE(name);
        auto* mesh = static_cast<CEntityStaticMesh*>(SquirrelBind::CEntitiesManager::CreateEditorMesh(
            Path(name).c_str(), Path(name).c_str(), false, 0, "", CScriptObject()));
        ASSERT_NE(mesh, nullptr);
        EXPECT_TRUE(mesh->IsAttached());
        EXPECT_EQ(mesh->GetPhysicsObject(), nullptr);
        for (const MeshWriter::SSystemPiece& piece : MeshWriter::MakeSystemPieces(name))
            EXPECT_TRUE(mesh->IsMeshVisible(String(piece.name.c_str()))) << piece.name;
        SquirrelBind::CEntitiesManager::DeleteEntity(mesh);
    }
    // A system that does not load leaves the mesh as it was made.
    auto* plain = static_cast<CEntityStaticMesh*>(SquirrelBind::CEntitiesManager::CreateEditorMesh(
        Path("wall").c_str(), "data\\meshes\\systems\\none", false, 0, "", CScriptObject()));
    for (const MeshWriter::SSystemPiece& piece : MeshWriter::MakeSystemPieces("wall"))
        EXPECT_TRUE(plain->IsMeshVisible(String(piece.name.c_str()))) << piece.name;
    SquirrelBind::CEntitiesManager::DeleteEntity(plain);
}
} // namespace
