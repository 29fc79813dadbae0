#pragma once
// Stand-in for the UI forms manager until the UI toolkit is built: what
// start-up, the frame and shutdown call, under the real names. The UI toolkit
// replaces this file. Input: keys, characters and mouse moves are taken only
// while m_takesInput is set.

#include "core/math/Vector.h"

#include "core/messaging/EventListener.h"

struct SDL_Cursor;

class CUIFormsManager : public IEventListener
{
public:
    // "eventViewportResized" would rebuild the forms; there are none.
    bool ProcessEvent(String, void*, int, float) override { return true; }

    void Init() {}
    void Enable(bool) {}
    void Render() {}
    void Shutdown() {}
    void SetCursor(SDL_Cursor*) {}
    bool KeyUsable(int) const { return m_takesInput; }
    bool KeyEvent(int, bool) { return m_takesInput; }
    bool CharEvent(int) { return m_takesInput; }
    bool MouseMove(const Vec2&) { return m_takesInput; }

    bool m_takesInput = false;
};

inline CUIFormsManager GUIFormsManager;

class CUIItem
{
public:
    // Destroys the items whose destruction was deferred.
    static void PerformDestroy() {}
};
