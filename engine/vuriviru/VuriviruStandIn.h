#pragma once
// Stand-in for the Vuriviru manager and the font renderer until they are
// built: what start-up, the frame and shutdown call, under the real names.
// The nodes are real (VuriviruObject.h). No Vuriviru file starts (StartFile
// gives -1, GetById finds only trees entered into m_playing), so the loading
// screen's steps are skipped. Fonts take the one size set in m_fontHeight and
// m_fontMaxWidth (0 unless a test sets them) and draw nothing; with
// m_recording set, printed lines (from CFontRender::Print, Print3D and
// FontRenderHelper::Print alike) are kept in m_printed so tests can read what
// was drawn. SendEvents, the world tick's first call, records its name in
// GStandInCalls. The Vuriviru subsystem replaces this file and its source.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Ptr.h"
#include "core/base/RefCounted.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/vuriviru/VuriviruObject.h"

#include <cstdint>

enum ESortGroup : uint32_t;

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
    // The tree playing under the id, or null.
    CVuriviruObjectPtr GetById(int playingId) const;
    // Sets a property of the node of that id in the tree; false when the
    // tree has no such node or the property is unknown.
    bool SetProperty(const CVuriviruObjectPtr& tree, const String& nodeId, const String& property, const String& value);
    // The same on the tree playing under the id; false for an unknown id.
    bool SetProperty(int playingId, const String& nodeId, const String& property, const String& value);
    void SetDelta(bool, Ptr<CVuriviruObject>, float) {}
    void SetUseSafeViewport(Ptr<CVuriviruObject>, bool) {}
    int CountUsedTextures(String) { return 0; }
    String GetUsedTexture(int) { return String(); }
    bool KeyUsable(int) const { return false; }
    bool KeyEvent(int, bool) { return false; }
    bool MouseMove(const Vec2&) { return false; }

    // The playing trees by their ids; nothing starts one yet, tests enter them.
    TMap<int, CVuriviruObjectPtr> m_playing;
};

extern CVuriviruManager GVuriviruManager;

class CVuriviruRender
{
public:
    static void Init(unsigned) {}
    static void Shutdown() {}
};

class CFontRender
{
public:
    enum EFontFlags
    {
        eFontFlagRoundDown = 1
    };
    void Init() {}
    void Shutdown() {}
    void UnloadFonts() {}
    // One printed line.
    struct SPrinted
    {
        Vec2 m_position;
        unsigned m_colour;
        String m_text;
        String m_font;
        int m_group;
        int m_flags = 0;
        float m_scale = 1.0f;
        // Print3D: the label's world position and its offset in pixels.
        bool m_world = false;
        Vec3 m_worldPosition{0.0f, 0.0f, 0.0f};
        Vec2 m_offset{0.0f, 0.0f};
    };

    float GetFontHeight(const String&) const { return m_fontHeight; }
    float GetFontMaxWidth(const String&) const { return m_fontMaxWidth; }
    void Print(Vec2 position, unsigned colour, const char* text, const String& font, EFontFlags flags, int group,
               float scale, float, void*, int);
    // A label at a world position (debug drawing).
    void Print3D(Vec3 position, unsigned colour, const char* text, const String& font, EFontFlags flags,
                 const Vec2& offset, ESortGroup group);

    float m_fontHeight = 0.0f;
    float m_fontMaxWidth = 0.0f;
    bool m_recording = false;
    TDynArray<SPrinted> m_printed;
};

extern CFontRender GFontRender;

namespace FontRenderHelper
{
// Prints a text at a screen position with GFontRender (which, standing in,
// only records it).
template <class TChar>
void Print(Vec2 position, unsigned colour, const TChar* text, const String& font, CFontRender::EFontFlags flags,
           ESortGroup group, float scale, float, TDynArray<unsigned>*, unsigned)
{
    GFontRender.Print(position, colour, text, font, flags, static_cast<int>(group), scale, 0.0f, nullptr, 0);
}
} // namespace FontRenderHelper
