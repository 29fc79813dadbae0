/*
 * Lets tests drive the real menu manager against a scripted stack that they can steer and read
 * back. SetUp runs the script first, since the script values stored in the global objects name
 * what it creates, then resets the manager and binds it by hand. From there the manager's calls
 * land in the script, which changes its stack, answers from its switches and writes to the log
 * that TakeLog reads and empties. Because the manager and the save, file and localisation systems
 * are global, TearDown undoes the changes in an order that lets go of windows and script objects
 * before the base class ends.
 */
#pragma once
// The menu manager over a script stack object "q_menuManager" that keeps its
// stack in ::stack, answers from switches (::hidden, ::playing, ::accept) and
// records every call in ::log ("Push main 0;Pop;..."); the world object's
// GetArea answers ::area. The manager is initialised (the stack bound, no
// skin) unless a test starts it anew; an active profile keeps the main
// menu's first-profile step away from the save folder. Windows left open
// are destroyed before and after the test; everything is put back after it.

#include "core/localisation/LocStringTable.h"
#include "core/localisation/LocStringParser.h"
#include "core/files/FileSystem.h"
#include "core/messaging/EventManager.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/save/SaveSystem.h"
#include "engine/ui/UIDialog.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/vuriviru/VuriviruAtlas.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "game/GlobalVars.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/core/localisation/LocFileBytes.h"
#include "tests/squirrel/bind/ManagersFixture.h"

#include <string>
#include <utility>
#include <vector>

// The textures of the menu skin's 22 styles.
inline const char* const MenuStyleTextures[] = {"ui_button_menu_left",
                                                "ui_button_menu_center",
                                                "ui_button_menu_right",
                                                "ui_button_1_left",
                                                "ui_button_1_center",
                                                "ui_button_1_right",
                                                "ui_button_2_left",
                                                "ui_button_2_center",
                                                "ui_button_2_right",
                                                "ui_label_left",
                                                "ui_label_center",
                                                "ui_label_right",
                                                "ui_edit_left",
                                                "ui_edit_center",
                                                "ui_edit_right",
                                                "ui_checkbox",
                                                "ui_checkbox_mark",
                                                "ui_slider_bg",
                                                "ui_slider_mark",
                                                "ui_combo_left",
                                                "ui_combo_center",
                                                "ui_combo_right",
                                                "ui_combo_arrow_bg",
                                                "ui_combo_arrow",
                                                "ui_combo_box_bg_top_left",
                                                "ui_combo_box_bg_top",
                                                "ui_combo_box_bg_top_right",
                                                "ui_combo_box_bg_middle_left",
                                                "ui_combo_box_bg_middle",
                                                "ui_combo_box_bg_middle_right",
                                                "ui_combo_box_bg_bottom_left",
                                                "ui_combo_box_bg_bottom",
                                                "ui_combo_box_bg_bottom_right",
                                                "ui_box_bg_top_left",
                                                "ui_box_bg_top",
                                                "ui_box_bg_top_right",
                                                "ui_box_bg_middle_left",
                                                "ui_box_bg_middle",
                                                "ui_box_bg_middle_right",
                                                "ui_box_bg_bottom_left",
                                                "ui_box_bg_bottom",
                                                "ui_box_bg_bottom_right",
                                                "ui_scroll_h_bg",
                                                "ui_scroll_v_bg",
                                                "ui_scroll_v_button_top",
                                                "ui_scroll_v_button_middle",
                                                "ui_scroll_v_button_bottom",
                                                "ui_scroll_h_button_left",
                                                "ui_scroll_h_button_center",
                                                "ui_scroll_h_button_right",
                                                "ui_frame_image_top_left",
                                                "ui_frame_image_top",
                                                "ui_frame_image_top_right",
                                                "ui_frame_image_middle_left",
                                                "ui_frame_image_middle_right",
                                                "ui_frame_image_bottom_left",
                                                "ui_frame_image_bottom",
                                                "ui_frame_image_bottom_right",
                                                "ui_hint_left",
                                                "ui_hint_center",
                                                "ui_hint_right"};

