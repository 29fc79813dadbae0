#pragma once
// What the editor controls' benches share: two grids drawn on the line
// renderer with the default skin on a test font, the subject's (the
// composites) and the peer's (plain controls bound to the same values), laid
// out once and drawn one frame per call.

#include "bench/engine/ui/UIBenchFrame.h"
#include "engine/render/Render.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/visibility/LineRender.h"
#include "tests/support/TestFont.h"

struct SGridPairBench
{
    static constexpr unsigned StreamVertices = 0x100000;

    explicit SGridPairBench(const Vec2& area)
        : m_area(area)
    {
        static const bool started = (GLineRender.Init(StreamVertices), true);
        (void)started;
        GRender.m_outputWidth = 1280;
        GRender.m_outputHeight = 720;
        GUIFormsManager.Init();
    }
    // A derived bench calls TearDown in its own destructor, while the values
    // its controls are bound to still live.
    ~SGridPairBench() { TearDown(); }
    void TearDown()
    {
        if (!m_composites)
            return;
        m_composites->Destroy();
        m_plain->Destroy();
        m_composites = nullptr;
        m_plain = nullptr;
        GUIFormsManager.Shutdown();
    }
    // Both size passes of both grids, once filled.
    void LayOut()
    {
        for (CUIContainerGrid* grid : {m_composites.Get(), m_plain.Get()})
        {
            grid->PrecalculateSize();
            grid->Precalculate(m_area);
        }
    }
    void Subject()
    {
        UIBenchFrame::NewFrame();
        m_composites->Render(Vec2(0.0f, 0.0f), m_area, nullptr);
    }
    void Peer()
    {
        UIBenchFrame::NewFrame();
        m_plain->Render(Vec2(0.0f, 0.0f), m_area, nullptr);
    }

    CTestFont m_testFont{"generic", 20, 10};
    Ptr<CUIContainerGrid> m_composites{new CUIContainerGrid()};
    Ptr<CUIContainerGrid> m_plain{new CUIContainerGrid()};
    Vec2 m_area;
};
