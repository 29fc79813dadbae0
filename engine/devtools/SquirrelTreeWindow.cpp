// The script tree window: its layout, the script's item calls on the tree,
// and the buttons' and the tree's notices as calls of the world object.
#include "engine/devtools/SquirrelTreeWindow.h"

#include "core/base/UniString.h"
#include "core/log/Log.h"
#include "engine/editor/UIControlTree.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIWindow.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/World.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace
{
// In metres; used when the search box is empty.
constexpr float DefaultNearRange = 3.0f;

struct SButton
{
    const wchar_t* caption;
    const char* id;
};
// The ids are what OnControlValueChanged compares, so a new button needs a branch there. It also
// needs a wider tree: the search box and six buttons make the seven columns the tree spans.
constexpr SButton GTreeWindowButtons[] = {{L"by tag", "tag"},       {L"by id", "id"},    {L"by name", "name"},
                                          {L"near camera", "near"}, {L"get all", "all"}, {L"clear", "clear"}};

// Base 10 after blanks and a sign, up to the first other character; 0
// without a leading digit; saturated to the int range.
int ReadId(const char* text)
{
    const long value = std::strtol(text, nullptr, 10);
    // Matters where long has 64 bits: 4294967297 would otherwise be cut to 1. Where it has 32,
    // strtol has already stopped at the same limits.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

CScriptCallObject World() { return CScriptCallObject(GSquirrel.m_world); }
} // namespace

// Builds no window or tree, which is why the item calls test for a tree before they use it.
CSquirrelTreeWindow::CSquirrelTreeWindow() = default;

CSquirrelTreeWindow::CSquirrelTreeWindow(const char* caption)
{
    Ptr<CUIContainerGrid> grid(new CUIContainerGrid(1.0f, -1));
    grid->AllowRowExpand(0, false);
    m_search = new CUIControlLineEdit(CUIControl::VALUE_TYPE_STRING, -1, -1);
    // The button handlers read m_searchText and never the control, so this binding is what brings
    // the typed text to them.
    m_search->Bind(&m_searchText);
    grid->Add(Ptr<CUIItem>(m_search), 0, 0, 1, 1, UniString(), -1);
    int column = 1;
    for (const SButton& spec : GTreeWindowButtons)
    {
        Ptr<CUIControlButton> button(new CUIControlButton(UniString(spec.caption), false));
        button->SetObserver(this);
        button->m_id = String(spec.id);
        // The search box has column 0, so the buttons fill columns 1 to 6 in table order.
        grid->Add(Ptr<CUIItem>(button), 0, column++, 1, 1, UniString(), -1);
        m_buttons.PushBack(button);
    }
    m_tree = new CUIControlTree;
    m_tree->SetObserver(this);
    grid->Add(Ptr<CUIItem>(static_cast<CUIContainer*>(m_tree.Get())), 1, 0, 1, 7, UniString(), -1);
    m_window = new CUIWindow(Ptr<CUIContainer>(grid), UniString::FromString(caption ? caption : ""), WindowFlags, -1);
    m_window->m_observer = this;
    m_window->SetVisible(true);
    m_window->SetMinimized(false);
    m_window->SetFixedHeight(WindowHeight);
    m_window->SetFixedWidth(WindowWidth);
}

CSquirrelTreeWindow::~CSquirrelTreeWindow()
{
    // The controls are counted and may outlive this object, while their observer lists hold plain
    // pointers to it. Those are removed before the window is destroyed, so no notice reaches an
    // object that is going away.
    for (uint32_t i = 0; i < m_buttons.Count(); ++i)
        m_buttons[i]->m_observers.Remove(static_cast<CUIItemObserver*>(this));
    if (m_tree)
        m_tree->CUIItem::m_observers.Remove(static_cast<CUIItemObserver*>(this));
    if (m_window)
    {
        if (m_window->m_observer == this)
            m_window->m_observer = nullptr;
        m_window->Destroy();
    }
}

int CSquirrelTreeWindow::AddRootItem(const char* text)
{
    if (!m_tree)
        return -1;
    // A new root item brings a hidden window back; AddSubItem does not. The tree and the window
    // are made by the same constructor, so a tree implies a window.
    if (!m_window->m_visible)
        m_window->SetVisible(true);
    return m_tree->AddItem(String(text ? text : ""), -1);
}

int CSquirrelTreeWindow::AddSubItem(const char* text, int parent)
{
    return m_tree ? m_tree->AddItem(String(text ? text : ""), parent) : -1;
}

void CSquirrelTreeWindow::SetCaption(const char* text, int item)
{
    if (m_tree)
        m_tree->m_tree->SetItemCaption(item, String(text ? text : ""));
}

void CSquirrelTreeWindow::RemoveItem(int item)
{
    if (!m_tree || m_removing)
        return;
    // While the flag is set, value notices sent by the removal are ignored and a nested removal
    // returns at once. Otherwise the script could be called while the tree is half changed.
    m_removing = true;
    m_tree->m_tree->RemoveItem(item, true);
    m_removing = false;
    // The new version is announced only after the removal is complete and notices are let through
    // again.
    m_tree->m_tree->SetNewVersion();
}

bool CSquirrelTreeWindow::IsItemOpen(int item) const { return m_tree && m_tree->m_tree->IsItemOpen(item); }

bool CSquirrelTreeWindow::IsVisible() const { return m_window && m_window->m_visible; }

void CSquirrelTreeWindow::Toggle()
{
    if (m_window)
        m_window->SetVisible(!m_window->m_visible);
}

// Serves the buttons and the tree alike, told apart by id. An id equal to StringEmpty is handled
// like "clear", and one that matches no branch does nothing.
void CSquirrelTreeWindow::OnControlValueChanged(Ptr<CUIControl> control)
{
    if (m_removing)
        return;
    const String& id = control->m_id;
    const char* search = m_searchText.c_str();
    if (id == StringEmpty || id == String("clear"))
        World().CallMethod("QuickLookNone");
    else if (id == String("id"))
        World().CallMethod("QuickLookById").Argument(ReadId(search));
    else if (id == String("tag"))
        World().CallMethod("QuickLookByTag").Argument(search);
    else if (id == String("name"))
        World().CallMethod("QuickLookByName").Argument(search);
    else if (id == String("all"))
        World().CallMethod("QuickLook");
    else if (id == String("near"))
        QuickLookNear();
}

void CSquirrelTreeWindow::QuickLookNear()
{
    float range = DefaultNearRange;
    if (m_searchText == StringEmpty)
        GLogSystem.PrintF(nullptr, LOG_INFO, "QuickLook in range %g [m] (default)\n", static_cast<double>(range));
    else
    {
        // The sign is dropped, so "-5" looks within 5 metres. Text without a number gives 0, not
        // the default.
        range = std::fabs(std::strtof(m_searchText.c_str(), nullptr));
        GLogSystem.PrintF(nullptr, LOG_INFO, "QuickLook in range %g [m]\n", static_cast<double>(range));
    }
    const CEntityCamera* camera = GWorld->GetCamera();
    // Without a camera the search is centred on the world's origin.
    const Vec3 at = camera ? camera->GetWorldPosition() : Vec3(0.0f, 0.0f, 0.0f);
    World().CallMethod("QuickLookNear").Argument(at.x).Argument(at.y).Argument(at.z).Argument(range);
}

// Neither the item nor the direction is passed on; the script learns only that an item was opened
// or closed.
void CSquirrelTreeWindow::OnTreeControlExpand(Ptr<CUIControl>, int, bool) { World().CallMethod("QuickLookUpdate"); }
