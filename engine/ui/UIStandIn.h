#pragma once
// Stand-in for the UI forms manager until the UI toolkit is built: what
// start-up, the frame and shutdown call, under the real names. The UI toolkit
// replaces this file.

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
};

inline CUIFormsManager GUIFormsManager;

class CUIItem
{
public:
    // Destroys the items whose destruction was deferred.
    static void PerformDestroy() {}
};
