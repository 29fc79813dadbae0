#pragma once
// A virtual X server (Xvfb) of a test's own, on a free display it picks
// itself, one screen of the given size, optionally dumped into a folder
// (-fbdir: the screen as an XWD file, "Xvfb_screen0", that the test can read
// while a game draws). The games the test starts reach it through DISPLAY.
// Start fails (false) when the server did not start within ten seconds; the
// server's output is in the log file. Stop, or the destructor, asks it to end, so that
// it removes its display's lock.
//
// Threads: the test's main thread.

#include <string>
#include <sys/types.h>

class CVirtualDisplay
{
public:
    CVirtualDisplay() = default;
    ~CVirtualDisplay() { Stop(); }
    CVirtualDisplay(const CVirtualDisplay&) = delete;
    CVirtualDisplay& operator=(const CVirtualDisplay&) = delete;

    bool Start(unsigned width, unsigned height, const std::string& log, const std::string& screenFolder = "");
    void Stop();

    // ":<number>", for DISPLAY.
    std::string Name() const { return ":" + std::to_string(m_display); }

private:
    int m_display = 0;
    pid_t m_server = 0;
};
