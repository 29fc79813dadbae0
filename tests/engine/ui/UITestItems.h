#pragma once
// What the UI tests share: an item that counts the calls made on it and can
// refuse the focus, a container that records the focus moves asked of it,
// an observer that writes every notification into one ordered record, and
// the fixture that gives the forms manager its default skin on fonts of a
// known size (restoring the console variables, the fonts and the renderer's
// output size afterwards).

#include "core/base/DynArray.h"
#include "core/base/UniString.h"
#include "engine/console/CVar.h"
#include "engine/render/Render.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/UIItem.h"
#include "engine/ui/UIItemObserver.h"
#include "engine/ui/UIMenus.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIVars.h"
#include "engine/ui/UIWindow.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/TestFont.h"

#include <string>
#include <vector>

// The texts as a list of UniString, in order.
inline TDynArray<UniString> UniStrings(const std::vector<const wchar_t*>& texts)
{
    TDynArray<UniString> out;
    for (const wchar_t* text : texts)
        out.PushBack(UniString(text));
    return out;
}

// Game menus as the test sets them: the stack's size and the two
// navigation flags; a window's first navigation key sets the keyboard one.
class CTestMenus : public IUIMenus
{
public:
    int Size() const override { return m_size; }
    bool KeyNavigation() const override { return m_key; }
    bool PadNavigation() const override { return m_pad; }
    void SetKeyNavigation() override { m_key = true; }
    Ptr<CUIWindowSkin> Skin() const override { return Ptr<CUIWindowSkin>(); }
    UniString MessageCheckKeyCodes(UniString text) const override { return text; }

    int m_size = 0;
    bool m_key = false;
    bool m_pad = false;
};

// Items of these classes alive now: a tree that is freed brings it back.
inline int GAliveTestItems = 0;
struct SAliveCount
{
    SAliveCount() { ++GAliveTestItems; }
    ~SAliveCount() { --GAliveTestItems; }
    SAliveCount(const SAliveCount&) = delete;
    SAliveCount& operator=(const SAliveCount&) = delete;
};

class CCountingItem : public CUIItem
{
public:
    explicit CCountingItem(bool single = true)
        : m_single(single)
    {
    }
    bool IsSingleControl() override { return m_single; }
    bool AllowFocus() override { return m_allowFocus; }
    void Destroy() override
    {
        ++m_destroyCalls;
        if (m_requeueOnDestroy)
            DestroyLater();
        CUIItem::Destroy();
    }
    void OnObserverSet(CUIItemObserver*) override { ++m_observerSetCalls; }
    void EnsureChildVisible(const Vec2& position, const Vec2& size, bool horizontal, bool vertical) override
    {
        m_ensureAsked.push_back({position, size});
        CUIItem::EnsureChildVisible(position, size, horizontal, vertical);
    }

    bool m_single;
    bool m_allowFocus = true;
    bool m_requeueOnDestroy = false;
    int m_destroyCalls = 0;
    int m_observerSetCalls = 0;
    struct SRect
    {
        Vec2 m_position, m_size;
    };
    std::vector<SRect> m_ensureAsked;
    SAliveCount m_alive;
};

// Records what the container's own rules ask of it.
class CRecordingContainer : public CUIContainer
{
public:
    bool FocusNextChild(Ptr<CUIItem> from, bool forward, ENextFocusType type) override
    {
        m_focusMoves.push_back({from.Get(), forward, type});
        return true;
    }
    void EnsureChildVisible(const Vec2& position, const Vec2& size, bool horizontal, bool vertical) override
    {
        m_ensureAsked.push_back({position, size});
        CUIContainer::EnsureChildVisible(position, size, horizontal, vertical);
    }
    struct SMove
    {
        CUIItem* m_from;
        bool m_forward;
        ENextFocusType m_type;
    };
    std::vector<SMove> m_focusMoves;
    std::vector<CCountingItem::SRect> m_ensureAsked;
    SAliveCount m_alive;
};

class CCountedWindow : public CUIWindow
{
public:
    using CUIWindow::CUIWindow;
    SAliveCount m_alive;
};

// Every notification as "<name> got|lost <item>".
class CRecordingObserver : public CUIItemObserver
{
public:
    CRecordingObserver(std::string name, std::vector<std::string>& record)
        : m_name(std::move(name))
        , m_record(record)
    {
    }
    void OnItemGotFocus(Ptr<CUIItem> item) override { m_record.push_back(m_name + " got " + item->m_id.c_str()); }
    void OnItemLostFocus(Ptr<CUIItem> item) override { m_record.push_back(m_name + " lost " + item->m_id.c_str()); }

    std::string m_name;
    std::vector<std::string>& m_record;
};

// Counts the value changes a control reports.
class CValueCounter : public CUIItemObserver
{
public:
    void OnControlValueChanged(Ptr<CUIControl>) override { ++m_changes; }
    int m_changes = 0;
};

// The default skin on fonts 20 pixels high (widest glyph 10), a back buffer
// 1280 x 720, and an empty destruction queue before and after.
template <class TBase = ::testing::Test>
class TUIFixture : public TGlobalStateTest<TBase>
{
protected:
    static constexpr float FontHeight = 20.0f;
    static constexpr uint32_t OutputHeight = 720;

    void SetUp() override
    {
        TGlobalStateTest<TBase>::SetUp();
        m_savedOutput[0] = GRender.m_outputWidth;
        m_savedOutput[1] = GRender.m_outputHeight;
        GRender.m_outputWidth = 1280;
        GRender.m_outputHeight = OutputHeight;
        GUIFormsManager.Init();
    }
    void TearDown() override
    {
        CUIItem::PerformDestroy();
        GUIFormsManager.Shutdown();
        GRender.m_outputWidth = m_savedOutput[0];
        GRender.m_outputHeight = m_savedOutput[1];
        TGlobalStateTest<TBase>::TearDown();
    }

    CUIWindowSkin& DefaultSkin() { return *GUIFormsManager.m_defaultSkin; }

private:
    CTestFont m_font{"generic", static_cast<uint16_t>(FontHeight), 10};
    uint32_t m_savedOutput[2] = {};
};
