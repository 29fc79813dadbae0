// The manager's input routing: hover, the two buttons and keys for screen
// and entity records, their script objects, pauses and key capture, the
// entity cursor, and handlers that stop records while a walk goes on.

#include "engine/vuriviru/VuriviruManager.h"

#include "tests/core/math/MathTestSupport.h"
#include "tests/engine/vuriviru/VuriviruManagerFixture.h"
#include "tests/engine/vuriviru/VuriviruCursorEntity.h"
#include "tests/engine/vuriviru/VuriviruTestTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The same code the recording host's IsKeyDown answers for, so m_host.m_leftDown speaks for this
// button when the tick asks.
constexpr int MouseLeft = 164;
constexpr int MouseRight = 166;
} // namespace

// Trees start from files in memory, and then their nodes get hand-written rectangles in
// m_absolute, so hit areas are known without a tick. Tests set the mouse or pass a point, call the
// manager and compare what Events() drains from the host.
class VuriviruInputTest : public VuriviruManagerTest
{
protected:
    // A screen tree listened to by script object `script`, with two
    // children: "A" over (90..110, 90..110) and "B" over (100..140,
    // 80..120) of the objects' space; the root itself covers nothing.
    int StartScreen(const char* name, int script)
    {
        AddTree(name);
        const int id = GVuriviruManager.StartFile(String(name), 0.0f, 0.0f, false, false);
        const CVuriviruObjectPtr root = GVuriviruManager.GetById(id);
        // With no size and a place off the screen the root is not hit, so presses and hovers name
        // A and B alone. The root still appears in mouse_moved lines, which need no hit.
        root->m_absolute.m_size = Vec2(0.0f, 0.0f);
        root->m_absolute.m_position = Vec2(-10.0f, -10.0f);
        // A and B overlap between x 100 and 110. At y 100 the point x 105 is on both, 95 on A
        // alone and 130 on B alone; the tests pick their points by this.
        Place(root->CreateItem(String((std::string(name) + "A").c_str())), Vec2(100, 100), Vec2(20, 20));
        Place(root->CreateItem(String((std::string(name) + "B").c_str())), Vec2(120, 100), Vec2(40, 40));
        // Written straight into the record, because SetSquirrelId would also check the mouse at
        // once and raise events before the test begins.
        Record(id).m_squirrelId = script;
        return id;
    }
    // Sets a rectangle by its centre: (100, 100) with size 20 covers 90 to 110 on both axes. It
    // writes computed values, which a tick may work out anew.
    static void Place(const CVuriviruObjectPtr& node, const Vec2& centre, const Vec2& size)
    {
        node->m_absolute.m_position = centre;
        node->m_absolute.m_size = size;
    }
    // The mouse at a point of the objects' space (the window's y is down).
    void MouseAt(float x, float y) { m_host.m_mouse = Vec2(x, 600.0f - y); }
    // The events delivered since the last call, the queue sent first.
    std::vector<std::string> Events()
    {
        // A mouse_moved event reaches the host at once, while others wait in the queue for this
        // call. Within one batch the moves therefore stand before the hover and button lines.
        GVuriviruManager.SendEvents();
        std::vector<std::string> events;
        // Swapping with an empty vector also clears the host's list, so the next call starts from
        // nothing.
        events.swap(m_host.m_events);
        return events;
    }
    // "A" and "B" of the tree in the order of their nodes' addresses, each
    // as an event line.
    static std::vector<std::string> Both(int id, int script, const std::string& event)
    {
        // Which of the two nodes has the lower address can change from run to run, so the expected
        // order is worked out from the live nodes instead of being written down.
        std::vector<const CVuriviruObject*> nodes;
        for (const auto& child : GVuriviruManager.GetById(id)->m_children)
            nodes.push_back(child.second.Get());
        if (nodes.size() == 2 && nodes[1] < nodes[0])
            std::swap(nodes[0], nodes[1]);
        std::vector<std::string> lines;
        for (const CVuriviruObject* node : nodes)
            lines.push_back(std::to_string(script) + " " + node->id.c_str() + " " + event + " 0");
        return lines;
    }
    static std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
};

