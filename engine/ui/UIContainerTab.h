#pragma once
// CUIContainerTab: one child at a time shown as a page, under a strip of
// headers carrying the pages' captions. A click on a header, a focus moving
// into a page or SetCurrent selects the current page. Headers wider than the
// container scroll, with two arrow buttons at the right end of the strip.
//
// A page that is not current has an empty cell, so it takes neither space
// nor mouse events. Header widths count every caption character as the
// widest glyph of the skin font; the captions are not measured.
//
// Failure: Add and Remove answer false when the base container refuses (a
// failed Add still uses up its order key). Thread-safety: main thread.

#include "core/base/Map.h"
#include "core/base/Ptr.h"
#include "core/base/UniString.h"
#include "core/math/Vector.h"
#include "engine/ui/UIContainer.h"

#include <cstdint>

class CUIContainerTab : public CUIContainer
{
public:
    // Per page.
    class CChildExtraInfo
    {
    public:
        UniString m_label;                 // the caption
        Vec2 m_headerPosition{0.0f, 0.0f}; // x: offset in the strip before scrolling
        Vec2 m_headerSize{0.0f, 0.0f};
    };

    using TPageMap = TMap<Ptr<CUIItem>, CChildExtraInfo, TaggedAllocator<MEMTAG_MAP>, CUIItemPtrLess>;

    // Arrow scrolling speed, units per second.
    static constexpr float ScrollSpeed = 400.0f;

    // Spacing -1: the skin's default, taken at the first size pass.
    explicit CUIContainerTab(float spacing = -1.0f)
        : m_spacing(spacing)
    {
    }

    // The page does not become current.
    bool Add(Ptr<CUIItem> item, const UniString& caption);
    // A removed current page hands over to the first remaining child.
    bool Remove(Ptr<CUIItem> item);
    void SetCurrent(Ptr<CUIItem> item);
    Ptr<CUIItem> GetByCaption(const UniString& caption);
    void SetCurrentByCaption(const UniString& caption);
    UniString GetCurrentCaption();
    void SetItemCaption(Ptr<CUIItem> item, const UniString& caption);
    void SetChildArea(Ptr<CUIItem> item, const Vec2& size);

    void Destroy() override;
    const char* GetClassName() const override { return "CUIContainerTab"; }
    bool PrecalculateSize() override;
    bool Precalculate(const Vec2& area) override;
    void Render(Vec2 position, Vec2 size, Rect* clip) override;
    void OnGotFocus(bool ensureVisible) override;
    bool FocusNextChild(Ptr<CUIItem> from, bool forward, ENextFocusType type) override;
    bool OnMouseClicked(Vec2 position, bool down) override;
    void ChildGotFocus(Ptr<CUIItem> child, bool ensureVisible) override;

    // --- Fields, in declaration order ---
    TPageMap m_pages;
    float m_spacing;
    float m_headerMargin = 0.0f;
    int32_t m_nextOrder = 0;
    Ptr<CUIItem> m_current;
    float m_headersWidth = 0.0f;
    float m_stripWidth = 0.0f;
    float m_headerHeight = 0.0f;
    float m_scroll = 0.0f;
    float m_maxScroll = 0.0f;
    Vec2 m_area{0.0f, 0.0f};
    bool m_scrolling = false;
    int32_t m_scrollDirection = 0;

private:
    // The first child in record order, or null.
    Ptr<CUIItem> FirstChild();
    // The page rectangle of the current layout.
    void PlacePage(Ptr<CUIItem> item);
    float GlyphWidth();
    float FontHeight();
};
