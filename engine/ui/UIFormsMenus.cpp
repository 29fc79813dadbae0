// Context menus: menus by id with trees of entries, measured and placed
// when their stamps move, drawn as bars or vertical lists, sub-lists opened
// by hovering and closed after a delay, selections reported to the menu's
// observer.
#include "engine/console/CVar.h"
#include "engine/render/Render.h"
#include "engine/render/SortGroups.h"
#include "engine/shell/System.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsDrawing.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIVars.h"
#include "engine/ui/UIWindow.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"

#include <cstdio>

// How long a list waits before it becomes the open one, in the units of GetEngineDelta; CheckMenu
// starts the countdown and RenderMenus runs it down.
float CUIFormsManager::m_menuDelay = 0.3f;

namespace Draw = UIFormsDrawing;

namespace
{
// Never reused, also after a menu is removed.
int menuUniqueId = 0;
const String MenuFont("generic");

float Spacing() { return CUIForms::DefaultSpacing(Ptr<CUIWindowSkin>()); }
float FontHeight() { return GFontRender.GetFontHeight(MenuFont); }
// Widths are character counts times this widest glyph, so measuring needs only the length of a
// caption, not its letters.
float FontWidth() { return GFontRender.GetFontMaxWidth(MenuFont); }

void PrintLine(const Vec2& at, const String& line)
{
    GFontRender.Print(Draw::View(at), Draw::Colour(VUIColorPrimary), line.c_str(), MenuFont,
                      CFontRender::FONT_FLAG_PIXEL_SNAP, Draw::SortGroupUI, 1.0f, 0.0f, nullptr, 0);
}
unsigned Characters(const String& text) { return static_cast<unsigned>(text.Length()); }
} // namespace

// --- Entries ---

CUIFormsManager::CMenuItem::CMenuItem(int id, String caption, Ptr<CMenuItem> parent)
    : m_id(id)
    , m_parent(parent)
    , m_caption(caption)
    , m_menu(parent ? parent->m_menu : Ptr<CMenu>())
{
}

// Entries hold their parent and menu, which hold them in turn. Reference counts alone would not
// free such a ring, so the whole subtree drops its links here, children first.
void CUIFormsManager::CMenuItem::Destroy()
{
    for (TMap<int, Ptr<CMenuItem>>::iterator it(m_items); !it.IsEnd(); ++it)
        it->second->Destroy();
    m_items.Clear();
    m_parent = nullptr;
    m_menu = nullptr;
    m_spans.Clear();
    m_order.Clear();
}

void CUIFormsManager::CMenuItem::CalculateSize()
{
    // The stamps start as 1 and 0, which forces the first measuring. Afterwards a change to
    // captions or entries shows up only if m_changeStamp is moved with it.
    if (m_changeStamp == m_measuredStamp)
        return;
    m_measuredStamp = m_changeStamp;
    const float s = Spacing(), h = FontHeight(), w = FontWidth();
    const float n = static_cast<float>(m_items.Count());
    // With spacing 10, font height 20, glyph width 8, a widest caption of 5 characters and 3
    // entries, the list is 5 * 8 + 20 = 60 wide and 10 + 3 * 30 = 100 high. A bar starts with just
    // the gaps between its cells, and an empty one with 0 rather than a negative width.
    if (m_vertical)
        m_size = Vec2(static_cast<float>(m_widestCaption) * w + 2.0f * s, s + n * (h + s));
    else
        m_size = Vec2(m_items.Empty() ? 0.0f : (n - 1.0f) * s, 2.0f * s + h);
    m_arrow = false;
    for (uint32_t k = 0; k < m_order.Count(); ++k)
    {
        const auto* found = m_items.Find(m_order[k]);
        if (!found)
            continue;
        CMenuItem& entry = *found->second;
        // The position in the list is also the key of this entry's span, by which RenderMenus
        // finds the cell to open a sub-list from.
        entry.m_index = static_cast<int>(k);
        if (m_vertical)
        {
            // Room for the arrow is added once per list, however many entries have sub-lists. Its
            // three characters match what Line puts around the captions.
            if (!m_arrow && !entry.m_items.Empty())
            {
                m_arrow = true;
                m_size.x += 3.0f * w;
            }
        }
        else
            m_size.x += static_cast<float>(Characters(entry.m_caption)) * w + 2.0f * s;
    }
}