// The <- operator creates a root slot or overwrites it, so running the script again starts with an
// empty log and stack. Calls that only ask, such as Top or IsPlaying, and the two frame calls
// leave no entry in the log. Push adds the id before it answers ::accept, so a refused push is on
// the stack as well. SetPlaying only logs; a test changes ::playing itself. Pop on an empty stack
// raises a script error, whereas Top and Bottom answer "". ::area starts as the same table as
// ::loadedArea, so the two compare equal until a test replaces one.
inline const char* const MenuStackScript = R"(
    ::log <- [];
    function JoinLog() { local s = ""; foreach (i, e in ::log) s += (i ? ";" : "") + e; return s; }
    ::stack <- [];
    ::hidden <- true;
    ::playing <- false;
    ::accept <- true;
    ::loadedArea <- { name = "level" };
    ::area <- ::loadedArea;
    ::world <- { function GetArea() { return ::area; } };
    ::q_menuManager <- {
        function Init() { ::log.push("Init"); }
        function Push(id, param) { ::log.push("Push " + id + " " + param); ::stack.push(id); return ::accept; }
        function Pop() { ::log.push("Pop"); ::stack.pop(); }
        function Top() { return ::stack.len() ? ::stack.top() : ""; }
        function Bottom() { return ::stack.len() ? ::stack[0] : ""; }
        function Size() { return ::stack.len(); }
        function Clear(a, b) { ::log.push("Clear"); ::stack.clear(); }
        function IsPlaying() { return ::playing; }
        function SetPlaying(playing) { ::log.push("SetPlaying " + playing); }
        function IsAnimHidden() { return ::hidden; }
        function ClearQueuedEvents() { ::log.push("ClearQueuedEvents"); }
        function StartHideAnim(all) { ::log.push("StartHideAnim " + all); }
        function StartShowAnim(id, flag) { ::log.push("StartShowAnim " + id + " " + flag); }
        function Tick() {}
        function UpdateQueuedEvents() {}
    };
)";

// Tests that derive from this and need a different start call ResetManager themselves and set up
// the manager again.
class GameMenuManagerTest : public ScriptManagersTest
{
protected:
    void SetUp() override
    {
        // The base comes first because Run and ScriptValue need its script machine.
        ScriptManagersTest::SetUp();
        ASSERT_TRUE(Run(MenuStackScript));
        // The expression is evaluated now, so the table must already exist; replacing ::world in
        // the script later would not change what is stored here.
        GSquirrel.m_world = ScriptValue("::world");
        // Kept before it is overwritten, for TearDown to put back.
        m_profile = GSaveSystem.m_activeProfile;
        GSaveSystem.m_activeProfile = String("tester");
        RegisterStyleAtlas();
        // Has to precede the three assignments below, because it clears exactly those fields.
        ResetManager();
        // The object and both flags are set directly instead of by starting the manager, so the
        // script's Init is not called here.
        GGameMenuManager.m_scriptMenuManager = ScriptValue("::q_menuManager");
        GGameMenuManager.m_stackBound = true;
        GGameMenuManager.m_initialized = true;
    }
    void TearDown() override
    {
        // Windows and script handles are dropped first, while the script machine and the other
        // systems are still up.
        ResetManager();
        GSaveSystem.m_activeProfile = m_profile;
        // Replaces the handle on the script's world with an empty one before the base class ends,
        // so that no global object keeps hold of a table of this test.
        GSquirrel.m_world = CScriptObject();
        GEventManager.Clear();
        // The path is filled by SetTexts alone, so a test without texts of its own leaves the
        // localisation table and the virtual files untouched.
        if (!m_locPath.IsEmpty())
        {
            GLocStringTable.Clear();
            GFileSystem.RemoveVirtualFile(m_locPath);
        }
        ScriptManagersTest::TearDown();
        GVuriviruManager.Shutdown();
    }
    static void ResetManager()
    {
        // A window a test left open (a question the factory showed) would
        // count among the next test's windows, and its dialog, closed
        // later, would take the count of open dialogs below zero.
        CloseAllWindows();
        // The windows are closed before any field is reset, as closing may still reach into the
        // manager.
        CGameMenuManager& m = GGameMenuManager;
        // A load a test asked for (a restart question's answer) ends here.
        m.ForceStopLoading();
        // These fields are cleared only after the load has been stopped, so whatever stopping
        // leaves in them is wiped as well. A field added to the manager that carries state from
        // one call to the next needs a line here, or it leaks into the next test.
        m.m_scriptMenuManager = CScriptObject();
        m.m_stackBound = false;
        m.m_initialized = false;
        m.m_pendingPushes.Clear();
        m.m_resizePending = false;
        m.m_pendingMenu = String();
        m.m_pendingMenuParam = 0;
        m.m_startingMenu = String();
        m.m_startingMenuParam = 0;
        m.m_currentWindow = Ptr<CUIWindow>();
        m.m_currentMenu = String();
        m.m_focusReturnMenu = String();
        m.m_drawMenuLevel = 0;
        m.m_skin = Ptr<CUIWindowSkin>();
        // Set last, because closing the dialogs above can itself have changed the count.
        CUIDialogs::m_dialogsActive = 0;
    }

