#pragma once
// The in-game console as the input client reaches it. The client offers the
// console every key, character and mouse motion before the UI and the key
// bindings, skips the player's look, move and held-key commands while it is
// open, and prints the binding list on it. The console sits above input and
// installs itself (GInputConsole) when it is built; without one a closed
// console that takes nothing answers, and the list is printed nowhere.
//
// Threads: the main thread.

#include "core/base/InstalledService.h"
#include "core/math/Vector.h"

class IInputConsole
{
public:
    virtual bool IsOpen() const = 0;
    // Whether the console would take this key; asked before the key is routed.
    virtual bool KeyUsable(int key) const = 0;
    // Each true when the console took the event.
    virtual bool KeyEvent(int key, bool down) = 0;
    virtual bool CharEvent(int character) = 0;
    virtual bool MouseMove(const Vec2& position) = 0;
    // One output line, its newline included.
    virtual void PrintLine(const char* text) = 0;

protected:
    ~IInputConsole() = default;
};

// The installed console, else the closed one.
extern constinit TInstalledService<IInputConsole> GInputConsole;
inline IInputConsole& GetInputConsole() { return GInputConsole.Get(); }
