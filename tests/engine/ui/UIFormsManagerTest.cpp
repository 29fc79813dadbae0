// The forms manager's books: registration, the shown and minimised windows
// and the window order after sequences of window reports, minimise numbers,
// the top window, the focus moves and the modal rules, the default skin,
// the skin event and shutdown.
#include "game/GlobalNames.h"
#include "tests/engine/ui/UIWindowTestSupport.h"

#include <algorithm>
#include <functional>
#include <map>

namespace
{
using UIFormsManager = UIWindowFixture;

// MakeWindow already leaves the window in m_windows, so the AddWindow call below is its second
// registration. The count of 1 relies on the fixture starting with no other window registered, and
// shows that the refused calls neither added nor removed an entry.
TEST_F(UIFormsManager, ANullOrSecondRegistrationIsRefused)
{
    Ptr<CTestWindow> a = MakeWindow("A");
    EXPECT_TRUE(GUIFormsManager.m_windows.Contains(Ptr<CUIWindow>(a))) << "the constructor registers";
    EXPECT_FALSE(GUIFormsManager.AddWindow(Ptr<CUIWindow>(a)));
    EXPECT_FALSE(GUIFormsManager.AddWindow(Ptr<CUIWindow>()));
    EXPECT_FALSE(GUIFormsManager.RemoveWindow(Ptr<CUIWindow>()));
    EXPECT_EQ(GUIFormsManager.m_windows.Count(), 1u);
    EXPECT_FALSE(GUIFormsManager.WindowVisibilityChanged(Ptr<CUIWindow>(), true)) << "an unknown window";
}

// Each step a letter pair: + show, - hide, m minimise, r restore, M modal,
// f focus, u unfocus, x destroy; then the window's name.
struct SSequence
{
    // Three characters a step, the separating space included: "+A +B fA" shows A, shows B, then
    // focuses A.
    const char* steps;
    bool modalRules;
    const char* shown;     // names, sorted
    const char* minimized; // names, sorted
    const char* order;     // lowest first
    // An empty string means that no window has the focus.
    const char* focus;
};

// Turns a row's letters into calls on real windows, then compares the manager's lists with the
// row. The steps act on the windows and not on the manager, so the lists can be right only if the
// windows report their changes.
class UIFormsManagerSequences : public UIFormsManager
{
protected:
    // The modal rules are set before any window exists, so the whole sequence runs under one
    // setting. A, B and C are made for each row; the rows below never name C, which stays hidden
    // and must turn up in none of the lists.
    void Run(const SSequence& c)
    {
        VUIEnableModal.ForceSet(c.modalRules ? 1 : 0);
        std::map<char, Ptr<CTestWindow>> windows;
        for (char name : std::string("ABC"))
            windows[name] = MakeWindow(std::string(1, name).c_str());
        const std::string steps = c.steps;
        // The stride of 3 skips the space, and the bound i + 1 lets the last step do without one:
        // "+A +B" has 5 characters and gives i = 0 and i = 3. An empty string runs no step.
        for (size_t i = 0; i + 1 < steps.size(); i += 3)
        {
            // Steps may name A, B or C alone. For another letter operator[] would insert an empty
            // Ptr, which is then dereferenced here.
            CUIWindow& w = *windows[steps[i + 1]];
            switch (steps[i])
            {
                case '+': w.SetVisible(true); break;
                case '-': w.SetVisible(false); break;
                case 'm': w.SetMinimized(true); break;
                case 'r': w.SetMinimized(false); break;
                case 'M': w.SetModal(true); break;
                case 'f': w.SetFocus(true, true); break;
                case 'u': w.SetFocus(false, true); break;
                case 'x': w.Destroy(); break;
            }
        }
        EXPECT_EQ(Names(GUIFormsManager.m_shownWindows), c.shown);
        std::string minimized;
        for (const auto& entry : GUIFormsManager.m_minimizedWindows)
            minimized += Caption(entry.first);
        // The map does not hold its windows by name, so the letters are sorted before they are
        // compared.
        std::sort(minimized.begin(), minimized.end());
        EXPECT_EQ(minimized, c.minimized);
        std::string order;
        for (const Ptr<CUIWindow>& window : GUIFormsManager.m_windowOrder)
            order += Caption(window);
        // Not sorted, unlike the two sets: the sequence itself is the result, with the top window
        // last.
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(Caption(GUIFormsManager.m_focusWindow), c.focus);
        for (const auto& entry : windows)
        {
            // The focus is kept twice, as the manager's m_focusWindow and as a flag in each
            // window. This loop checks that the two agree, so a window that lost the focus but
            // kept its flag fails here, C included.
            const bool focused = Caption(Ptr<CUIWindow>(entry.second)) == c.focus;
            EXPECT_EQ(entry.second->m_hasFocus, focused) << entry.first;
        }
    }
    // Sorts single letters, which works because each caption is one letter long. Without the sort
    // the result would follow the windows' addresses and change from run to run.
    static std::string Names(const CUIFormsManager::TWindowSet& set)
    {
        std::string names;
        for (const Ptr<CUIWindow>& window : set)
            names += Caption(window);
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(UIFormsManagerSequences, ReportsKeepTheSetsAndTheOrder)
{
    // Worked rows: in "+A +B fA" the shows give the order AB, and the focus then lifts A to the
    // top, so BA. In "mA +A" A is already minimised when it is shown, so it enters the minimised
    // windows and the order but not the shown ones. In "+A +B fA mA" minimising drops the focus,
    // and plain B does not inherit it.
    const SSequence cases[] = {
        {"+A +B", true, "AB", "", "AB", ""},
        {"+A +B -A", true, "B", "", "B", ""},
        {"+A fA -A", true, "", "", "", ""},
        {"+A +B mB", true, "A", "B", "A", ""},
        {"+A +B mB rB", true, "AB", "", "AB", ""},
        {"+A +B fA", true, "AB", "", "BA", "A"},
        {"+A +B fA fB", true, "AB", "", "AB", "B"},
        {"+A +B fA mA", true, "B", "A", "B", ""},
        {"+A +B fA xA", true, "B", "", "B", ""},
        {"mA +A", true, "", "A", "A", ""},
        // A hidden modal focus window takes the focus straight back and keeps
        // its place; without the rules it goes.
        {"+A +B MA -A", true, "B", "", "BA", "A"},
        {"+A +B MA -A", false, "B", "", "B", ""},
        // A modal window is shown and focused; a plain one cannot take the
        // focus from it while the rules hold.
        {"+B MA fB", true, "AB", "", "BA", "A"},
        {"+B MA fB", false, "AB", "", "AB", "B"},
        {"+A mA MA", true, "A", "", "A", "A"},
        {"+A +B MA uA", true, "AB", "", "BA", "A"},
        {"+A +B MA uA", false, "AB", "", "BA", ""},
    };
    for (const SSequence& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.steps << (c.modalRules ? " (modal rules)" : " (no modal rules)"));
        Run(c);
        // Each row makes new windows with the same names, so those of the row before must be gone
        // or their letters would appear twice in the lists.
        GUIFormsManager.Shutdown();
    }
}

TEST_F(UIFormsManager, MinimisedWindowsAreNumberedInTurnAndAgainWhenShownAgain)
{
    Ptr<CTestWindow> a = MakeWindow("A"), b = MakeWindow("B");
    a->SetVisible(true);
    b->SetVisible(true);
    // The counter's present value is read and not taken to be 0, so the test does not depend on
    // windows minimised earlier.
    const int n = GUIFormsManager.m_minimizeCounter;
    a->SetMinimized(true);
    b->SetMinimized(true);
    EXPECT_EQ(GUIFormsManager.m_minimizedWindows[Ptr<CUIWindow>(a)].m_order, n);
    EXPECT_EQ(GUIFormsManager.m_minimizedWindows[Ptr<CUIWindow>(b)].m_order, n + 1);
    a->SetVisible(false);
    EXPECT_EQ(GUIFormsManager.m_minimizedWindows.Find(Ptr<CUIWindow>(a)), nullptr) << "a hidden window has no bar";
    // Hiding removed the entry but left the window minimised, so showing it makes a new entry. It
    // gets the next number, n + 2, and not its old n: A now stands after B.
    a->SetVisible(true);
    EXPECT_EQ(GUIFormsManager.m_minimizedWindows[Ptr<CUIWindow>(a)].m_order, n + 2);
}

TEST_F(UIFormsManager, TopWindowIsTheModalOneUnderPlainOnesOnlyWithTheRules)
{
    Ptr<CTestWindow> a = MakeWindow("A"), b = MakeWindow("B");
    EXPECT_FALSE(GUIFormsManager.TopWindow()) << "no window in the order";
    a->SetModal(true);
    b->SetVisible(true);
    // The case needs the two candidates to differ: A is modal but lies below plain B. If A were on
    // top, both settings would give the same answer.
    ASSERT_EQ(Caption(GUIFormsManager.m_windowOrder.Back()), "B");
    VUIEnableModal.ForceSet(1);
    EXPECT_EQ(Caption(GUIFormsManager.TopWindow()), "A");
    EXPECT_FALSE(GUIFormsManager.IsModal()) << "the top of the order is not modal";
    // Nothing is reported between the two TopWindow calls, so the changed answer comes from the
    // setting being read at the time of the call.
    VUIEnableModal.ForceSet(0);
    EXPECT_EQ(Caption(GUIFormsManager.TopWindow()), "B");
}

TEST_F(UIFormsManager, FocusNextChildWrapsAndComesBackToAnOnlyWindow)
{
    Ptr<CTestWindow> only = MakeWindow("only");
    only->SetVisible(true);
    only->SetFocus(true, true);
    // With one shown window the next one is the window itself. It must end with both the manager's
    // pointer and its own flag set, not lose the flag on the way.
    GUIFormsManager.FocusNextChild(Ptr<CUIWindow>(only), true, CUIItem::Order);
    EXPECT_EQ(Caption(GUIFormsManager.m_focusWindow), "only");
    EXPECT_TRUE(only->m_hasFocus);

    Ptr<CTestWindow> other = MakeWindow("other");
    other->SetVisible(true);
    // The shown windows go by address.
    const bool onlyFirst = std::less<const CUIWindow*>()(only.Get(), other.Get());
    // Either window may have the lower address, so the expected turn is worked out here and not
    // taken from the order of creation.
    const Ptr<CUIWindow> first = onlyFirst ? Ptr<CUIWindow>(only) : Ptr<CUIWindow>(other);
    const Ptr<CUIWindow> second = onlyFirst ? Ptr<CUIWindow>(other) : Ptr<CUIWindow>(only);
    first->SetFocus(true, true);
    GUIFormsManager.FocusNextChild(first, true, CUIItem::Order);
    EXPECT_EQ(GUIFormsManager.m_focusWindow, second);
    EXPECT_EQ(GUIFormsManager.m_windowOrder.Back(), second) << "the next window is on top";
    // The second window has the highest address of the shown ones, so this step has to wrap.
    GUIFormsManager.FocusNextChild(second, true, CUIItem::Order);
    EXPECT_EQ(GUIFormsManager.m_focusWindow, first) << "past the last shown window the first takes it";
    EXPECT_FALSE(second->m_hasFocus);
}

TEST_F(UIFormsManager, SetFocusFalseKeepsAModalFocusWindowWhileTheRulesHold)
{
    for (const bool rules : {true, false})
    {
        SCOPED_TRACE(rules ? "modal rules" : "no modal rules");
        VUIEnableModal.ForceSet(rules ? 1 : 0);
        Ptr<CTestWindow> a = MakeWindow("A");
        a->SetModal(true);
        ASSERT_EQ(Caption(GUIFormsManager.m_focusWindow), "A");
        // The call answers true in both passes, even when the modal window keeps the focus, so the
        // result does not tell whether the focus was cleared.
        EXPECT_TRUE(GUIFormsManager.SetFocus(false));
        EXPECT_EQ(Caption(GUIFormsManager.m_focusWindow), rules ? "A" : "");
        EXPECT_EQ(a->m_hasFocus, rules);
        // With the rules off this gives the focus back to A after it was cleared. With the rules
        // on A still has it and nothing changes.
        EXPECT_TRUE(GUIFormsManager.SetFocus(true));
        EXPECT_EQ(Caption(GUIFormsManager.m_focusWindow), "A") << "the first shown window takes it";
        GUIFormsManager.Shutdown();
    }
}

TEST_F(UIFormsManager, ALostFocusGoesToTheHighestLiveModalWindowOnlyWithTheRules)
{
    for (const bool rules : {true, false})
    {
        SCOPED_TRACE(rules ? "modal rules" : "no modal rules");
        // The rules are off during the set-up, because with them on a plain window could not take
        // the focus from a modal one. They get the value under test just before the focus is lost.
        VUIEnableModal.ForceSet(0);
        Ptr<CTestWindow> low = MakeWindow("low"), high = MakeWindow("high"), plain = MakeWindow("plain");
        low->SetModal(true);
        high->SetModal(true);
        plain->SetVisible(true);
        plain->SetFocus(true, true);
        ASSERT_EQ(Caption(GUIFormsManager.m_focusWindow), "plain");
        VUIEnableModal.ForceSet(rules ? 1 : 0);
        // The order is now low, high, plain. With the rules on the focus passes to high, the upper
        // of the two modal windows; with them off no window gets it.
        plain->SetFocus(false, true);
        EXPECT_EQ(Caption(GUIFormsManager.m_focusWindow), rules ? "high" : "");
        EXPECT_EQ(high->m_hasFocus, rules);
        GUIFormsManager.Shutdown();
    }
}

TEST_F(UIFormsManager, WindowAtPositionAnswersTheLowestOfOverlappingWindows)
{
    Ptr<CTestWindow> a = MakeWindow("A"), b = MakeWindow("B");
    a->SetVisible(true);
    b->SetVisible(true);
    a->m_position = Vec2(0.0f, 0.0f);
    b->m_position = Vec2(50.0f, 50.0f);
    // A covers 0 to 100 and B 50 to 150 on both axes. So (60, 60) lies in both, (150, 150) is the
    // far corner of B, and (151, 10) is outside both.
    a->m_size = b->m_size = Vec2(100.0f, 100.0f);
    EXPECT_FALSE(GUIFormsManager.WindowAtPosition(Vec2(60.0f, 60.0f))) << "nothing while inactive";
    GUIFormsManager.SetActive(true);
    EXPECT_EQ(Caption(GUIFormsManager.WindowAtPosition(Vec2(60.0f, 60.0f))), "A");
    EXPECT_EQ(Caption(GUIFormsManager.WindowAtPosition(Vec2(150.0f, 150.0f))), "B") << "edges count";
    EXPECT_FALSE(GUIFormsManager.WindowAtPosition(Vec2(151.0f, 10.0f)));
    // The manager is a global object, so it is made inactive again for the tests that follow.
    GUIFormsManager.SetActive(false);
}

TEST_F(UIFormsManager, DefaultSkinSelectionIsTheCursorColourAtHalfAlpha)
{
    // Only the alpha byte changes, and a half is rounded up: 0xFF is 255, half is 127.5, which
    // gives 0x80; 0x01 gives 0.5 and stays 0x01; 0x00 stays 0.
    const struct
    {
        const char* cursor;
        unsigned selection;
    } cases[] = {
        {"0xFF00FFFF", 0x8000FFFFu},
        {"0x0000FFFF", 0x0000FFFFu},
        {"0x0100FFFF", 0x0100FFFFu},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.cursor);
        VUIColorCursor.ForceSet(c.cursor);
        // Init has to run after the variable is set, as it is what carries the cursor colour into
        // the default skin.
        GUIFormsManager.Init();
        EXPECT_EQ(DefaultSkin().GetColor(GUIWindowColorSelection), c.selection);
    }
    VUIColorCursor.ForceSet("0xFF00FFFF");
    GUIFormsManager.Init();
    CUIWindowSkin& skin = DefaultSkin();
    EXPECT_EQ(skin.GetColor(GUIWindowColorWindowTop), 0xFF570000u);
    EXPECT_EQ(skin.GetColor(GUIWindowColorWindowInside), 0xFF300000u);
    EXPECT_EQ(skin.GetColor(GUIWindowColorComboBackground), 0xFF300000u);
    EXPECT_EQ(skin.GetColor(GUIWindowColorFocus), 0xFF700000u);
    EXPECT_EQ(skin.m_spacing, FontHeight * 0.5f);
    EXPECT_EQ(skin.m_contentGapScale, 1.0f);
    EXPECT_EQ(skin.m_padding, 4.0f);
    EXPECT_EQ(skin.m_font, String("generic"));
}

// Read-only text of every kind is drawn in the read-only colour, so a
// read-only combo box or list box shows its text.
TEST_F(UIFormsManager, DefaultSkinDrawsEveryReadOnlyTextInTheReadOnlyColour)
{
    VUIColorPrimaryRO.ForceSet("0xFF123456");
    GUIFormsManager.Init();
    CUIWindowSkin& skin = DefaultSkin();
    for (const String* name :
         {&GUIWindowColorPrimaryRO, &GUIWindowColorPrimaryROComboBox, &GUIWindowColorPrimaryROListBox})
    {
        SCOPED_TRACE(name->c_str());
        EXPECT_EQ(skin.GetColor(*name), 0xFF123456u);
    }
    // The variable and the default skin outlive the test, so the default is put back and the skin
    // filled again from it.
    VUIColorPrimaryRO.ForceSet(VUIColorPrimaryRO.GetDefault());
    GUIFormsManager.Init();
}

TEST_F(UIFormsManager, SkinChangedLaysOutOnlyTheWindowsOfThatSkin)
{
    Ptr<CTestWindow> a = MakeWindow("A");
    Ptr<CUIWindowSkin> unused(new CUIWindowSkin);
    // m_version rises by one with each layout, so comparing it with this start value counts the
    // layouts.
    const int32_t version = a->m_version;
    EXPECT_FALSE(GUIFormsManager.ProcessEvent(GEventSkinChanged, unused.Get(), 0, 0.0f));
    EXPECT_EQ(a->m_version, version) << "a skin no window uses changes nothing";
    // The skin event answers false even when it laid windows out, while the resize below answers
    // true. The resize comes with no skin and still lays out A.
    EXPECT_FALSE(GUIFormsManager.ProcessEvent(GEventSkinChanged, GUIFormsManager.m_defaultSkin.Get(), 0, 0.0f));
    EXPECT_EQ(a->m_version, version + 1);
    EXPECT_TRUE(GUIFormsManager.ProcessEvent(GEventViewportResized, nullptr, 0, 0.0f));
    EXPECT_EQ(a->m_version, version + 2);
    EXPECT_TRUE(GUIFormsManager.ProcessEvent(GEventAddClipboardObserver, nullptr, 0, 0.0f));
    EXPECT_FALSE(GUIFormsManager.ProcessEvent(String("other"), nullptr, 0, 0.0f));
}

TEST_F(UIFormsManager, ShutdownDestroysEachLiveWindowOnceAndEmptiesTheLists)
{
    // Taken before the windows are made, so items alive for other reasons do not disturb the
    // comparison at the end.
    const int before = GAliveTestItems;
    // These references keep the windows alive through Shutdown, so their counters can still be
    // read after the manager has let go of them.
    std::vector<Ptr<CTestWindow>> windows;
    for (const char* name : {"A", "B", "C", "D"})
        windows.push_back(MakeWindow(name));
    windows[0]->SetVisible(true);
    windows[1]->SetModal(true);
    windows[2]->SetVisible(true);
    windows[2]->SetMinimized(true);
    // D is destroyed before the shutdown, so its count of 1 below shows that Shutdown does not
    // destroy it a second time.
    windows[3]->Destroy();
    GUIFormsManager.Shutdown();
    for (const Ptr<CTestWindow>& window : windows)
    {
        SCOPED_TRACE(Caption(Ptr<CUIWindow>(window)));
        EXPECT_EQ(window->m_destroyCalls, 1);
        EXPECT_TRUE(window->m_destroyed);
    }
    EXPECT_TRUE(GUIFormsManager.m_windows.Empty());
    EXPECT_TRUE(GUIFormsManager.m_shownWindows.Empty());
    EXPECT_TRUE(GUIFormsManager.m_minimizedWindows.Empty());
    EXPECT_TRUE(GUIFormsManager.m_windowOrder.Empty());
    EXPECT_FALSE(GUIFormsManager.m_focusWindow);
    // Drops the test's own references. The alive count can return to its start value only if the
    // manager kept none.
    windows.clear();
    EXPECT_EQ(GAliveTestItems, before) << "nothing holds the windows afterwards";
}
} // namespace
