#pragma once
// Stand-in for Vuriviru until it is built: what start-up, the frame and
// shutdown call, under the real names. No Vuriviru file starts (StartFile
// gives -1, GetById null), so the loading screen's steps are skipped.
// SendEvents, the world tick's first call, records its name in
// GStandInCalls. The least font renderer is FontRenderStandIn.h, included
// here for the callers of both. The Vuriviru subsystem replaces this file
// and its source.

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/base/RefCounted.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/vuriviru/FontRenderStandIn.h"

#include <cstdint>

enum ESortGroup : uint32_t;

// A Vuriviru object; its named items are objects too.
class CVuriviruObject : public CRefCountedObject
{
public:
    CVuriviruObject* FindItem(const String&, bool) { return nullptr; }
    void Render(float) {}
    void ForceStart(float, float, bool) {}

    bool m_visible = true;
};

class CVuriviruManager
{
public:
    void Init() {}
    void Tick() {}
    void Render() {}
    void Shutdown() {}
    // Delivers the queued Vuriviru events; there are none.
    static void SendEvents();
    int StartFile(String, float, float, bool, bool) { return -1; }
    void Stop(int, float) {}
    Ptr<CVuriviruObject> GetById(int) { return Ptr<CVuriviruObject>(); }
    void SetDelta(bool, Ptr<CVuriviruObject>, float) {}
    void SetUseSafeViewport(Ptr<CVuriviruObject>, bool) {}
    int CountUsedTextures(String) { return 0; }
    String GetUsedTexture(int) { return String(); }
    bool KeyUsable(int) const { return false; }
    bool KeyEvent(int, bool) { return false; }
    bool MouseMove(const Vec2&) { return false; }
};

extern CVuriviruManager GVuriviruManager;

class CVuriviruRender
{
public:
    static void Init(unsigned) {}
    static void Shutdown() {}
};
