// The sample windows of "ui_sample", their menu bar and clipboard data, the
// first window's labels and buttons, and the lines that game-run tests
// read: the layout with the focusable controls, the windows' focus,
// visibility and minimising, the menu choices, the clipboard's changes and
// the buttons' clicks and values.
#include "engine/editor/UISample.h"

#include "core/log/Log.h"
#include "engine/editor/UISampleEditorControls.h"
#include "engine/console/CVar.h"
#include "engine/console/Commands.h"
#include "engine/console/Globals.h"
#include "engine/ui/UIClipboard.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIContainerTree.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlCanvas.h"
#include "engine/ui/UIControlColor.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIControlListBox.h"
#include "engine/ui/UIDialog.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIItemObserver.h"
#include "engine/editor/UISampleValues.h"
#include "engine/ui/UIWindow.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/visibility/FontRender.h"
#include "game/GlobalNames.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

extern CVar VEditorMaterialsTextureLast;

namespace
{
const String CommandUISample("ui_sample");
const String ArgumentLayout("layout");
const String ArgumentDialog("dialog");
constexpr float SampleWidth = 240.0f;
const String SamplePicture("textures/ui/sample/picture.dds");
const Vec2 SamplePictureBox(100.0f, 50.0f);
constexpr float SampleProgress = 0.6f;
// The progress bar's fill: the default skin fills it in the window's own
// background colour.
constexpr unsigned SampleBarColour = 0xFF2E5EAAu;
const UniString CaptionOk(L"Ok");
const UniString CaptionToggle(L"Toggle");
const UniString CaptionClose(L"Close");
const UniString SecondCaption(L"UI sample 2");
// The list of rows and the quality chooser, named by their ids in the log.
constexpr int SampleRows = 12;
constexpr int SampleShownRows = 4;
const UniString DisabledRow(L"Row 4");
const UniString DescribedRow(L"Row 2");
const UniString RowDescription(L"two");
const String RowsId("rows");
const String QualityId("quality");
// The setting the quality chooser is bound to.
String GUISampleQuality("Medium");
// The third window's swatch: red at intensity 2, so that it shows "HDR".
constexpr unsigned SampleColour = 0xFFFF0000u;
constexpr float SampleIntensity = 2.0f;
const String SampleColourId("colour");
const String SampleCanvasId("canvas");
const Vec2 SampleCanvasSize(200.0f, 80.0f);
constexpr float SampleColourHeight = 360.0f;
// The canvas's rectangles: a grid of them, filled and outlined.
constexpr unsigned SampleCellFill = 0xFF20A060u;
constexpr unsigned SampleCellOutline = 0xFFFFFFFFu;
constexpr unsigned SampleCurveColour = 0xFFFFD040u;
// The editor controls' window, at the right: wide enough for a
// slider beside each line edit.
constexpr float SampleEditorWidth = 360.0f;
constexpr float SampleEditorHeight = 420.0f;

// The menu bar's entries.
enum ESampleMenu
{
    MenuSample = 1,
    MenuHelp,
    MenuHello,
    MenuCopy,
    MenuScreenshot
};

void LogWindow(const Ptr<CUIWindow>& window, const char* what)
{
    GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: window '%s' %s\n", window->m_caption.ToString().c_str(), what);
}

// Logs what happens to the sample windows.
class CUISampleObserver final : public CUIWindowObserver
{
public:
    void OnWindowDestroyed(Ptr<CUIWindow> window) override { LogWindow(window, "destroyed"); }
    void OnWindowGotFocus(Ptr<CUIWindow> window) override { LogWindow(window, "focus"); }
    void OnWindowLostFocus(Ptr<CUIWindow> window) override { LogWindow(window, "lost focus"); }
    void OnWindowVisibilityChanged(Ptr<CUIWindow> window) override
    {
        LogWindow(window, !window->m_visible ? "hidden" : window->m_minimized ? "minimized" : "shown");
    }
};
CUISampleObserver GUISampleObserver;

// Logs the controls' clicks, values (named by the control's id, else its
// caption) and closed lists; "Close" removes the second window.
class CUISampleControlObserver final : public CUIItemObserver
{
public:
    void OnControlClicked(Ptr<CUIControl> control) override
    {
        GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: clicked '%s'\n", control->GetAsSimpleString().c_str());
        if (control->GetAsString() != CaptionClose)
            return;
        for (const Ptr<CUIWindow>& window : GUIFormsManager.m_windows)
            if (window->m_caption == SecondCaption)
                window->DestroyLater();
    }
    void OnControlValueChanged(Ptr<CUIControl> control) override
    {
        if (const CUIControlColor* swatch = dynamic_cast<CUIControlColor*>(control.Get()))
        {
            GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: value of '%s': 0x%08X\n", swatch->m_id.c_str(),
                              swatch->Value());
            return;
        }
        const String value = control->GetAsSimpleString();
        GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: value of '%s': %s\n",
                          control->m_id.IsEmpty() ? value.c_str() : control->m_id.c_str(), value.c_str());
    }
    void OnComboListClosed(Ptr<CUIControl> control) override
    {
        GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: list of '%s' closed\n", control->m_id.c_str());
    }
};
CUISampleControlObserver GUISampleControlObserver;

