#pragma once
// The UI forms manager as the input client reaches it. After the console
// has had its turn the client offers it each key that it wants (KeyUsable,
// asked before the key is routed; a key reaches KeyEvent only then, with the
// locked-cursor mode off and no save being written), each typed character
// and each absolute mouse movement; a true answer means the UI consumed the
// event and nobody else gets it. The UI toolkit sits above input; the shell
// installs the forms manager (GInputForms). Without one nothing is taken.
//
// Threads: the main thread.

#include "core/base/InstalledService.h"
#include "core/math/Vector.h"

class IInputForms
{
public:
    virtual bool KeyUsable(int key) = 0;
    virtual bool KeyEvent(int key, bool down) = 0;
    virtual bool CharEvent(int character) = 0;
    virtual bool MouseMove(const Vec2& position) = 0;

protected:
    ~IInputForms() = default;
};

// The installed forms manager, else one that takes nothing.
extern constinit TInstalledService<IInputForms> GInputForms;
inline IInputForms& GetInputForms() { return GInputForms.Get(); }