String CUIFormsManager::CMenuItem::Line(const CMenuItem& entry) const
{
    const bool left = m_menu && m_menu->m_direction.x < 0.0f;
    const bool sub = !entry.m_items.Empty();
    char format[64];
    // In a menu that opens to the left the arrow stands in front, and entries without a sub-list
    // get three blanks so that the captions line up.
    if (left && (m_arrow || sub))
        std::snprintf(format, sizeof(format), sub ? "<  %%s" : "   %%s");
    else if (!sub)
        std::snprintf(format, sizeof(format), "%%s");
    else
    {
        // Pads the arrow into one column. With a widest caption of 8 and the caption "Open", the
        // gap is 8 + 2 - 4 = 6, the format becomes "%s%6s>" and the line is 11 characters long,
        // the widest caption plus three. The gap is at least 2, as m_widestCaption is never below
        // the length of a caption in the list.
        const int gap = static_cast<int>(m_widestCaption) + 2 - static_cast<int>(Characters(entry.m_caption));
        std::snprintf(format, sizeof(format), "%%s%%%is>", gap);
    }
    char line[256];
    // The empty string fills the padding field; formats without one ignore it. A line longer than
    // 255 characters is cut.
    std::snprintf(line, sizeof(line), format, entry.m_caption.c_str(), "");
    return String(line);
}

void CUIFormsManager::CMenuItem::Render(Vec2 position)
{
    // Measured first, because the frame needs m_size and Line needs m_arrow.
    CalculateSize();
    // Remembered for CheckMenu, which tests the pointer against it, and for placing sub-lists.
    m_position = position;
    CUIFormsManager& forms = GUIFormsManager;
    const float s = Spacing(), h = FontHeight(), w = FontWidth();
    const unsigned focus = Draw::Colour(VUIColorFocus);
    // Ids are unique only within one menu, so the menu is compared as well; otherwise an equal id
    // in another menu would light up too.
    const auto onOpenPath = [&](const CMenuItem& entry)
    { return forms.m_openItem && entry.m_menu == forms.m_openItem->m_menu && forms.m_openPath.Contains(entry.m_id); };
    const bool hoveredList = forms.m_hoveredItem.Get() == this;
    if (m_vertical)
    {
        Draw::Fill(Draw::Colour(VUIColorWindowInside), position, position + m_size);
        Draw::Outline(Draw::Colour(VUIColorPrimary), position, position + m_size);
    }
    float edge = m_vertical ? position.y : position.x;
    for (uint32_t k = 0; k < m_order.Count(); ++k)
    {
        const auto* found = m_items.Find(m_order[k]);
        if (!found)
            continue;
        const CMenuItem& entry = *found->second;
        const float start = edge;
        const bool hovered = hoveredList && forms.m_hoveredId == entry.m_id;
        if (m_vertical)
        {
            const Vec2 lo(position.x + s / 2.0f, edge + s / 2.0f);
            const Vec2 hi(position.x + m_size.x - s / 2.0f + 1.0f, edge + s + h + s / 2.0f + 1.0f);
            if (hovered)
                Draw::Fill(focus, lo, hi);
            else if (onOpenPath(entry))
            {
                // Entries on the open path get the focus colour with its alpha scaled by the
                // transparency variable: 200 at 0.5 gives 100. The hovered entry keeps the full
                // colour.
                const unsigned alpha =
                    static_cast<unsigned>(static_cast<float>(focus >> 24) * VUITransparency.GetFloat() + 0.5f);
                Draw::Fill((alpha << 24) | (focus & 0x00FFFFFFu), lo, hi);
            }
            PrintLine(Vec2(position.x + s, edge + s), Line(entry));
            edge += s + h;
        }
        else
        {
            // The same width as in CalculateSize; the two have to change together, or the bar's
            // measured size no longer covers its cells.
            const float cell = static_cast<float>(Characters(entry.m_caption)) * w + 2.0f * s;
            Draw::Fill(Draw::Colour(VUIColorWindowInside), Vec2(edge, position.y),
                       Vec2(edge + cell, position.y + 2.0f * s + h));
            Draw::Outline(Draw::Colour(VUIColorPrimary), Vec2(edge, position.y),
                          Vec2(edge + cell, position.y + 2.0f * s + h));
            if (hovered || onOpenPath(entry))
                Draw::Fill(focus, Vec2(edge + s / 2.0f, position.y + s / 2.0f),
                           Vec2(edge + cell - s / 2.0f + 1.0f, position.y + 2.0f * s + h - s / 2.0f + 1.0f));
            // A bar shows no arrows: its cells are as wide as the captions.
            PrintLine(Vec2(edge + s, position.y + s), entry.m_caption);
            edge += cell + s;
        }
        // Spans come from drawing, so CheckMenu finds no entry in a list that was never drawn.
        // Each span runs to the start of the next entry, gap included.
        m_spans[static_cast<int>(k)] = Vec2(start, edge);
    }
}

