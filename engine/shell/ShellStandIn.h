#pragma once
// Stand-in for the application shell until it exists: it defines the shell's
// services that the core uses (core/log/ShellServices.h) and the system object
// (engine/shell/System.h). The two services that are settings read their
// console variables, ui_font_always_upper and d_loc_force_condition (globals
// of the game's globals unit, which every program linking this links too).
// The setter below stands for the frame loop's timer; tests use it, and it
// goes away with the stand-in.

namespace ShellStandIn
{
void SetEngineTime(float seconds);
} // namespace ShellStandIn
