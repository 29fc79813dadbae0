// The sample windows of "ui_sample" and the layout lines that game-run
// tests read.
#include "engine/ui/UISample.h"

#include "core/log/Log.h"
#include "engine/console/Commands.h"
#include "engine/console/Globals.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIWindow.h"

namespace
{
const String CommandUISample("ui_sample");
const String ArgumentLayout("layout");

// Logs the destruction of the sample windows.
class CUISampleObserver final : public CUIWindowObserver
{
public:
    void OnWindowDestroyed(Ptr<CUIWindow> window) override
    {
        GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: window '%s' destroyed\n",
                          window->m_caption.ToString().c_str());
    }
};
CUISampleObserver GUISampleObserver;

Ptr<CUIWindow> OpenSampleWindow(const wchar_t* caption, int align)
{
    Ptr<CUIWindow> window(
        new CUIWindow(Ptr<CUIContainer>(new CUIContainerOrder), UniString(caption), CUIWindow::DefaultFlags, align));
    window->m_observer = &GUISampleObserver;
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
    for (const Ptr<CUIWindow>& window : GUIFormsManager.m_shownWindows)
    {
        LayOut(*window);
        const bool focus = GUIFormsManager.m_focusWindow == window;
        GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: window '%s' at (%.0f, %.0f) size %.0f x %.0f%s\n",
                          window->m_caption.ToString().c_str(), window->m_position.x, window->m_position.y,
                          window->m_size.x, window->m_size.y, focus ? " focus" : "");
    }
}