// --- Menus ---

void CUIFormsManager::CMenu::Destroy()
{
    // The root's Destroy reaches every entry through the tree; m_items is a flat index of the same
    // entries and only needs clearing.
    if (m_root)
        m_root->Destroy();
    m_root = nullptr;
    m_items.Clear();
    if (GUIFormsManager.m_bottomMenu.Get() == this)
        GUIFormsManager.m_bottomMenu = nullptr;
}

void CUIFormsManager::CMenu::CalculateSize()
{
    if (m_changeStamp == m_placedStamp)
        return;
    m_placedStamp = m_changeStamp;
    // A menu created at a fixed position keeps it; its root is measured when it is drawn.
    if (!m_autoPlaced || !m_root)
        return;
    // AlignedPosition needs the root's size, so measuring comes before placing.
    m_root->CalculateSize();
    // The low nine bits of the alignment decide the horizontal direction and the next nine the
    // vertical one. Sub-lists open away from the edge the menu sits on: leftwards from the right,
    // upwards from the bottom.
    m_direction.x = (m_alignment & 0x1FF) == CUIForms::AlignRight ? -1.0f : 1.0f;
    if ((m_alignment & 0x3FE00) == CUIForms::AlignBottom)
    {
        GUIFormsManager.m_bottomMenu = Ptr<CMenu>(this);
        m_direction.y = -1.0f;
    }
    else
        m_direction.y = 1.0f;
    const float x = static_cast<float>(GRender.m_safeX), y = static_cast<float>(GRender.m_safeY);
    const float w = static_cast<float>(GRender.m_safeWidth), h = static_cast<float>(GRender.m_safeHeight);
    const Vec2 start(x + CUIWindow::m_viewPortMarginLeft, y + CUIWindow::m_viewPortMarginTop);
    const Vec2 end(x + w - CUIWindow::m_viewPortMarginRight, y + h - CUIWindow::m_viewPortMarginBottom);
    m_root->m_position = CUIForms::AlignedPosition(m_alignment, start, end, m_root->m_size);
}

void CUIFormsManager::CMenu::Render()
{
    if (m_root)
        m_root->Render(m_root->m_position);
}

// --- The manager's operations ---

int CUIFormsManager::NewMenu(bool vertical, CUIMenuObserver* observer)
{
    const int id = menuUniqueId++;
    Ptr<CMenu> menu(new CMenu);
    m_menus.Insert(id, menu);
    menu->m_id = id;
    menu->m_root = Ptr<CMenuItem>(new CMenuItem);
    // Menu and root now hold each other, so erasing the menu from the map is not enough to free
    // it; Destroy has to run first.
    menu->m_root->m_menu = menu;
    menu->m_root->m_vertical = vertical;
    menu->m_observer = observer;
    return id;
}

int CUIFormsManager::CreateMenu(int alignment, bool vertical, CUIMenuObserver* observer)
{
    const int id = NewMenu(vertical, observer);
    CMenu& menu = *m_menus[id];
    menu.m_alignment = alignment;
    menu.m_autoPlaced = true;
    return id;
}

int CUIFormsManager::CreateMenu(const Vec2& position, bool vertical, const Vec2& direction, CUIMenuObserver* observer)
{
    const int id = NewMenu(vertical, observer);
    CMenu& menu = *m_menus[id];
    menu.m_root->m_position = position;
    menu.m_direction = direction;
    menu.m_autoPlaced = false;
    return id;
}

