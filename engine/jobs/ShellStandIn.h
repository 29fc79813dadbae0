#pragma once
// Stand-in for the application shell's system object until the shell is
// built: only the operation the job system calls, under its real name.
// CSystem::PumpMessages handles pending window-system events so the window
// stays responsive while the main thread waits for jobs; here it pumps nothing.
// The shell's CSystem and GSystem replace this file and its source.

class CSystem
{
public:
    void PumpMessages();
};

extern CSystem GSystem;
