#pragma once
// CSystem, the application object, and its global GSystem. Until the shell is
// built, only the operation the job system calls exists, under its real name:
// PumpMessages handles pending window-system events so that the window stays
// responsive while the main thread waits for jobs; the stand-in pumps nothing.

class CSystem
{
public:
    void PumpMessages();
};

extern CSystem GSystem;
