#pragma once
// IVuriviruWindow: what a Vuriviru node knows of a UI window drawn inside it.
// The UI toolkit stands above Vuriviru; its window implements this interface
// and a node only holds a counted handle and asks it to render.
//
// Threads: main thread only; the handle's counts change under the
// process-wide count lock (PtrGuardianMultiThreadsSafe).

#include "core/base/Ptr.h"
#include "core/base/RefCounted.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"

class IVuriviruWindow : public CRefCountedObject
{
public:
    // Renders the window at position, moved by offset, clipped to clip
    // (none when null).
    virtual void Render(const Vec2& position, const Vec2& offset, const Rect* clip) = 0;
};

using IVuriviruWindowPtr = Ptr<IVuriviruWindow, PtrGuardianMultiThreadsSafe>;