TEST_F(VuriviruInputTest, ButtonsReachThePressedObjects)
{
    const int id = StartScreen("menu", 5);
    // In the overlap, so one press reaches both A and B.
    MouseAt(105, 100);
    EXPECT_TRUE(GVuriviruManager.KeyEvent(MouseLeft, true));
    // The release goes to the objects that took the press, not to what is under the mouse now, so
    // both must hear mouse_up although the mouse has left them.
    MouseAt(400, 400);
    EXPECT_FALSE(GVuriviruManager.KeyEvent(MouseLeft, false)) << "a release answers false";
    EXPECT_EQ(Events(), Join(Both(id, 5, "mouse_down"), Both(id, 5, "mouse_up"))) << "released away from both";

    MouseAt(105, 100);
    EXPECT_TRUE(GVuriviruManager.KeyEvent(MouseRight, true));
    // Each button has its own pressed set. If this release emptied both, the mouse_right_up
    // expected below would not come.
    GVuriviruManager.KeyEvent(MouseLeft, false);
    EXPECT_EQ(Events(), Both(id, 5, "mouse_right_down")) << "a left release leaves the right-pressed";
    GVuriviruManager.KeyEvent(MouseRight, false);
    EXPECT_EQ(Events(), Both(id, 5, "mouse_right_up"));

    MouseAt(400, 400);
    EXPECT_FALSE(GVuriviruManager.KeyEvent(MouseLeft, true)) << "a press over nothing";
    EXPECT_FALSE(GVuriviruManager.KeyEvent(12, true)) << "no record captures keys";
    EXPECT_FALSE(GVuriviruManager.KeyEvent(99, MouseRight, true)) << "one id takes only the left button";
    EXPECT_FALSE(GVuriviruManager.KeyEvent(99, MouseLeft, true)) << "an id without record";
    EXPECT_EQ(Events(), std::vector<std::string>{});
}

TEST_F(VuriviruInputTest, ALostLeftReleaseArrivesThroughTheTick)
{
    const int id = StartScreen("menu", 5);
    MouseAt(105, 100);
    // The host now reports the button as held, which is what the tick asks for.
    m_host.m_leftDown = true;
    EXPECT_TRUE(GVuriviruManager.KeyEvent(id, MouseLeft, true));
    Frame(0.01f, 0.01f);
    EXPECT_EQ(Events(), Both(id, 5, "mouse_down")) << "held: nothing is released";
    // No KeyEvent tells of this release. The tick finds the button up while objects are still held
    // as pressed and raises mouse_up itself.
    m_host.m_leftDown = false;
    Frame(0.01f, 0.01f);
    EXPECT_EQ(Events(), Both(id, 5, "mouse_up"));
    // The pressed set was emptied with the release, so another tick with the button up has nothing
    // to report.
    Frame(0.01f, 0.01f);
    EXPECT_EQ(Events(), std::vector<std::string>{}) << "released once";
}

TEST_F(VuriviruInputTest, HoverIsReportedOnChangesOnly)
{
    const int id = StartScreen("menu", 5);
    const std::string moved = "5 menu mouse_moved 0";
    // Window y 500 is y 100 in the objects' space, where x 95 lies on A alone.
    EXPECT_FALSE(GVuriviruManager.MouseMove(Vec2(95, 500))) << "the mouse stays everyone's";
    EXPECT_EQ(Events(), (std::vector<std::string>{moved, "5 menuA mouse_hover_in 0"}));
    GVuriviruManager.MouseMove(Vec2(95, 500));
    EXPECT_EQ(Events(), std::vector<std::string>{moved}) << "still over A";
    // The form with an id answers true here, with B under the point, and false below, where the
    // point is over nothing.
    EXPECT_TRUE(GVuriviruManager.MouseMove(id, Vec2(130, 500)));
    // Entering is reported before leaving, so a script sees B gain the hover before A loses it.
    EXPECT_EQ(Events(), (std::vector<std::string>{moved, "5 menuB mouse_hover_in 0", "5 menuA mouse_hover_out 0"}));
    EXPECT_FALSE(GVuriviruManager.MouseMove(id, Vec2(700, 100)));
    EXPECT_EQ(Events(), (std::vector<std::string>{moved, "5 menuB mouse_hover_out 0"}));
    EXPECT_FALSE(GVuriviruManager.MouseMove(99, Vec2(95, 500))) << "an id without record";

    // A new script object is checked at once, at the mouse.
    MouseAt(95, 100);
    // The last move left the hover set empty, so this check finds A newly entered and reports it
    // to script object 6, not 5.
    EXPECT_TRUE(GVuriviruManager.SetSquirrelId(id, 6));
    EXPECT_EQ(Events(), (std::vector<std::string>{"6 menu mouse_moved 0", "6 menuA mouse_hover_in 0"}));
}

