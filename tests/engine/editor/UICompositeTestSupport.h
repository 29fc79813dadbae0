#pragma once
// What the composite editor controls' tests share: the value controls'
// fixture with a composite laid out and drawn at a known place, and an
// observer that records which control each value notice names.

#include "engine/ui/UIControl.h"
#include "engine/ui/UIItem.h"
#include "engine/ui/UIItemObserver.h"
#include "tests/engine/ui/UIValueControlFixture.h"

#include <vector>

class CNoticeRecorder : public CUIItemObserver
{
public:
    void OnControlValueChanged(Ptr<CUIControl> control) override { m_controls.push_back(control.Get()); }
    std::vector<const CUIControl*> m_controls;
};

class UICompositeFixture : public UIValueControlFixture
{
protected:
    static constexpr float X = 100, Y = 100, W = 300, H = 30;

    // Both layout passes, then one frame's drawing at (X, Y).
    void Frame(CUIItem& item, Vec2 size = Vec2(W, H))
    {
        item.PrecalculateSize();
        item.Precalculate(size);
        StartFrame();
        item.Render(Vec2(X, Y), size, nullptr);
    }
    // A child's point in its parent's own frame, from the last drawing.
    static Vec2 InParent(const CUIItem& parent, const CUIItem& child, Vec2 point)
    {
        return child.m_renderPosition - parent.m_renderPosition + point;
    }
};
