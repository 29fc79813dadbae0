#pragma once
// Stand-in for the application shell until it exists: it defines the shell's
// services that the core uses (core/log/ShellServices.h) and the system object
// (engine/shell/System.h). The setters below stand for the frame loop's timer
// and for setting the two console variables (defaults: "1" and the empty
// text); tests use them, and they go away with the stand-in.

class UniString;

namespace ShellStandIn
{
    void SetEngineTime(float seconds);
    void SetUIFontAlwaysUpper(bool upper);
    // Main thread only, like the console variable it stands for.
    void SetLocalisationForceCondition(const UniString& condition);
} // namespace ShellStandIn