TEST_F(VuriviruInputTest, WithoutScriptObjectOrPausedNothingIsTaken)
{
    struct SCase
    {
        const char* name;
        int script;
        bool paused;
    };
    const SCase cases[] = {{"no script object", -1, false}, {"paused", 5, true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int id = StartScreen("menu", c.script);
        CVuriviruManager::CPlaying& record = Record(id);
        const CVuriviruObjectPtr root = GVuriviruManager.GetById(id);
        // The root is not under the mouse, so a move that was really handled would take it out of
        // the set and raise mouse_hover_out. Its staying there shows the record was passed over.
        record.m_hovered.Insert(root);
        // Capture is on in both cases, which separates the two rules: a missing script object
        // still lets keys be taken, a pause does not.
        record.m_captureKeys = true;
        GVuriviruManager.SetPaused(id, c.paused);
        MouseAt(105, 100);
        EXPECT_FALSE(GVuriviruManager.KeyEvent(MouseLeft, true));
        EXPECT_FALSE(GVuriviruManager.KeyEvent(id, MouseLeft, true));
        EXPECT_FALSE(GVuriviruManager.MouseMove(id, Vec2(105, 500)));
        GVuriviruManager.MouseMove(Vec2(105, 500));
        GVuriviruManager.CheckMouse(root, true);
        EXPECT_EQ(GVuriviruManager.KeyEvent(13, true), !c.paused) << "keys need the capture, not a script object";
        EXPECT_EQ(GVuriviruManager.KeyUsable(13), !c.paused);
        EXPECT_EQ(Events(), std::vector<std::string>{}) << "taken, but raised for no script object";
        EXPECT_EQ(record.m_hovered.Count(), 1u) << "the hover set stays as it was";
        EXPECT_TRUE(record.m_hovered.Contains(root));
        // Index 0 holds the objects pressed with the left button; the refused presses must leave
        // nothing there to be released later.
        EXPECT_TRUE(record.m_pressed[0].Empty());
        // Ends the record at once, so the next case plays alone and its KeyEvent calls without an
        // id meet no leftover.
        GVuriviruManager.Stop(id, 0.0f);
    }
}

TEST_F(VuriviruInputTest, KeysGoToTheCapturingRecordsInIdOrder)
{
    const int first = StartScreen("first", 1);
    // Plays between the other two but captures no keys, so it must be missing from the key events
    // although it has a script object.
    const int quiet = StartScreen("quiet", 2);
    const int second = StartScreen("second", 3);
    (void)quiet;

    struct SUsable
    {
        int key;
        bool withoutCapture;
        bool withCapture;
    };
    // The mouse buttons are usable with or without capture. The other rows probe the edges of what
    // capture allows: 132 and 145 are taken while 131 and 146 are not, and 185 is taken while 186
    // is not.
    const SUsable usable[] = {{MouseLeft, true, true}, {MouseRight, true, true}, {13, false, true},
                              {32, false, true},       {132, false, true},       {145, false, true},
                              {182, false, true},      {185, false, true},       {27, false, false},
                              {131, false, false},     {146, false, false},      {186, false, false}};
    for (const SUsable& u : usable)
        EXPECT_EQ(GVuriviruManager.KeyUsable(u.key), u.withoutCapture) << "key " << u.key;
    // Capture is turned on in reverse, so the order of the events below can come from the ids and
    // not from the order of these calls.
    GVuriviruManager.SetCaptureKeys(second, true);
    GVuriviruManager.SetCaptureKeys(first, true);
    for (const SUsable& u : usable)
        EXPECT_EQ(GVuriviruManager.KeyUsable(u.key), u.withCapture) << "key " << u.key;

    EXPECT_TRUE(GVuriviruManager.KeyEvent(133, true));
    // A key release answers true when a record takes it, unlike the release of a mouse button.
    EXPECT_TRUE(GVuriviruManager.KeyEvent(133, false));
    EXPECT_EQ(Events(), (std::vector<std::string>{"1 first key_down 133", "3 second key_down 133", "1 first key_up 133",
                                                  "3 second key_up 133"}));
}

TEST_F(VuriviruInputTest, EntityRecordsPointWithTheEntitysCursor)
{
    AddTree("screen");
    const CVuriviruObjectPtr object =
        GVuriviruManager.Create(String("screen"), Polygon({Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)}));
    ASSERT_TRUE(object);
    CCursorEntity entity;
    // The size given here, 64 by 32, is what the cursor position is measured against. The entity
    // must outlive the record, which asks it for the cursor later.
    const int id = GVuriviruManager.StartEntityVuriviru(object, 0.0f, Vec3(64, 32, 0), &entity, false);
    const int screen = StartScreen("menu", 5);
    CVuriviruManager::CPlaying& record = Record(id);
    record.m_squirrelId = 8;
    // Covers 44 to 52 by 4 to 12, so the cursor at (48, 8) is in its middle.
    Place(object->CreateItem(String("button")), Vec2(48, 8), Vec2(8, 8));
    object->m_absolute.m_size = Vec2(0, 0);

    EXPECT_EQ(GVuriviruManager.GetCursorPosition(screen), Vec3(0, 0, 0)) << "a screen object";
    EXPECT_EQ(GVuriviruManager.GetCursorPosition(id), Vec3(0, 0, 0)) << "the cursor is off the entity";
    EXPECT_EQ(GVuriviruManager.GetCursorPosition(99), Vec3(0, 0, 0));
    entity.m_cursor = Vec2(48, 8);
    // The first two parts are shares of the size, 48 / 64 = 0.75 and 8 / 32 = 0.25; the third is 1
    // with the cursor on the entity and 0 in the cases above.
    EXPECT_EQ(GVuriviruManager.GetCursorPosition(id), Vec3(0.75f, 0.25f, 1.0f));

    MouseAt(105, 100); // over the screen record's A and B, not the button
    // One call serves both kinds of record: the screen record is tested at the mouse, the entity
    // record at its entity's cursor.
    EXPECT_TRUE(GVuriviruManager.KeyEvent(MouseLeft, true));
    const std::vector<std::string> pressed = Events();
    // Counted instead of compared as a list, since A and B come in address order.
    EXPECT_EQ(std::count(pressed.begin(), pressed.end(), "8 button mouse_down 0"), 1);
    EXPECT_EQ(pressed.size(), 3u) << "the button and the screen's A and B";
    GVuriviruManager.KeyEvent(MouseLeft, false);
    Events();

    // Window y 592 is y 8 in the objects' space, so this point would hit the button if the entity
    // record followed the mouse.
    GVuriviruManager.MouseMove(Vec2(48, 592));
    EXPECT_EQ(Events(), std::vector<std::string>{"5 menu mouse_moved 0"}) << "the mouse passes the entity record by";
    EXPECT_TRUE(GVuriviruManager.EntityCursorMove(id, Vec2(48, 8)));
    EXPECT_EQ(Events(), (std::vector<std::string>{"active " + std::to_string(id) + " true", "8 screen mouse_moved 0",
                                                  "8 button mouse_hover_in 0"}));
    // Takes the cursor off the entity. The next check then turns the entity inactive and ends the
    // button's hover.
    entity.m_cursor = Vec2(FLT_MAX, FLT_MAX);
    GVuriviruManager.CheckMouse(object, false);
    EXPECT_EQ(Events(),
              (std::vector<std::string>{"active " + std::to_string(id) + " false", "8 button mouse_hover_out 0"}))
        << "checked at the cursor, not moved";
    // Removed here because the entity is a local and is gone by the time TearDown shuts the
    // manager down.
    GVuriviruManager.StopEntityVuriviru(object, 0.0f);
    GVuriviruManager.Destroy(object);
}

