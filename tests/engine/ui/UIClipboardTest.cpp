// The UI clipboard: registration through the event bus (once, with the
// current data), observers gone before it dispatches, the order of
// notification, setting the current data again, and shutdown.
#include "core/messaging/EventManager.h"
#include "engine/ui/UIClipboard.h"
#include "tests/engine/ui/UIWindowTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Only Destroy leaves a trace; the destructor records nothing. A "destroy" line therefore proves
// that Destroy was called, not that the last pointer went away.
class CTestData final : public CUIClipboardData
{
public:
    CTestData(std::string name, std::vector<std::string>& record)
        : m_name(std::move(name))
        , m_record(record)
    {
    }
    String GetDataType() override { return String("Test"); }
    void Destroy() override { m_record.push_back("destroy " + m_name); }
    std::string m_name;
    // A reference into the fixture, so the list has to outlive the data.
    std::vector<std::string>& m_record;
};

class CTestObserver final : public CUIClipboardObserver
{
public:
    CTestObserver(std::string name, std::vector<std::string>& record)
        : m_name(std::move(name))
        , m_record(record)
    {
    }
    void OnClipboardDataChanged(Ptr<CUIClipboardData> data) override
    {
        // The cast is unchecked. It holds because these tests hand the clipboard nothing but
        // CTestData or null.
        m_record.push_back(m_name + " hears " + (data ? static_cast<CTestData*>(data.Get())->m_name : "null"));
    }
    std::string m_name;
    std::vector<std::string>& m_record;
};

class UIClipboard : public UIWindowFixture
{
protected:
    void TearDown() override
    {
        // The manager is global and would carry the last data into the next test, where its
        // Destroy would write to the record of a fixture already gone. It is dropped here while
        // m_record still lives.
        GUIFormsManager.SetClipboardData(Ptr<CUIClipboardData>());
        UIWindowFixture::TearDown();
    }
    Ptr<CUIClipboardData> Data(const char* name) { return Ptr<CUIClipboardData>(new CTestData(name, m_record)); }
    std::vector<std::string> m_record;
};

TEST_F(UIClipboard, AnObserverGoneBeforeTheBusDispatchesIsNeverTold)
{
    {
        // Construction alone asks for the registration. The scope ends before the first Tick, so
        // the request is still waiting when its observer dies.
        CTestObserver gone("gone", m_record);
    }
    GEventManager.Tick();
    GUIFormsManager.SetClipboardData(Data("a"));
    EXPECT_TRUE(m_record.empty());
    EXPECT_TRUE(GUIFormsManager.m_clipboardObservers.Empty());
}

TEST_F(UIClipboard, RegistrationCountsOnceAndHearsTheCurrentDataOrNull)
{
    CTestObserver first("first", m_record);
    GUIFormsManager.AddClipboardObserver(&first); // a second request
    GEventManager.Tick();
    EXPECT_EQ(m_record, std::vector<std::string>{"first hears null"});
    EXPECT_EQ(GUIFormsManager.m_clipboardObservers.Count(), 1u);
    GUIFormsManager.SetClipboardData(Data("a"));
    // Created after "a" was set, so it can learn of it only through its own registration. That
    // must not tell the first observer again: three lines, not four.
    CTestObserver late("late", m_record);
    GEventManager.Tick();
    EXPECT_EQ(m_record, (std::vector<std::string>{"first hears null", "first hears a", "late hears a"}));
}

TEST_F(UIClipboard, SettingTheCurrentDataAgainNotifiesNobodyAndDestroysNothing)
{
    CTestObserver observer("o", m_record);
    GEventManager.Tick();
    // Kept in a variable because the second call has to pass the very same object.
    const Ptr<CUIClipboardData> a = Data("a");
    GUIFormsManager.SetClipboardData(a);
    m_record.clear();
    GUIFormsManager.SetClipboardData(a);
    EXPECT_TRUE(m_record.empty());
    GUIFormsManager.SetClipboardData(Data("b"));
    // The order matters: the old data is destroyed before the observers hear of the new.
    EXPECT_EQ(m_record, (std::vector<std::string>{"destroy a", "o hears b"}));
}

TEST_F(UIClipboard, ObserversHearInTheirOrderWhichSurvivesARemoval)
{
    auto a = std::make_unique<CTestObserver>("a", m_record);
    auto b = std::make_unique<CTestObserver>("b", m_record);
    auto c = std::make_unique<CTestObserver>("c", m_record);
    GEventManager.Tick();
    // No Tick runs between this and the next data, so the destroyed observer has to leave the list
    // at once.
    b.reset();
    m_record.clear();
    GUIFormsManager.SetClipboardData(Data("x"));
    EXPECT_EQ(m_record, (std::vector<std::string>{"a hears x", "c hears x"}));
}

TEST_F(UIClipboard, ShutdownDestroysTheDataAndKeepsTheObservers)
{
    CTestObserver observer("o", m_record);
    GEventManager.Tick();
    GUIFormsManager.SetClipboardData(Data("a"));
    m_record.clear();
    GUIFormsManager.Shutdown();
    // One line only: the observer is not told that the data has gone.
    EXPECT_EQ(m_record, std::vector<std::string>{"destroy a"});
    EXPECT_FALSE(GUIFormsManager.m_clipboardData);
    EXPECT_EQ(GUIFormsManager.m_clipboardObservers.Count(), 1u);
}
} // namespace
