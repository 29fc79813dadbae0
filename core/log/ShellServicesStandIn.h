#pragma once
// Stand-in for the shell's services of ShellServices.h until the application
// shell and the console variables exist. The setters below stand for the
// frame loop's timer and for setting the two console variables (defaults:
// "1" and the empty text); they go away with this file.

class UniString;

namespace ShellStandIn
{
    void SetEngineTime(float seconds);
    void SetUIFontAlwaysUpper(bool upper);
    // Main thread only, like the console variable it stands for.
    void SetLocalisationForceCondition(const UniString& condition);
} // namespace ShellStandIn
