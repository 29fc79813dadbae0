#pragma once
// Stand-in for the in-game console until it is built: its start, render and
// stop calls, and the input client's calls (it takes no key, character or
// mouse move, is never open and prints nothing), under the real names. The
// console replaces this file.

#include "core/math/Vector.h"

class CConsole
{
public:
    enum EConsoleColor
    {
        eConsoleColorNormal = 0
    };

    void Init() {}
    void PostRenderInit() {}
    void Render() {}
    void Shutdown() {}
    bool KeyUsable(int) const { return false; }
    bool KeyEvent(int, bool) { return false; }
    bool CharEvent(int) { return false; }
    bool MouseMove(const Vec2&) { return false; }
    // True while the console is open.
    bool Frame() { return false; }
    void PrintF(const char*, EConsoleColor, const char*, ...) {}
};

inline CConsole GConsole;