// What "Copy" puts on the UI clipboard.
class CUISampleData final : public CUIClipboardData
{
public:
    String GetDataType() override { return String("UISample"); }
};

// Logs the clipboard's changes.
class CUISampleClipboardObserver final : public CUIClipboardObserver
{
public:
    void OnClipboardDataChanged(Ptr<CUIClipboardData> data) override
    {
        if (data)
            GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: clipboard '%s'\n", data->GetDataType().c_str());
    }
};

// Logs the choices of the menu bar and runs them.
class CUISampleMenuObserver final : public CUIMenuObserver
{
public:
    void OnMenuItemSelected(int menuId, int itemId, String caption) override
    {
        GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: menu %d item %d '%s'\n", menuId, itemId, caption.c_str());
        if (itemId == MenuCopy)
        {
            // Built on first use: its registration goes through the event bus.
            static CUISampleClipboardObserver clipboardObserver;
            GUIFormsManager.SetClipboardData(Ptr<CUIClipboardData>(new CUISampleData));
        }
        else if (itemId == MenuScreenshot)
            GCommands.Execute(String("screenshot hud"));
    }
};
CUISampleMenuObserver GUISampleMenuObserver;
int GUISampleMenu = -1;

void OpenSampleMenu()
{
    if (GUISampleMenu != -1)
        return;
    // Aligned right and bottom: the bar opens its lists leftward and upward.
    GUISampleMenu =
        GUIFormsManager.CreateMenu(CUIForms::AlignRight | CUIForms::AlignBottom, false, &GUISampleMenuObserver);
    GUIFormsManager.AddMenu(GUISampleMenu, MenuSample, String("Sample"), -1);
    GUIFormsManager.AddMenu(GUISampleMenu, MenuHelp, String("Help"), -1);
    GUIFormsManager.AddMenu(GUISampleMenu, MenuHello, String("Hello"), MenuSample);
    GUIFormsManager.AddMenu(GUISampleMenu, MenuCopy, String("Copy"), MenuSample);
    GUIFormsManager.AddMenu(GUISampleMenu, MenuScreenshot, String("Screenshot"), MenuSample);
}

Ptr<CUIWindow> OpenSampleWindow(const wchar_t* caption, int align, Ptr<CUIContainer> content, int flags)
{
    Ptr<CUIWindow> window(new CUIWindow(content, UniString(caption), flags, align));
    window->m_observer = &GUISampleObserver;
    // Wide enough for the caption beside the boxes.
    window->SetFixedWidth(SampleWidth);
    window->SetVisible(true);
    return window;
}

Ptr<CUIControlLabel> SampleLabel(const wchar_t* text, const String& image, const Vec2& box)
{
    return Ptr<CUIControlLabel>(new CUIControlLabel(UniString(text), image, box, 0xFFFFFFFFu, String()));
}

Ptr<CUIControlButton> SampleButton(const UniString& caption, bool toggle)
{
    Ptr<CUIControlButton> button(new CUIControlButton(caption, toggle));
    button->SetObserver(&GUISampleControlObserver);
    return button;
}

// Twelve rows, four shown, "Row 4" not choosable, "Row 2" described.
Ptr<CUIControlListBox> SampleRowsList()
{
    TDynArray<UniString> rows;
    for (int i = 1; i <= SampleRows; ++i)
        rows.PushBack(UniString::PrintfToString(L"Row %d", i));
    Ptr<CUIControlListBox> list(new CUIControlListBox(rows, rows[0]));
    list->m_minRows = list->m_visibleRows = SampleShownRows;
    list->m_disabledValues.Insert(DisabledRow);
    list->SetValueDesc(DescribedRow, RowDescription);
    list->SetId(RowsId);
    list->m_hint = UniString(L"Sample rows");
    list->SetObserver(&GUISampleControlObserver);
    return list;
}

