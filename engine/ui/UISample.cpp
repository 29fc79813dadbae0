// The sample windows of "ui_sample", their menu bar and clipboard data, the
// first window's labels and buttons, and the lines that game-run tests
// read: the layout with the focusable controls, the windows' focus,
// visibility and minimising, the menu choices, the clipboard's changes and
// the buttons' clicks and values.
#include "engine/ui/UISample.h"

#include "core/log/Log.h"
#include "engine/console/Commands.h"
#include "engine/console/Globals.h"
#include "engine/ui/UIClipboard.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIDialog.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIItemObserver.h"
#include "engine/ui/UIWindow.h"
#include "engine/ui/UIWindowSkin.h"
#include "game/GlobalNames.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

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

// Logs the buttons' clicks and values; "Close" removes the second window.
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
        GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: value of '%s': %s\n", control->GetAsSimpleString().c_str(),
                          control->GetAsSimpleString().c_str());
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

// Labels (three lines, a line cut with "...", a picture, a bar at 60 %)
// over a row of buttons.
Ptr<CUIContainer> SampleContent()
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
    Ptr<CUIContainerOrder> buttons(new CUIContainerOrder(false));
    Ptr<CUIControlButton> ok = SampleButton(CaptionOk, false);
    ok->m_hint = UniString(L"Logs a click");
    buttons->Add(Ptr<CUIItem>(ok), UniString(), -1, false);
    buttons->Add(Ptr<CUIItem>(SampleButton(CaptionToggle, true)), UniString(), -1, false);
    buttons->Add(Ptr<CUIItem>(SampleButton(CaptionClose, false)), UniString(), -1, false);
    content->Add(Ptr<CUIItem>(buttons), UniString(), -1, false);
    return Ptr<CUIContainer>(content);
}

// The default skin with a bar colour of the sample's own.
Ptr<CUIWindowSkin> SampleSkin()
{
    Ptr<CUIWindowSkin> skin(new CUIWindowSkin(*GUIFormsManager.m_defaultSkin));
    skin->m_colors[GUIWindowColorComboBackground] = SampleBarColour;
    return skin;
}

// Logs the focusable controls below the item, in no particular order.
void LogSampleControls(const Ptr<CUIItem>& item)
{
    for (const Ptr<CUIItem>& child : item->m_children)
    {
        if (CUIControl* control = dynamic_cast<CUIControl*>(child.Get()); control && control->AllowFocus())
        {
            const String caption = control->GetAsSimpleString();
            GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: item %s '%s' at (%.0f, %.0f) size %.0f x %.0f%s\n",
                              control->GetClassName(),
                              caption.IsEmpty() ? String::FromLocString(control->m_hint).c_str() : caption.c_str(),
                              control->m_renderPosition.x, control->m_renderPosition.y, control->m_renderSize.x,
                              control->m_renderSize.y, control->m_hasFocus ? " focus" : "");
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
    // Tab keeps to the first window's buttons.
    const Ptr<CUIWindow> first = OpenSampleWindow(L"UI sample", CUIWindow::DefaultAlign, SampleContent(),
                                                  CUIWindow::DefaultFlags | CUIWindow::WINDOW_KEEP_FOCUS);
    first->SetSkin(SampleSkin());
    OpenSampleWindow(L"UI sample 2", CUIForms::AlignRight, Ptr<CUIContainer>(new CUIContainerOrder),
                     CUIWindow::DefaultFlags);
    first->SetFocus(true, true);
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
    GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: dialogs open %d\n", CUIDialogs::m_dialogsActive);
}
