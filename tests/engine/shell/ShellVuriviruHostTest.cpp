// The shell's side of the Vuriviru trees: the system object's pause word and
// frame number and the input client's cursor reach the trees, and a stereo
// crosshair takes its depth from the world's camera and the physics world;
// Vuriviru events become calls of the root script's AgentEvent.
#include "core/math/Matrix.h"
#include "engine/input/Client.h"
#include "core/files/FileSystem.h"
#include "core/localisation/LocStringParser.h"
#include "core/localisation/LocStringTable.h"
#include "engine/console/Commands.h"
#include "engine/shell/run/ShellUIMenus.h"
#include "engine/shell/run/ShellVuriviruHost.h"
#include "engine/ui/UIMenus.h"
#include "engine/vuriviru/VuriviruText.h"
#include "engine/shell/System.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "engine/world/EntityCamera.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitShapes.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
TEST(ShellVuriviruHost, TheTreesReadThePauseWordTheFrameAndTheCursor)
{
    GVuriviruHost.Install(ShellVuriviruHost());
    const uint32_t pauseWord = GSystem.m_pauseWord;
    const uint32_t frame = GSystem.m_frameNumber;
    const Vec2 cursor = GClient.m_mousePos;
    GSystem.m_pauseWord = 4;
    GSystem.m_frameNumber = 77;
    GClient.m_mousePos = Vec2(12.0f, 34.0f);
    EXPECT_EQ(GVuriviruManager.GetPauseWord(), 4u);
    EXPECT_EQ(GVuriviruHost.Get().GetFrameNumber(), 77u);
    EXPECT_TRUE(GVuriviruHost.Get().GetMousePosition() == Vec2(12.0f, 34.0f));
    GSystem.m_pauseWord = pauseWord;
    GSystem.m_frameNumber = frame;
    GClient.m_mousePos = cursor;
    GVuriviruHost.Reset();
}

// The jump hint among the loading screen's hints as the sample data has it:
// its text, resolved as the tree's text printer resolves it, names the key
// bound to jumping in the sample bindings, between the button tags with
// no-break blanks.
TEST(ShellVuriviruHost, TheStartHintNamesTheBoundJumpKey)
{
    GVuriviruHost.Install(ShellVuriviruHost());
    IUIMenus& previousMenus = GUIMenus.Install(ShellUIMenus());
    GClient.Init();
    GClient.UnbindAll();
    ASSERT_TRUE(GCommands.ExecuteFile(String(IRONVALE_SOURCE_DATA "/binds.cfg")));
    std::ifstream file(IRONVALE_SOURCE_DATA "/localisation_unicode/Database_EN.uni", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const String path = StringUniFilesDirectory + "Database_EN.uni";
    ASSERT_TRUE(GFileSystem.SetVirtualFile(path, bytes.data(), static_cast<uint32_t>(bytes.size())));
    ASSERT_TRUE(GLocStringTable.ReadFile(String("Database_EN")));

    std::ifstream loading(IRONVALE_SOURCE_DATA "/vuriviru/vx/hud/loading.aix");
    const std::string screen((std::istreambuf_iterator<char>(loading)), std::istreambuf_iterator<char>());
    const size_t hints = screen.find("<object id=\"hints\"");
    ASSERT_NE(hints, std::string::npos);
    EXPECT_NE(screen.find("text=\"LOC:UI_hint_start\"", hints), std::string::npos);
    EXPECT_LT(screen.find("text=\"LOC:UI_hint_start\"", hints), screen.find('>', hints));
    const std::wstring text = GetLocString(UniString(L"LOC:UI_hint_start")).c_str();
    EXPECT_NE(text.find(L" <BTN>\u00ACSPACE\u00AC</BTN>"), std::wstring::npos)
        << String::FromLocString(UniString(text.c_str())).c_str();
    EXPECT_EQ(text.find(L'$'), std::wstring::npos);

    GLocStringTable.Clear();
    GFileSystem.RemoveVirtualFile(path);
    GClient.UnbindAll();
    GUIMenus.Install(previousMenus);
    GVuriviruHost.Reset();
}

// A camera at (0, 0, 1) looking along +y with near 0.5, and a unit box whose
// near face lies 4 units beyond the near point, on a physics layer.
class ShellVuriviruCrosshair : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GVuriviruHost.Install(ShellVuriviruHost());
        m_camera = new CEntityCamera();
        m_world->m_camera = m_camera;
        Matrix world = Matrix::Identity();
        world.SetRow(1, Vec4(0.0f, 0.0f, 1.0f, 0.0f));
        world.SetRow(2, Vec4(0.0f, -1.0f, 0.0f, 0.0f));
        world.SetRow(3, Vec4(0.0f, 0.0f, 1.0f, 1.0f));
        Math::MatInverseFull(&m_camera->m_view, world);
        m_camera->m_position = Vec3(0.0f, 0.0f, 1.0f);
        m_camera->m_nearZ = 0.5f;
        m_camera->m_stereoOn = true;
        m_node = CVuriviruObjectPtr(new CVuriviruObject(String("crosshair")));
    }
    void TearDown() override
    {
        if (m_box)
        {
            m_world->m_physicsWorld.RemoveEntity(m_box);
            m_box->removeReference();
        }
        m_node->Destroy();
        GVuriviruHost.Reset();
    }
    void AddBox(uint32_t layer)
    {
        hkpBoxShape* shape = new hkpBoxShape(hkVector4f(0.5f, 0.5f, 0.5f));
        hkpRigidBodyCinfo info;
        info.m_shape = shape;
        info.m_motionType = hkpMotion::MOTION_FIXED;
        info.m_position = hkVector4f(0.0f, 5.0f, 1.0f);
        info.m_collisionFilterInfo = layer;
        m_box = new hkpRigidBody(info);
        shape->removeReference();
        m_world->m_physicsWorld.AddEntity(m_box);
        m_world->m_physicsWorld.PostTransformTick();
    }

    CTestWorld m_world;
    CEntityCamera* m_camera = nullptr;
    hkpRigidBody* m_box = nullptr;
    CVuriviruObjectPtr m_node;
};

