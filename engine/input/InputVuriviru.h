#pragma once
// The Vuriviru manager as the input client reaches it: after the console and
// the UI forms, it is offered the keys it asks for and every mouse motion.
// Vuriviru sits above input and installs itself (GInputVuriviru) when it
// starts; without it nothing is wanted or taken.
//
// Threads: the main thread.

#include "core/base/InstalledService.h"
#include "core/math/Vector.h"

class IInputVuriviru
{
public:
    // Whether a playing tree would take this key; asked before it is routed.
    virtual bool KeyUsable(int key) const = 0;
    // Each true when a playing tree took the event.
    virtual bool KeyEvent(int key, bool down) = 0;
    virtual bool MouseMove(const Vec2& position) = 0;

protected:
    ~IInputVuriviru() = default;
};

// The installed manager, else one that takes nothing.
extern constinit TInstalledService<IInputVuriviru> GInputVuriviru;
inline IInputVuriviru& GetInputVuriviru() { return GInputVuriviru.Get(); }
