// The window animations over the Vuriviru manager: a form's left button and
// mouse moves reach the playing tree of its id.

#include "engine/ui/UIWindowAnimations.h"

#include "tests/engine/vuriviru/VuriviruManagerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using UIWindowAnimationsInput = VuriviruManagerTest;

TEST_F(UIWindowAnimationsInput, AFormsButtonAndMovesReachTheTreeOfItsId)
{
    AddTree("menu");
    const int id = GVuriviruManager.StartFile(String("menu"), 0.0f, 0.0f, false, false);
    Record(id).m_squirrelId = 4;
    const CVuriviruObjectPtr root = GVuriviruManager.GetById(id);
    root->m_absolute.m_position = Vec2(100, 100);
    root->m_absolute.m_size = Vec2(20, 20);
    m_host.m_mouse = Vec2(100, 500); // the window's y runs down: (100, 100) in the tree
    IUIWindowAnimations& animations = UIWindowAnimations();
    EXPECT_TRUE(animations.MouseMove(id, Vec2(100, 500)));
    EXPECT_TRUE(animations.KeyEvent(id, 164, true));
    EXPECT_FALSE(animations.KeyEvent(id, 166, true)) << "a form routes the left button only";
    EXPECT_FALSE(animations.KeyEvent(id + 1, 164, true)) << "no tree plays under that id";
    EXPECT_FALSE(animations.MouseMove(id + 1, Vec2(100, 500)));
    GVuriviruManager.SendEvents();
    EXPECT_EQ(m_host.m_events,
              (std::vector<std::string>{"4 menu mouse_moved 0", "4 menu mouse_hover_in 0", "4 menu mouse_down 0"}));
}

// A window takes its place and size from its element's corners of this
// frame, also before anything else has asked for the element's rectangle.
TEST_F(UIWindowAnimationsInput, AnElementsRectangleIsItsCornersOfThisFrame)
{
    AddTree("menu");
    const int id = GVuriviruManager.StartFile(String("menu"), 0.0f, 0.0f, false, false);
    const CVuriviruObjectPtr root = GVuriviruManager.GetById(id);
    ASSERT_TRUE(root);
    root->m_absolute.m_points.Clear();
    for (const Vec2& corner : {Vec2(10, 20), Vec2(50, 20), Vec2(50, 80), Vec2(10, 80)})
    {
        CVuriviruPoint point;
        point.x = corner.x;
        point.y = corner.y;
        root->m_absolute.m_points.PushBack(point);
    }
    IUIWindowAnimations& animations = UIWindowAnimations();
    EXPECT_EQ(animations.GetRectPosition(root), Vec2(30, 50));
    EXPECT_EQ(animations.GetRectSize(root), Vec2(40, 60));
}