bool CUIFormsManager::AddMenu(int menuId, int itemId, String caption, int parentId)
{
    auto* found = m_menus.Find(menuId);
    if (!found)
        return false;
    const Ptr<CMenu> menu = found->second;
    // All refusals come before the first change, so a failed call leaves the menu as it was.
    if (parentId != -1 && !menu->m_items.Find(parentId))
        return false;
    if (itemId == -1)
    {
        // With 2 entries the search starts at 1002 and moves on to 1003 if that id was already
        // given by a caller.
        itemId = 1000 + static_cast<int>(menu->m_items.Count());
        while (menu->m_items.Find(itemId))
            ++itemId;
    }
    else if (menu->m_items.Find(itemId))
        return false;
    Ptr<CMenuItem> parent;
    if (parentId == -1)
    {
        parent = menu->m_root;
        // A first-level entry changes the size of the root, so an automatically placed menu must
        // be placed again; deeper entries do not move it.
        ++menu->m_changeStamp;
    }
    else
        parent = menu->m_items.Find(parentId)->second;
    Ptr<CMenuItem> entry(new CMenuItem(itemId, caption, parent));
    // Entered twice: in the parent for the tree, and in the menu so that any depth is found by id
    // and duplicates are refused across the whole menu.
    parent->m_items.Insert(itemId, entry);
    menu->m_items.Insert(itemId, entry);
    parent->m_widestCaption = std::max(parent->m_widestCaption, Characters(caption));
    if (parent->m_order.Count() == parent->m_order.Capacity())
        parent->m_order.Reserve(parent->m_order.Count() * 2 + 2);
    // The maps are keyed by id, so the order in which entries were added, which is the display
    // order, is kept separately.
    parent->m_order.PushBack(itemId);
    ++parent->m_changeStamp;
    return true;
}

void CUIFormsManager::SetMenuCaption(int menuId, int itemId, String caption)
{
    auto* found = m_menus.Find(menuId);
    if (!found)
        return;
    auto* item = found->second->m_items.Find(itemId);
    if (!item)
        return;
    CMenuItem& entry = *item->second;
    // Set for a shorter caption too. Sizes depend on the character count alone, so replacing
    // "Open" with "Save" needs no new layout.
    const bool longer = Characters(caption) != Characters(entry.m_caption);
    entry.m_caption = caption;
    if (!longer)
        return;
    ++found->second->m_changeStamp;
    // The list holding the entry is measured for its widest caption.
    if (CMenuItem* parent = entry.m_parent.Get())
    {
        // The widest caption only grows: after a shortening a vertical list keeps its width, while
        // a bar shrinks with its cell.
        parent->m_widestCaption = std::max(parent->m_widestCaption, Characters(caption));
        ++parent->m_changeStamp;
    }
}

bool CUIFormsManager::RemoveMenu(int menuId)
{
    auto* found = m_menus.Find(menuId);
    if (!found)
        return false;
    const Ptr<CMenu> menu = found->second;
    // Done before Destroy, which clears the menu link of each entry; afterwards this comparison
    // would no longer match and the manager would keep dead entries.
    for (Ptr<CMenuItem>* held : {&m_openItem, &m_pendingItem, &m_hoveredItem})
    {
        if (*held && (*held)->m_menu == menu)
            *held = nullptr;
    }
    if (m_bottomMenu == menu)
        m_bottomMenu = nullptr;
    menu->Destroy();
    m_menus.Erase(menuId);
    return true;
}

