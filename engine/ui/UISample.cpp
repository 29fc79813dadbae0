// The sample windows of "ui_sample", their menu bar and clipboard data, and
// the lines that game-run tests read: the layout, the windows' focus,
// visibility and minimising, the menu choices and the clipboard's changes.
#include "engine/ui/UISample.h"

#include "core/log/Log.h"
#include "engine/console/Commands.h"
#include "engine/console/Globals.h"
#include "engine/ui/UIClipboard.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIWindow.h"

namespace
{
const String CommandUISample("ui_sample");
const String ArgumentLayout("layout");
constexpr float SampleWidth = 240.0f;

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

Ptr<CUIWindow> OpenSampleWindow(const wchar_t* caption, int align)
{
    Ptr<CUIWindow> window(
        new CUIWindow(Ptr<CUIContainer>(new CUIContainerOrder), UniString(caption), CUIWindow::DefaultFlags, align));
    window->m_observer = &GUISampleObserver;
    // Wide enough for the caption beside the boxes.
    window->SetFixedWidth(SampleWidth);
    window->SetVisible(true);
    return window;
}

bool UISampleCommand(CCommands::ECommandCall mode, const TDynArray<String>& args, CCommands::CCommandCallReturn& result)
{
    if (mode == CCommands::eCommandCallHelp)
    {
        result.m_text = CommandUISample + String(" [layout]");
        return true;
    }
    if (args.Count() >= 2 && args[1] == ArgumentLayout)
    {
        LogUISampleLayout();
        return true;
    }
    const Ptr<CUIWindow> first = OpenSampleWindow(L"UI sample", CUIWindow::DefaultAlign);
    OpenSampleWindow(L"UI sample 2", CUIForms::AlignRight);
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
    }
}