// "Low" to "Ultra", "Ultra" not choosable, bound to the quality setting.
Ptr<CUIControlComboBox> SampleQuality()
{
    TDynArray<String> levels;
    for (const char* level : {"Low", "Medium", "High", "Ultra"})
        levels.PushBack(String(level));
    Ptr<CUIControlComboBox> combo(new CUIControlComboBox(levels, GUISampleQuality));
    combo->m_disabledValues.Insert(UniString(L"Ultra"));
    combo->Bind(&GUISampleQuality);
    combo->SetId(QualityId);
    combo->m_hint = UniString(L"Quality");
    combo->SetObserver(&GUISampleControlObserver);
    return combo;
}

// Labels (three lines, a line cut with "...", a picture, a bar at 60 %)
// and the rows and the quality chooser over a row of buttons, the value
// controls beside them; ok is the first button.
Ptr<CUIContainer> SampleContent(Ptr<CUIControlButton>& ok)
{
    Ptr<CUIContainerOrder> content(new CUIContainerOrder);
    const Vec2 anySize(99999.0f, 99999.0f);
    content->Add(Ptr<CUIItem>(SampleLabel(L"First line\n\nThird line", String(), anySize)), UniString(), -1, false);
    // Shrinkable: the window's width cuts it.
    Ptr<CUIControlLabel> cut =
        SampleLabel(L"A line far too long for the sample window to show whole", String(), anySize);
    cut->m_shrinkable = true;
    content->Add(Ptr<CUIItem>(cut), UniString(), -1, true);
    content->Add(Ptr<CUIItem>(SampleLabel(L"", SamplePicture, SamplePictureBox)), UniString(), CUIForms::AlignCentre,
                 false);
    Ptr<CUIControlLabel> bar = SampleLabel(L"", String(), anySize);
    bar->m_progress = SampleProgress;
    content->Add(Ptr<CUIItem>(bar), UniString(), -1, true);
    content->Add(Ptr<CUIItem>(SampleRowsList()), UniString(), -1, false);
    content->Add(Ptr<CUIItem>(SampleQuality()), UniString(), -1, false);
    Ptr<CUIContainerOrder> buttons(new CUIContainerOrder(false));
    ok = SampleButton(CaptionOk, false);
    ok->m_hint = UniString(L"Logs a click");
    buttons->Add(Ptr<CUIItem>(ok), UniString(), -1, false);
    buttons->Add(Ptr<CUIItem>(SampleButton(CaptionToggle, true)), UniString(), -1, false);
    buttons->Add(Ptr<CUIItem>(SampleButton(CaptionClose, false)), UniString(), -1, false);
    content->Add(Ptr<CUIItem>(buttons), UniString(), -1, false);
    // The value controls in a column of their own beside them, so that the
    // window fits a small screen; the arrows reach them after "Close".
    Ptr<CUIContainerOrder> values(new CUIContainerOrder);
    AddSampleValueControls(*values);
    Ptr<CUIContainerOrder> columns(new CUIContainerOrder(false));
    columns->Add(Ptr<CUIItem>(content), UniString(), -1, false);
    columns->Add(Ptr<CUIItem>(values), UniString(), -1, false);
    return Ptr<CUIContainer>(columns);
}

// A grid of outlined rectangles, a circle and a curve ending in an arrow,
// in canvas units of 10 pixels at zoom 1.
class CUISampleCanvas final : public CUIControlCanvas
{
public:
    CUISampleCanvas()
    {
        m_id = SampleCanvasId;
        m_preferredSize = SampleCanvasSize;
        m_minSize = SampleCanvasSize;
    }
    void OnRender() override
    {
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column)
            {
                const Vec2 corner(10.0f + 40.0f * column, 10.0f + 30.0f * row);
                DrawOutlinedRectangle(SampleCellFill, SampleCellOutline, corner, corner + Vec2(30.0f, 20.0f));
            }
        DrawOutlinedCircle(SampleCellFill, SampleCellOutline, Vec2(160.0f, 25.0f), 12.0f);
        DrawBezier(SampleCurveColour, Vec2(140.0f, 70.0f), Vec2(150.0f, 45.0f), Vec2(175.0f, 75.0f),
                   Vec2(190.0f, 50.0f), 16, 1.0f, Vec2(8.0f, 10.0f));
    }
};

