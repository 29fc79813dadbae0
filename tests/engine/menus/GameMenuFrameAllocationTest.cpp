// A frame of an unchanged menu window allocates nothing: the main menu and
// the options pages, each drawn until it settles, then one more frame
// counted on this thread through the engine heap's observer.
#include "core/memory/Memory.h"
#include "engine/menus/GameMenuMain.h"
#include "engine/menus/GameMenuOptions.h"
#include "engine/menus/GameMenuOptionsAudio.h"
#include "engine/menus/GameMenuOptionsControls.h"
#include "engine/menus/GameMenuOptionsControlsKeys.h"
#include "engine/menus/GameMenuOptionsControlsPad.h"
#include "engine/menus/GameMenuOptionsGraphics.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/RenderList.h"
#include "engine/visibility/LineRender.h"
#include "tests/engine/menus/GameMenuOptionsFixture.h"
#include "tests/support/RenderPipes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// Allocations of the counting thread while counting; other threads' pass.
thread_local bool GCounting = false;
thread_local unsigned GAllocations = 0;
void CountAllocation(size_t)
{
    if (GCounting)
        ++GAllocations;
}

class GameMenuFrameAllocation : public GameMenuOptionsTest
{
protected:
    void SetUp() override
    {
        GameMenuOptionsTest::SetUp();
        GLineRender = CLineRender();
        GLineRender.Init(StreamVertices);
        GUIFormsManager.SetActive(true);
    }
    void TearDown() override
    {
        GUIFormsManager.SetActive(false);
        NewFrame();
        ShutdownLineRender();
        GameMenuOptionsTest::TearDown();
    }

    static void NewFrame()
    {
        GRender.GetCurrentRenderList().m_fragmentLists[0].Reset();
        if (CGeometryObject* stream = GLineRender.GetGeometry())
            stream->Restart();
    }
    static unsigned Fragments() { return GRender.GetCurrentRenderList().m_fragmentLists[0].m_fragments.Count(); }
    // One frame: the event bus's tick and the forms' drawing; the
    // allocations it made on this thread.
    static unsigned Frame()
    {
        NewFrame();
        const FAllocationObserver previous = GSetAllocationObserver(CountAllocation);
        GAllocations = 0;
        GCounting = true;
        Tick(0.0f);
        GUIFormsManager.Render();
        GCounting = false;
        GSetAllocationObserver(previous);
        return GAllocations;
    }

    static constexpr unsigned StreamVertices = 1u << 18;
};

TEST_F(GameMenuFrameAllocation, AnUnchangedMenuWindowsFrameAllocatesNothing)
{
    struct SWindow
    {
        const char* name;
        std::function<Ptr<CUIWindow>()> open;
    };
    const SWindow windows[] = {
        {"main menu", [] { return Ptr<CUIWindow>(new CGameMenuMain); }},
        {"options", [] { return Ptr<CUIWindow>(new CGameMenuOptions); }},
        {"audio", [] { return Ptr<CUIWindow>(new CGameMenuOptionsAudio); }},
        {"video", [] { return Ptr<CUIWindow>(new CGameMenuOptionsGraphics); }},
        {"controls", [] { return Ptr<CUIWindow>(new CGameMenuOptionsControls); }},
        {"keys", [] { return Ptr<CUIWindow>(new CGameMenuOptionsControlsKeys); }},
        {"pad", [] { return Ptr<CUIWindow>(new CGameMenuOptionsControlsPad); }},
    };
    for (const SWindow& w : windows)
    {
        SCOPED_TRACE(w.name);
        Ptr<CUIWindow> window = w.open();
        GGameMenuManager.m_currentWindow = window;
        // The first frames lay the window out and fill the caches.
        unsigned settling = 0;
        for (int i = 0; i < 3; ++i)
            settling += Frame();
        const unsigned allocations = Frame();
        EXPECT_GT(Fragments(), 0u) << "the frame drew the window";
        EXPECT_EQ(allocations, 0u) << "after " << settling << " while settling";
        GGameMenuManager.m_currentWindow = Ptr<CUIWindow>();
        CloseAllWindows();
    }
}
} // namespace
