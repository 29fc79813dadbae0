// The hints page: the area's hints as wrapped lines, newest first.
#include "engine/menus/GameMenuHints.h"

#include "core/base/DynArray.h"
#include "core/localisation/LocStringTable.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/MissionObjective.h"
#include "engine/render/Render.h"
#include "engine/ui/SplitToLines.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIForms.h"
#include "game/GlobalNames.h"

namespace
{
// A separator before the last row, Back.
constexpr int HintsSeparatorKind = 2;
// The share of the render height a hint's lines wrap to.
constexpr float HintWidthShare = 0.78f;
// Back's least width, in font heights, and its place: at the end.
constexpr int BackMinWidth = 8;
constexpr int BackAlign = 4;

Ptr<CUIItem> LineLabel(const UniString& text)
{
    return Ptr<CUIItem>(new CUIControlLabel(text, StringEmpty, Vec2(99999.0f, 99999.0f), 0xFFFFFFFFu, StringEmpty));
}
} // namespace

CGameMenuHints::CGameMenuHints()
    : CGameMenu(UniString(L"Hints"), HintsSeparatorKind)
{
    m_vuriviruName = String("vx\\menu\\window_3x2") + GGameMenuManager.m_windowVuriviruSuffix;
    TDynArray<CLocStringId> ids;
    CMissionObjective::GetHintsList(ids);

    Ptr<CUIContainerOrder> list(new CUIContainerOrder(true, -1.0f, EUA_Top));
    list->m_rowGap = CUIForms::DefaultSpacing(m_skin);
    list->m_allowHorizontalScroll = false;
    if (ids.Empty())
    {
        Ptr<CUIControlLabel> none(
            new CUIControlLabel(UniString(L"[ NO HINTS ]"), GetSkinColor(GUIWindowColorPrimaryRO), 1, -1, true));
        list->Add(Ptr<CUIItem>(none), UniStringEmpty, -1, true);
    }
    const String font = m_skin ? m_skin->m_font : String();
    const float width = HintWidthShare * static_cast<float>(GRender.m_renderHeight);
    for (uint32_t i = ids.Count(); i-- > 0;)
    {
        const UniString text = ids[i].Convert();
        if (text.IsEmpty())
            continue;
        // The newest hint comes first; a spacer stands before every other.
        if (i + 1 != ids.Count())
            list->Add(LineLabel(UniStringEmpty), UniStringEmpty, -1, true);
        TDynArray<UniString> lines;
        SplitToLines(text, width, font, lines);
        for (const UniString& line : lines)
            list->Add(LineLabel(line), UniStringEmpty, -1, true);
    }
    AddItemCustom(Ptr<CUIItem>(list), -1, true, UniString());
    AddItemSubMenu(UniString(L"Back"), GMenuGameIdBack, BackAlign, false, BackMinWidth, String());
    Show();
}