// A swatch over a canvas, over a tree of three nested rows opened down to
// the deepest.
Ptr<CUIContainer> SampleColourContent()
{
    Ptr<CUIContainerOrder> content(new CUIContainerOrder);
    Ptr<CUIControlColor> swatch(new CUIControlColor(false, true, ColorHDR(SampleColour, SampleIntensity), -1));
    swatch->m_id = SampleColourId;
    swatch->SetObserver(&GUISampleControlObserver);
    content->Add(Ptr<CUIItem>(swatch), UniString(), -1, false);
    content->Add(Ptr<CUIItem>(new CUISampleCanvas), UniString(), -1, false);
    Ptr<CUIContainerTree> tree(new CUIContainerTree);
    const int top = tree->AddRow(UniString(L"Tree"), -1);
    const int branch = tree->AddRow(UniString(L"Branch"), top);
    tree->SetItemOpened(tree->AddRow(UniString(L"Leaf"), branch), true);
    content->Add(Ptr<CUIItem>(tree), UniString(), -1, true);
    return Ptr<CUIContainer>(content);
}

// The default skin with a bar colour of the sample's own and the read-only
// colours of the list and the chooser.
Ptr<CUIWindowSkin> SampleSkin()
{
    Ptr<CUIWindowSkin> skin(new CUIWindowSkin(*GUIFormsManager.m_defaultSkin));
    skin->m_colors[GUIWindowColorComboBackground] = SampleBarColour;
    // Rows that cannot be chosen, and a read-only chooser, in the read-only
    // grey.
    const unsigned readOnly = skin->GetColor(GUIWindowColorPrimaryRO);
    skin->m_colors[GUIWindowColorPrimaryROListBox] = readOnly;
    skin->m_colors[GUIWindowColorPrimaryROComboBox] = readOnly;
    return skin;
}

// Where a control was last drawn: the swatch and the canvas keep their own
// record of it.
void DrawnRectangle(CUIControl& control, Vec2& position, Vec2& size)
{
    position = control.m_renderPosition;
    size = control.m_renderSize;
    if (const CUIControlColor* swatch = dynamic_cast<CUIControlColor*>(&control))
    {
        // The swatch's area: two lines of the skin font.
        const float h = GFontRender.GetFontHeight(control.GetSkinFont());
        position = swatch->m_swatchOrigin;
        size = Vec2(control.m_layoutSize.x - 6.0f, 2.0f * h);
    }
    else if (const CUIControlCanvas* canvas = dynamic_cast<CUIControlCanvas*>(&control))
    {
        position = canvas->m_origin;
        size = canvas->m_size;
    }
}

// Logs the focusable controls below the item, in no particular order, by
// their id, caption or hint.
void LogSampleControls(const Ptr<CUIItem>& item)
{
    for (const Ptr<CUIItem>& child : item->m_children)
    {
        if (CUIControl* control = dynamic_cast<CUIControl*>(child.Get()); control && control->AllowFocus())
        {
            String caption = control->m_id.IsEmpty() ? control->GetAsSimpleString() : control->m_id;
            if (caption.IsEmpty())
                caption = String::FromLocString(control->m_hint);
            Vec2 position, size;
            DrawnRectangle(*control, position, size);
            GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: item %s '%s' at (%.0f, %.0f) size %.0f x %.0f%s\n",
                              control->GetClassName(), caption.c_str(), position.x, position.y, size.x, size.y,
                              control->m_hasFocus ? " focus" : "");
        }
        LogSampleControls(child);
    }
}

// The id of "ui_sample dialog", within the int's range.
int DialogId(const String& text)
{
    const long id = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(id, INT_MIN, INT_MAX));
}

