#pragma once
// Stand-in for the UI forms manager until the UI toolkit's windows are built:
// what start-up, the frame, shutdown and the input client call, under the
// real names, with the default skin that items outside any window draw with
// (made by Init, released by Shutdown) and the hints recorded in m_hints.
// The input client reaches it through this header alone. Input: keys,
// characters and mouse moves are taken only while m_takesInput is set. The
// UI toolkit replaces this file.

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/base/UniString.h"
#include "core/math/Vector.h"
#include "core/messaging/EventListener.h"
#include "engine/ui/UIToolkitStandIn.h"

struct SDL_Cursor;

class CUIFormsManager : public IEventListener
{
public:
    // One hint request, as recorded.
    struct SHint
    {
        UniString m_text;
        float m_time;
        Vec2 m_position;
    };

    // "eventViewportResized" would rebuild the forms; there are none.
    bool ProcessEvent(String, void*, int, float) override { return true; }

    // Makes the default skin (with the engine's UI library).
    void Init();
    void Enable(bool) {}
    void Render() {}
    void Shutdown() { m_defaultSkin = nullptr; }
    void SetCursor(SDL_Cursor*) {}
    bool KeyUsable(int) const { return m_takesInput; }
    bool KeyEvent(int, bool) { return m_takesInput; }
    bool CharEvent(int) { return m_takesInput; }
    bool MouseMove(const Vec2&) { return m_takesInput; }
    // An empty text with time -1 at (-9999, -9999) hides the hint.
    void SetHint(UniString text, float time, Vec2 position) { m_hints.PushBack(SHint{text, time, position}); }

    bool m_takesInput = false;
    Ptr<CUIWindowSkin> m_defaultSkin; // null until Init
    TDynArray<SHint> m_hints;
};

inline CUIFormsManager GUIFormsManager;