TEST_F(ShellVuriviruCrosshair, TheDepthIsWhereTheViewMeetsTheWorld)
{
    struct SCase
    {
        const char* name;
        bool stereo;
        int layer; // of the box; -1 without one
        float depth;
    };
    const SCase cases[] = {
        {"a box 4 units beyond the near point", true, 3, 4.0f},
        {"a box on a layer the view passes through", true, 5, 10.0f},
        {"nothing within 10 units", true, -1, 10.0f},
        {"without stereo", false, 3, 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (m_box)
        {
            m_world->m_physicsWorld.RemoveEntity(m_box);
            m_box->removeReference();
            m_box = nullptr;
        }
        if (c.layer >= 0)
            AddBox(static_cast<uint32_t>(c.layer));
        m_camera->m_stereoOn = c.stereo;
        m_node->m_stereoDepth = 7.0f;
        m_node->SetStereoDepthCrosshair();
        EXPECT_NEAR(m_node->m_stereoDepth, c.depth, 1e-3f);
    }
}
} // namespace

namespace
{
// Drawing reads the world's camera through the host: its world matrix (the
// inverse of its view), its view-projections and its position; without a
// camera there is none and the stereo shift is 0.
TEST_F(ShellVuriviruCrosshair, DrawingReadsTheCameraItsMatricesAndPosition)
{
    Matrix viewProj = Matrix::Identity();
    viewProj(0, 0) = 2.0f;
    Matrix weapon = Matrix::Identity();
    weapon(1, 1) = 3.0f;
    m_camera->m_matrices[CAMERA_MODE_WORLD][CEntityCamera::MATRIX_VIEW_PROJ][CEntityCamera::VARIANT_CENTRE] = viewProj;
    m_camera->m_matrices[CAMERA_MODE_WEAPON][CEntityCamera::MATRIX_VIEW_PROJ][CEntityCamera::VARIANT_CENTRE] = weapon;
    SVuriviruRenderCamera camera;
    ASSERT_TRUE(GVuriviruHost.Get().GetRenderCamera(camera));
    EXPECT_TRUE(camera.m_position == Vec3(0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(camera.m_world.GetTranslation() == Vec3(0.0f, 0.0f, 1.0f)) << "the eye, from the inverse view";
    EXPECT_EQ(camera.m_world(1, 2), 1.0f) << "the camera's y axis is the world's z";
    EXPECT_TRUE(camera.m_viewProj == viewProj);
    EXPECT_TRUE(camera.m_secondViewProj == weapon);

    m_world->m_camera = nullptr;
    EXPECT_FALSE(GVuriviruHost.Get().GetRenderCamera(camera));
    EXPECT_EQ(GVuriviruHost.Get().GetStereoShift(5.0f), 0.0f);
    m_world->m_camera = m_camera;
}
} // namespace

namespace
{
// Vuriviru events reach the root script's AgentEvent with the record's
// script id, the gameplay code 19, "VuriviruEvent", the node's id, the node
// as a user pointer, the name and the parameter; a call that fails is
// logged by the script host and the next one is delivered.
class ShellVuriviruEvents : public ScriptRootTableTest
{
protected:
    void TearDown() override
    {
        GVuriviruManager.Shutdown();
        GVuriviruHost.Reset();
        ScriptRootTableTest::TearDown();
    }
};

TEST_F(ShellVuriviruEvents, EventsReachTheRootsAgentEventAndAFailingOneIsSkipped)
{
    ASSERT_TRUE(GSquirrel.RunCode(R"(
        ::calls <- [];
        function AgentEvent(id, code, kind, name, object, event, param) {
            if (event == "refused") throw "refused";
            // typeof names a user pointer "userdata".
            ::calls.append(format("%d %d %s %s %s %s %d", id, code, kind, name, typeof object, event, param));
        }
    )"));
    GVuriviruHost.Install(ShellVuriviruHost());
    const CVuriviruObjectPtr root(new CVuriviruObject(String("menu")));
    root->timeline_length = 100.0f;
    const int id = GVuriviruManager.Start(root, 0.0f, 0.0f, false, false);
    ASSERT_TRUE(GVuriviruManager.SetSquirrelId(id, 12));
    CVuriviruManager::CPlaying& record = *GVuriviruManager.FindPlaying(id);
    const CVuriviruObjectPtr button = root->CreateItem(String("ok"));
    GVuriviruManager.SendEvent(record, button, String("refused"), 0);
    GVuriviruManager.SendEvent(record, root, String("key_down"), 13);
    CWarningLog log;
    GVuriviruManager.SendEvents();
    // The script id's hover check at the mouse came first: "mouse_moved" at
    // once, "mouse_hover_in" for the root queued.
    EXPECT_EQ(ScriptTexts("calls"), (std::vector<std::string>{"12 19 VuriviruEvent menu userdata mouse_moved 0",
                                                              "12 19 VuriviruEvent menu userdata mouse_hover_in 0",
                                                              "12 19 VuriviruEvent menu userdata key_down 13"}));
    EXPECT_EQ(std::count(log.m_lines.begin(), log.m_lines.end(), "Problem running squirrel call!\n"), 1);
}
} // namespace
