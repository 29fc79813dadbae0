// Stand-in for the language refresh until it is built: it applies only the
// language's configuration file ("config_<code>.cfg" in the localisation
// folder) and remembers the applied language; the localisation database,
// fonts and localised choice lists are not touched. The safe-mode question is
// the real one. The language refresh replaces this file.
#include "core/localisation/LocStringParser.h"
#include "engine/console/CVar.h"
#include "engine/console/Commands.h"
#include "engine/shell/ShellGlobals.h"
#include "engine/shell/System.h"

#include <SDL.h>

bool CSystem::RefreshLanguage(bool force)
{
    const String language = VLanguage.GetValue();
    if (!force && language == m_appliedLanguage)
        return false;
    GCommands.ExecuteFile(String::PrintfToString("%sconfig_%s.cfg", StringUniFilesDirectory.c_str(), language.c_str()));
    m_appliedLanguage = language;
    return true;
}

bool CSystem::SafeModeChooseEnglish()
{
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
    };
    const SDL_MessageBoxData box = {SDL_MESSAGEBOX_INFORMATION,
                                    nullptr,
                                    "Vexmoor - Safe Mode",
                                    "Do you want to set english language?",
                                    2,
                                    buttons,
                                    nullptr};
    int chosen = 0;
    return SDL_ShowMessageBox(&box, &chosen) == 0 && chosen == 1;
}