bool CUIFormsManager::CheckMenu(Ptr<CMenuItem> entry, const Vec2& p)
{
    if (!entry || !entry->m_menu || !PosInsideRect(p, entry->m_position, entry->m_size))
        return false;
    const float along = entry->m_vertical ? p.y : p.x;
    int hit = -1;
    // Neighbouring spans share a bound and the earlier one wins. In a list at y 100 with spacing
    // 10 and font height 20, the spans are 100 to 130 and 130 to 160, so y 130 hits the first
    // entry.
    for (TMap<int, Vec2>::iterator it(entry->m_spans); !it.IsEnd() && hit < 0; ++it)
    {
        if (it->second.x <= along && along <= it->second.y)
            hit = it->first;
    }
    if (hit < 0 || static_cast<uint32_t>(hit) >= entry->m_order.Count())
        return false;
    m_hoveredItem = entry;
    m_hoveredId = entry->m_order[static_cast<uint32_t>(hit)];
    const auto* found = entry->m_items.Find(m_hoveredId);
    // An entry with a sub-list opens it at once and cancels a pending change.
    if (found && !found->second->m_items.Empty())
    {
        m_openItem = found->second;
        m_pendingItem = nullptr;
        m_menuTimer = 0.0f;
    }
    else if (entry == m_openItem)
    {
        m_pendingItem = nullptr;
        m_menuTimer = 0.0f;
    }
    else if (entry != m_pendingItem)
    {
        m_pendingItem = entry;
        m_menuTimer = m_menuDelay;
    }
    return true;
}

void CUIFormsManager::BuildOpenPath()
{
    m_openPath.Clear();
    if (VUIWindowsVisible.GetInt() == 0)
        return;
    // Includes the root's id -1 at the end of the chain. While the windows are hidden the path
    // stays empty.
    for (Ptr<CMenuItem> entry = m_openItem; entry; entry = entry->m_parent)
        m_openPath.Insert(entry->m_id);
}

void CUIFormsManager::RenderMenus()
{
    if (m_menuTimer > 0.0f)
    {
        m_menuTimer -= GSystem.GetEngineDelta();
        if (m_menuTimer <= 0.0f)
        {
            m_menuTimer = 0.0f;
            m_openItem = m_pendingItem;
            m_pendingItem = nullptr;
        }
    }
    // Built after the timer, so the highlights already match a list that opened in this frame.
    BuildOpenPath();
    const bool visible = VUIWindowsVisible.GetInt() != 0;
    for (TMap<int, Ptr<CMenu>>::iterator it(m_menus); !it.IsEnd(); ++it)
    {
        // Placed even while hidden, so the position is up to date when the menus appear again.
        it->second->CalculateSize();
        if (visible)
            it->second->Render();
    }
    if (!visible || !m_openItem)
        return;
    // The chain below the root, drawn from the top down.
    TDynArray<Ptr<CMenuItem>> chain;
    // Stops before the root, the one entry without a parent, because CMenu::Render has already
    // drawn it.
    for (Ptr<CMenuItem> entry = m_openItem; entry && entry->m_parent; entry = entry->m_parent)
        chain.PushBack(entry);
    const float s = Spacing(), h = FontHeight();
    // Runs backwards because the deepest list was added first: each Render sets the position and
    // spans from which the next list is placed.
    for (uint32_t i = chain.Count(); i-- > 0;)
    {
        CMenuItem& entry = *chain[i];
        const CMenuItem& parent = *entry.m_parent;
        if (!entry.m_menu)
            continue;
        const Vec2 direction = entry.m_menu->m_direction;
        const auto* span = parent.m_spans.Find(entry.m_index);
        const Vec2 cell = span ? span->second : Vec2(0.0f, 0.0f);
        Vec2 at;
        if (!parent.m_vertical)
        {
            at.x = cell.x;
            // A bar is 2 * s + h high, so 3 * s + h leaves one spacing below it: with spacing 10
            // and font height 20, a bar at y 0 ends at 40 and the list starts at 50. Upwards the
            // same gap is kept above the bar.
            at.y = direction.y >= 0.0f ? parent.m_position.y + 3.0f * s + h : parent.m_position.y - s - entry.m_size.y;
        }
        else
        {
            at.x = direction.x >= 0.0f ? parent.m_position.x + parent.m_size.x + s
                                       : parent.m_position.x - s - entry.m_size.x;
            // Downwards the list starts level with its entry. Upwards its lower edge is fixed
            // instead: for an entry starting at 100 and a list 70 high, the top is 100 + 40 - 70 =
            // 70 and the bottom 140.
            at.y = direction.y >= 0.0f ? cell.x : cell.x + 2.0f * s + h - entry.m_size.y;
        }
        entry.Render(at);
    }
}