TEST_F(VuriviruInputTest, AHandlerStoppingRecordsDuringAMoveEndsTheWalk)
{
    const int first = StartScreen("first", 1);
    const int second = StartScreen("second", 2);
    const int third = StartScreen("third", 3);
    // mouse_moved is delivered inside the manager's walk, so this handler removes the record being
    // handled and the one due next. The FindPlaying test keeps the later call, for the third
    // record, from stopping them again.
    m_host.m_onEvent = [&](const String& name)
    {
        if (name == String("mouse_moved") && GVuriviruManager.FindPlaying(first))
        {
            GVuriviruManager.Stop(first, 0.0f);
            GVuriviruManager.Stop(second, 0.0f);
        }
    };
    GVuriviruManager.MouseMove(Vec2(95, 500));
    // The first record's A is under the mouse too, but its record went before the hover check, so
    // no hover event follows for it.
    EXPECT_EQ(Events(), (std::vector<std::string>{"1 first mouse_moved 0", "3 third mouse_moved 0",
                                                  "3 thirdA mouse_hover_in 0"}));
    EXPECT_EQ(GVuriviruManager.m_byId.Count(), 1u);
    EXPECT_TRUE(GVuriviruManager.FindPlaying(third));
}

TEST_F(VuriviruInputTest, HoverFollowsTheTreeUnderAStillCursor)
{
    struct SCase
    {
        const char* name;
        std::function<void(const CVuriviruObjectPtr& root, const CVuriviruObjectPtr& a)> change;
        std::vector<std::string> events;
    };
    const std::string moved = "5 menu mouse_moved 0";
    const SCase cases[] = {
        {"a hovered node taken from the tree",
         [](const CVuriviruObjectPtr& root, const CVuriviruObjectPtr& a) { root->DeleteChild(a); },
         {moved, "5 menuA mouse_hover_out 0"}},
        {"another node in its place",
         [](const CVuriviruObjectPtr& root, const CVuriviruObjectPtr& a)
         {
             root->DeleteChild(a);
             Place(root->CreateItem(String("menuC")), Vec2(100, 100), Vec2(20, 20));
         },
         {moved, "5 menuC mouse_hover_in 0", "5 menuA mouse_hover_out 0"}},
        {"a hovered node hidden",
         [](const CVuriviruObjectPtr&, const CVuriviruObjectPtr& a) { a->visible = false; },
         {moved, "5 menuA mouse_hover_out 0"}},
        {"nothing changed", [](const CVuriviruObjectPtr&, const CVuriviruObjectPtr&) {}, {moved}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int id = StartScreen("menu", 5);
        const CVuriviruObjectPtr root = GVuriviruManager.GetById(id);
        GVuriviruManager.MouseMove(Vec2(95, 500));
        EXPECT_EQ(Events(), (std::vector<std::string>{moved, "5 menuA mouse_hover_in 0"}));
        // The hover set still knows A from the first move. The mouse then stays at the same point,
        // so a hover change below can come only from the changed tree.
        c.change(root, root->FindItem(String("menuA"), false));
        GVuriviruManager.MouseMove(Vec2(95, 500));
        // The hover-out line carries A's id even after A left the tree, so the node has to stay
        // alive until its last event is delivered.
        EXPECT_EQ(Events(), c.events);
        GVuriviruManager.Stop(id, 0.0f);
    }
}

TEST_F(VuriviruInputTest, EachWalkTakesTheRecordsOfItsTime)
{
    const auto moves = [&]
    {
        // This point is over no node in the trees, so each record answers with its mouse_moved
        // line and nothing else; the order of the lines is the order of the walk.
        GVuriviruManager.MouseMove(Vec2(400, 100));
        std::vector<std::string> lines;
        for (const std::string& line : Events())
            if (line.find("mouse_moved") != std::string::npos)
                lines.push_back(line);
        return lines;
    };
    const int first = StartScreen("first", 1);
    EXPECT_EQ(moves(), std::vector<std::string>{"1 first mouse_moved 0"});
    const int second = StartScreen("second", 2);
    EXPECT_EQ(moves(), (std::vector<std::string>{"1 first mouse_moved 0", "2 second mouse_moved 0"}));
    // Started again, the first plays under its new id only, after the second.
    const int again = GVuriviruManager.Start(GVuriviruManager.GetById(first), 0.0f, 0.0f, false, false);
    EXPECT_GT(again, second);
    EXPECT_EQ(moves(), (std::vector<std::string>{"2 second mouse_moved 0", "1 first mouse_moved 0"}));
    GVuriviruManager.Stop(second, 0.0f);
    EXPECT_EQ(moves(), std::vector<std::string>{"1 first mouse_moved 0"});
    // Capture has to be set under the new id, as the old one no longer finds a record.
    GVuriviruManager.SetCaptureKeys(again, true);
    EXPECT_TRUE(GVuriviruManager.KeyEvent(13, true)) << "the keys walk the same records";
    EXPECT_EQ(Events(), std::vector<std::string>{"1 first key_down 13"});
    GVuriviruManager.Stop(again, 0.0f);
    EXPECT_EQ(moves(), std::vector<std::string>{});
    EXPECT_FALSE(GVuriviruManager.KeyEvent(13, true));
}
