#pragma once
// What the window and forms manager tests share: the UI fixture with a safe
// region of its own (restored afterwards) and the default skin's caption
// font set, windows named by their caption with an order container as
// content, and window animations that the test registers as playing.

#include "engine/render/Render.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIWindow.h"
#include "engine/ui/UIWindowAnimations.h"
#include "tests/engine/ui/UITestItems.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// A window that counts its Destroy calls.
class CTestWindow : public CUIWindow
{
public:
    using CUIWindow::CUIWindow;
    void Destroy() override
    {
        ++m_destroyCalls;
        CUIWindow::Destroy();
    }
    int m_destroyCalls = 0;
    SAliveCount m_alive;
};

// Safe region 100, 50, 800 x 600 on a 1280 x 720 output.
template <class TBase = ::testing::Test>
class TUIWindowFixture : public TUIFixture<TBase>
{
protected:
    static constexpr float SafeX = 100.0f, SafeY = 50.0f, SafeW = 800.0f, SafeH = 600.0f;

    void SetUp() override
    {
        TUIFixture<TBase>::SetUp();
        m_savedSafe[0] = GRender.m_safeX;
        m_savedSafe[1] = GRender.m_safeY;
        m_savedSafe[2] = GRender.m_safeWidth;
        m_savedSafe[3] = GRender.m_safeHeight;
        GRender.m_safeX = 100;
        GRender.m_safeY = 50;
        GRender.m_safeWidth = 800;
        GRender.m_safeHeight = 600;
        this->DefaultSkin().m_captionFont = String("generic");
    }
    void TearDown() override
    {
        TUIFixture<TBase>::TearDown();
        GRender.m_safeX = m_savedSafe[0];
        GRender.m_safeY = m_savedSafe[1];
        GRender.m_safeWidth = m_savedSafe[2];
        GRender.m_safeHeight = m_savedSafe[3];
    }

    // A window captioned name over an empty order container.
    static Ptr<CTestWindow> MakeWindow(const char* name, int flags = -1, int align = -1)
    {
        return Ptr<CTestWindow>(
            new CTestWindow(Ptr<CUIContainer>(new CUIContainerOrder), UniString::FromString(name), flags, align));
    }
    // Both passes until the size they give is the one they are given.
    static void LayOut(CUIWindow& window)
    {
        for (int round = 0; round < 4; ++round)
        {
            window.PrecalculateSize();
            if (!window.PreCalculate(window.m_size))
                return;
        }
    }
    static std::string Caption(const Ptr<CUIWindow>& window)
    {
        return window ? window->m_caption.ToString().c_str() : "";
    }

private:
    uint32_t m_savedSafe[4] = {};
};
using UIWindowFixture = TUIWindowFixture<>;

// Playing animations registered by the test: each id a tree; the calls
// made on them recorded in order.
class CTestAnimations final : public IUIWindowAnimations
{
public:
    int StartFile(String name, float, float, bool, bool) override
    {
        m_record.push_back(std::string("start ") + name.c_str());
        const auto found = m_files.find(name.c_str());
        if (found == m_files.end())
            return -1;
        m_playing[m_nextId] = found->second;
        return m_nextId++;
    }
    void Stop(int id, float) override
    {
        m_record.push_back("stop " + std::to_string(id));
        m_playing.erase(id);
    }
    CVuriviruObjectPtr GetById(int id) override
    {
        const auto found = m_playing.find(id);
        return found == m_playing.end() ? CVuriviruObjectPtr() : found->second;
    }
    void SetZIndex(int, float) override {}
    void SetUseEngineTime(int id, bool) override { m_record.push_back("engine time " + std::to_string(id)); }
    void SetDrawInVideo(int id, bool) override { m_record.push_back("in video " + std::to_string(id)); }
    void SetDrawInPause(int id, bool) override { m_record.push_back("in pause " + std::to_string(id)); }
    void SetDraw(int id, bool draw) override { m_record.push_back((draw ? "draw " : "hide ") + std::to_string(id)); }
    float PlayingAlpha(int id) override { return m_playing.count(id) ? 0.5f : 0.0f; }
    float ElementAlpha(const CVuriviruObjectPtr&) override { return 0.5f; }
    Vec2 GetRectPosition(const CVuriviruObjectPtr&) override { return Vec2(0.0f, 0.0f); }
    Vec2 GetRectSize(const CVuriviruObjectPtr&) override { return m_rectSize; }
    void ForceStartReversed(const CVuriviruObjectPtr& element, float) override
    {
        m_record.push_back(std::string("reverse ") + element->id.c_str());
    }
    void SetWindowInside(const CVuriviruObjectPtr& element, Ptr<CUIWindow> window) override
    {
        m_record.push_back(std::string("inside ") + element->id.c_str());
        m_inside = window;
        m_insideElement = element;
    }
    void SetDrawnByOwner(int id, bool owned) override
    {
        if (owned)
            m_owned.insert(id);
        else
            m_owned.erase(id);
    }
    // What the owner's turn draws: the window held inside the tree's
    // element, as the element would.
    void DrawNow(int id) override
    {
        m_drawnNow.push_back(id);
        const auto playing = m_playing.find(id);
        if (m_inside && playing != m_playing.end() &&
            playing->second->FindItem(m_insideElement->id, false) == m_insideElement)
            m_inside->Render(Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f), nullptr);
    }

    // A file whose tree has elements of these names below its root.
    void AddFile(const char* name, std::vector<const char*> elements)
    {
        CVuriviruObjectPtr root(new CVuriviruObject(String("root")));
        for (const char* element : elements)
            root->AddItem(CVuriviruObjectPtr(new CVuriviruObject(String(element))), true);
        m_trees.push_back(root);
        m_files[name] = root;
    }
    ~CTestAnimations()
    {
        for (CVuriviruObjectPtr& tree : m_trees)
            tree->Destroy();
    }

    std::map<std::string, CVuriviruObjectPtr> m_files;
    std::map<int, CVuriviruObjectPtr> m_playing;
    std::vector<CVuriviruObjectPtr> m_trees;
    std::vector<std::string> m_record;
    Ptr<CUIWindow> m_inside;
    CVuriviruObjectPtr m_insideElement;
    Vec2 m_rectSize{0.0f, 0.0f}; // of every element
    std::set<int> m_owned;
    std::vector<int> m_drawnNow;
    int m_nextId = 7;
};