bool UISampleCommand(CCommands::ECommandCall mode, const TDynArray<String>& args, CCommands::CCommandCallReturn& result)
{
    if (mode == CCommands::eCommandCallHelp)
    {
        result.m_text = CommandUISample + String(" [layout | dialog <kind> [id]]");
        return true;
    }
    if (args.Count() >= 2 && args[1] == ArgumentLayout)
    {
        LogUISampleLayout();
        return true;
    }
    if (args.Count() >= 2 && args[1] == ArgumentDialog)
        return OpenUISampleDialog(args.Count() >= 3 ? args[2] : String(), args.Count() >= 4 ? DialogId(args[3]) : -1);
    // Tab keeps to the first window's controls.
    Ptr<CUIControlButton> ok;
    const Ptr<CUIWindow> first = OpenSampleWindow(L"UI sample", CUIWindow::DefaultAlign, SampleContent(ok),
                                                  CUIWindow::DefaultFlags | CUIWindow::WINDOW_KEEP_FOCUS);
    first->SetSkin(SampleSkin());
    // Two columns: the buttons' and the value controls'.
    first->SetFixedWidth(2.0f * SampleWidth);
    OpenSampleWindow(L"UI sample 2", CUIForms::AlignRight, Ptr<CUIContainer>(new CUIContainerOrder),
                     CUIWindow::DefaultFlags);
    // Apart from the first, whose keys walk only its own buttons.
    // Tall enough for the tree's three rows.
    OpenSampleWindow(L"UI sample 3", CUIForms::AlignMiddle, SampleColourContent(), CUIWindow::DefaultFlags)
        ->SetFixedHeight(SampleColourHeight);
    const Ptr<CUIWindow> editor =
        OpenSampleWindow(L"Editor controls", CUIForms::AlignRight | CUIForms::AlignMiddle,
                         SampleEditorControls(&GUISampleControlObserver), CUIWindow::DefaultFlags);
    editor->SetFixedWidth(SampleEditorWidth);
    // Clear of the second window above it and the menu bar below it on a
    // small screen: the controls scroll.
    editor->SetFixedHeight(SampleEditorHeight);
    first->SetFocus(true, true);
    // The default button holds the focus, not the window's first control.
    ok->SetGlobalFocus();
    OpenSampleMenu();
    return true;
}

// Both layout passes, repeated until the size they give is the one they
// were given (the first round has no size yet).
void LayOut(CUIWindow& window)
{
    for (int round = 0; round < 4; ++round)
    {
        window.PrecalculateSize();
        if (!window.PreCalculate(window.m_size))
            return;
    }
}
} // namespace

void RegisterUISampleCommand()
{
    GCommands.RegisterFunction(CommandUISample, UISampleCommand,
                               CCommands::eCommandCallExecute | CCommands::eCommandCallHelp);
}

void LogUISampleLayout()
{
    for (const auto& bar : GUIFormsManager.m_minimizedWindows)
        GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: window '%s' minimized bar (%.0f, %.0f) size %.0f x %.0f\n",
                          bar.first->m_caption.ToString().c_str(), bar.second.m_barPosition.x,
                          bar.second.m_barPosition.y, bar.second.m_barSize.x, bar.second.m_barSize.y);
    if (const auto* menu = GUIFormsManager.m_menus.Find(GUISampleMenu))
    {
        const Ptr<CUIFormsManager::CMenuItem>& bar = menu->second->m_root;
        GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: menu bar at (%.0f, %.0f) size %.0f x %.0f\n",
                          bar->m_position.x, bar->m_position.y, bar->m_size.x, bar->m_size.y);
        const Ptr<CUIFormsManager::CMenuItem>& open = GUIFormsManager.m_openItem;
        if (open && open->m_parent && open->m_menu == menu->second)
            GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: menu list at (%.0f, %.0f) size %.0f x %.0f\n",
                              open->m_position.x, open->m_position.y, open->m_size.x, open->m_size.y);
    }
    for (const Ptr<CUIWindow>& window : GUIFormsManager.m_shownWindows)
    {
        LayOut(*window);
        const bool focus = GUIFormsManager.m_focusWindow == window;
        GLogSystem.PrintF(
            nullptr, LOG_INFO, "UI sample: window '%s' at (%.0f, %.0f) size %.0f x %.0f caption %.0f inset %.0f%s\n",
            window->m_caption.ToString().c_str(), window->m_position.x, window->m_position.y, window->m_size.x,
            window->m_size.y, window->m_captionSize.y, window->m_buttonInset, focus ? " focus" : "");
        LogSampleControls(Ptr<CUIItem>(window));
    }
    GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: quality setting '%s'\n", GUISampleQuality.c_str());
    GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: dialogs open %d\n", CUIDialogs::m_dialogsActive);
    GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: history '%s' '%s'\n",
                      VEditorMaterialsTextureLast.GetName().c_str(), VEditorMaterialsTextureLast.GetValue().c_str());
}