    // Destroys every window open now, at once.
    static void CloseAllWindows()
    {
        // The manager lets go of its current window first, so it is not left pointing at a
        // destroyed one.
        GGameMenuManager.m_currentWindow = Ptr<CUIWindow>();
        // The loop works on a copy, because destroying a window can change the manager's list
        // while it is being walked. The copied pointers also keep each window in memory until the
        // function returns.
        std::vector<Ptr<CUIWindow>> windows;
        for (const Ptr<CUIWindow>& window : GUIFormsManager.m_windows)
            windows.push_back(window);
        for (Ptr<CUIWindow>& window : windows)
        {
            // Without this a window with a closing animation could wait for frames that no test
            // runs.
            window->m_animateClose = false;
            window->Destroy();
        }
        // Carries out the destructions that were only put off, such as those asked for with
        // DestroyLater.
        CUIItem::PerformDestroy();
    }

    // The script's calls since the last look, joined with ";"; then empties them.
    static std::string TakeLog()
    {
        // The text is copied into a std::string before the script's array is emptied.
        const std::string log = ScriptValue("JoinLog()").GetText().c_str();
        // EXPECT rather than ASSERT, since an ASSERT can only be used in a function that returns
        // void.
        EXPECT_TRUE(Run("::log.clear();"));
        return log;
    }

    // The localisation table holds these texts, and only these.
    void SetTexts(const std::vector<std::pair<const char*, const wchar_t*>>& texts)
    {
        const std::string bytes = LocFileBytes(texts);
        // The name without its extension must be the one given to ReadFile below. The path is
        // stored before the first check, so TearDown removes the file even if a later step fails.
        m_locPath = StringUniFilesDirectory + "menukeys.uni";
        ASSERT_TRUE(GFileSystem.SetVirtualFile(m_locPath, bytes.data(), static_cast<uint32_t>(bytes.size())));
        // Reading adds to the table, so it is emptied first; otherwise a text from earlier could
        // answer for a key that the test left out.
        GLocStringTable.Clear();
        ASSERT_TRUE(GLocStringTable.ReadFile(String("menukeys")));
    }

    // An atlas, named by ui_textures_atlas, with every texture of the
    // skin's styles.
    static void RegisterStyleAtlas()
    {
        // Only the entries' names and sizes are filled in, which is enough for the styles to find
        // their textures by name.
        VuriviruAtlasPtr atlas(new CVuriviruAtlas);
        atlas->m_name = String("menu_test_atlas");
        for (const char* name : MenuStyleTextures)
        {
            // The index operator creates the entry the first time a name is used.
            CVuriviruAtlas::CAtlasEntry& entry = atlas->m_entries[String(name)];
            // All entries share one size: 8 pixels over half of the texture's width, as in a
            // texture 16 pixels wide. Positions keep their defaults, so the entries overlap, which
            // does not matter where only sizes are read.
            entry.m_uvSize = Vec2(0.5f, 0.5f);
            entry.m_pixelSize = Vec2(8.0f, 8.0f);
        }
        GVuriviruManager.RegisterAtlas(atlas);
        // Must equal m_name above, since the atlas is looked up by this name. A texture missing
        // from the list would leave its style without an entry.
        VUITexturesAtlas.ForceSet("menu_test_atlas");
    }

    // The profile that was active before the test.
    String m_profile;
    // The virtual file made by SetTexts; empty while there is none.
    String m_locPath;
};
