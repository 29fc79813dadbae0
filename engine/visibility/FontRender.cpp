// The font renderer: the font map, the shaders, the button images and the
// forwarders to FontRenderHelper. Slots of the button images are filled
// once; a slot lent by the atlas keeps only the atlas texture's pointer
// (the atlas holds the reference), a loose one holds its texture's
// reference until Shutdown.
#include "engine/visibility/FontRender.h"

#include "core/base/Path.h"
#include "engine/console/CVar.h"
#include "engine/resource/FontRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ShaderRes.h"
#include "engine/resource/TextureRes.h"
#include "engine/visibility/FontRenderHelper.h"

#include <atomic>
#include <initializer_list>

// Names the atlas searched first for button images; while it is empty, FillButton goes straight to
// loose textures.
extern CVar VUITexturesAtlas;

CFontRender GFontRender;

namespace
{
// Stands in until a real host is installed: text gets no stereo shift, Print3D prints nothing
// because the projection fails, and button images come from loose textures because the atlas
// search finds none.
class CNoFontRenderHost final : public IFontRenderHost
{
public:
    float GetStereoShift(float) override { return 0.0f; }
    bool ProjectToScreen(Vec3&, const Vec3&) override { return false; }
    bool FindAtlasImage(const String&, const String&, SFontAtlasImage&) override { return false; }
};
constinit CNoFontRenderHost GNoFontRenderHost;

// Each component becomes one element of the resource path, so {"font", "OUTLINE"} asks for the
// font shader with OUTLINE as its second element. The reference obtained here is given back by
// Release in Shutdown.
CShaderRes* RequestShader(std::initializer_list<const char*> components)
{
    CPath path;
    for (const char* component : components)
        path.PushBack(String(component));
    return GShaderRes.GetRes(path, 0);
}

// Clearing the pointer makes a second call on the same member do nothing.
template <class T>
void Release(T*& resource)
{
    if (resource)
        resource->RemoveRef(0u);
    resource = nullptr;
}

// The label is recorded at its world position; the printed line completes
// that record.
template <class TChar>
unsigned Print3DAt(const Vec3& position, unsigned colour, const TChar* text, const String& font,
                   CFontRender::EFontFlags flags, const Vec2& offset, ESortGroup group)
{
    // The record is made before the projection, so a label that ends up off the screen is still
    // listed. -1 is the same "no record" value that Record returns, and RecordFragments ignores
    // it; testing m_recording here avoids copying the text when nobody is recording.
    const int record = !GFontRender.m_recording
                           ? -1
                           : GFontRender.Record(CFontRender::SPrinted{
                                 Vec2(0.0f, 0.0f), colour, FontRenderHelper::RecordedText(text), font,
                                 static_cast<int>(group), static_cast<int>(flags), 1.0f, true, position, offset});
    Vec3 screen;
    if (!text || !GFontRenderHost.Get().ProjectToScreen(screen, position))
        return 0;
    // The offset is added after the projection, so it is in screen units and does not shrink with
    // distance: a point projected to (400, 300) with offset (0, -20) prints at (400, 280).
    Vec2 at(screen.x + offset.x, screen.y + offset.y);
    return FontRenderHelper::PrintLine(&at, colour, text, FontRenderHelper::TextLen(text), font, flags, group, 1.0f,
                                       0.0f, nullptr, 0, record);
}
} // namespace

// constinit on both this and the default host means they are set up before any dynamic initialiser
// runs, so code in such an initialiser already finds a host.
constinit TInstalledService<IFontRenderHost> GFontRenderHost{GNoFontRenderHost};

// The position in this list is the button's number, so inserting or reordering names changes which
// image each number shows. Numbers 25 and 26 repeat the names at 1 and 6 but have slots of their
// own, filled separately. A list shorter than ButtonCount would leave null names at its end for
// FillButton to read.
const char* const CFontRender::ButtonNames[ButtonCount] = {
    "hud_a_button",           "hud_a_pad_l_stick",       "hud_a_pad_l_stick_up",    "hud_a_pad_l_stick_down",
    "hud_a_pad_l_stick_left", "hud_a_pad_l_stick_right", "hud_a_pad_r_stick",       "hud_a_pad_r_stick_up",
    "hud_a_pad_r_stick_down", "hud_a_pad_r_stick_left",  "hud_a_pad_r_stick_right", "hud_a_pad_button_down",
    "hud_a_pad_button_right", "hud_a_pad_button_left",   "hud_a_pad_button_up",     "hud_a_pad_dpad_up",
    "hud_a_pad_dpad_down",    "hud_a_pad_dpad_left",     "hud_a_pad_dpad_right",    "hud_a_pad_start",
    "hud_a_pad_back",         "hud_a_pad_l_trigger",     "hud_a_pad_r_trigger",     "hud_a_pad_l_bumper",
    "hud_a_pad_r_bumper",
    "hud_a_pad_l_stick", // the sticks again, under the numbers the markup gives them too
    "hud_a_pad_r_stick",
};

CFontRender::CFontRender() = default;

// Overwrites the three resource pointers without releasing them, so a repeated Init needs a
// Shutdown before it.
void CFontRender::Init()
{
    m_textAlpha = 1.0f;
    m_shader = RequestShader({"font"});
    m_outlineShader = RequestShader({"font", "OUTLINE"});
    m_defaultPage = GTexRes.GetDefaultRes();
}

// UnloadFonts takes m_lock itself, so it runs before the lock is taken here. Resetting every
// button slot, including the spare one at ButtonCount, lets a later GetButtonRes fill them afresh.
void CFontRender::Shutdown()
{
    UnloadFonts();
    Release(m_outlineShader);
    Release(m_shader);
    Release(m_defaultPage);
    CMutex::CScopedLock lock(&m_lock);
    for (SButtonSlot& slot : m_buttons)
    {
        if (slot.m_image.m_texture && !slot.m_image.m_flag)
            slot.m_image.m_texture->RemoveRef(0u);
        slot = SButtonSlot{};
    }
}

namespace
{
// Bumped by every UnloadFonts: the threads' recent look-ups made before it
// are stale.
std::atomic<uint32_t> GFontMapGeneration{1};

// A thread's last font look-ups: a name asked again (a frame asks the same
// few fonts for every control) skips the lock and the map. The name is held,
// so its interned text cannot be reused by another while it is cached.
struct SRecentFont
{
    String m_name;
    CFontRes* m_font = nullptr;
    // The shared generation starts at 1, so an unused slot with 0 cannot match a look-up.
    uint32_t m_generation = 0;
};
constexpr unsigned RecentFonts = 4;
thread_local SRecentFont GRecentFonts[RecentFonts];
// Slots are replaced in turn, not by last use: a fifth font name overwrites the first even if that
// one was just asked for.
thread_local unsigned GRecentFontNext = 0;
} // namespace

// A caller that keeps values worked out from fonts can store this number with them; a different
// number later means UnloadFonts has run and they must be worked out again.
uint32_t CFontRender::FontsGeneration() { return GFontMapGeneration.load(std::memory_order_acquire); }

// Drops the map's references, so font pointers got from GetFontRes earlier must not be kept across
// this call.
void CFontRender::UnloadFonts()
{
    CMutex::CScopedLock lock(&m_lock);
    for (const auto& entry : m_fonts)
        entry.second->RemoveRef(0);
    m_fonts.Clear();
    GFontMapGeneration.fetch_add(1, std::memory_order_acq_rel);
}

CFontRes* CFontRender::GetFontRes(const String& name)
{
    // Read before the map is searched. If UnloadFonts runs in between, the slot is stored under
    // the old number and simply misses next time; reading it afterwards could mark a font from
    // before the unload as current.
    const uint32_t generation = GFontMapGeneration.load(std::memory_order_acquire);
    for (const SRecentFont& recent : GRecentFonts)
    {
        if (recent.m_generation == generation && recent.m_name == name)
            return recent.m_font;
    }
    CFontRes* font = nullptr;
    {
        CMutex::CScopedLock lock(&m_lock);
        if (const auto* entry = m_fonts.Find(name))
            font = entry->second;
        else
        {
            // Loading under the lock means two threads asking for the same new font cannot both
            // insert it. The map keeps the reference until UnloadFonts. A failed request is not
            // stored, so the next one for that name asks the resource manager again.
            font = GFontRes.GetRes(name, 0);
            if (font)
                m_fonts.Insert(name, font);
        }
    }
    // Only fonts in the map are remembered: they stay until UnloadFonts.
    if (font)
    {
        SRecentFont& slot = GRecentFonts[GRecentFontNext++ % RecentFonts];
        slot.m_name = name;
        slot.m_font = font;
        slot.m_generation = generation;
    }
    return font;
}

bool CFontRender::FontHasChar(const String& font, unsigned code)
{
    const CFontRes* res = GetFontRes(font);
    return res && res->HasCharData(code);
}

// An unknown font measures 0 rather than failing; a line height of 40 at scale 0.5 gives 20.
float CFontRender::GetFontHeight(const String& font)
{
    const CFontRes* res = GetFontRes(font);
    return res ? res->m_lineHeight * res->m_scale : 0.0f;
}

float CFontRender::GetFontMaxWidth(const String& font)
{
    const CFontRes* res = GetFontRes(font);
    return res ? static_cast<float>(res->m_maxAdvance) * res->m_scale : 0.0f;
}

CUIImageInfo* CFontRender::GetButtonRes(int index)
{
    // The cast turns a negative index into a huge one (-1 becomes 4294967295), so one comparison
    // covers both ends. Out-of-range numbers get the spare last slot, which is not filled here, so
    // the result is never null but may have no texture.
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(ButtonCount))
        return &m_buttons[ButtonCount].m_image;
    CMutex::CScopedLock lock(&m_lock);
    // A slot whose image could not be found stays without a texture, so each later call tries
    // again.
    if (!m_buttons[index].m_image.m_texture)
        FillButton(index);
    return &m_buttons[index].m_image;
}

// GetButtonRes calls this with m_lock held. The atlas is tried first; a loose texture of the same
// name is the fallback when no atlas is named, the image is not in it or it has no texture.
void CFontRender::FillButton(int index)
{
    CUIImageInfo& image = m_buttons[index].m_image;
    const String name(ButtonNames[index]);
    const String& atlas = VUITexturesAtlas.GetValue();
    SFontAtlasImage found;
    if (!atlas.IsEmpty() && GFontRenderHost.Get().FindAtlasImage(atlas, name, found) && found.m_texture)
    {
        // The image takes the two corners of its area, not corner and size: a start of (0.25, 0.5)
        // with size (0.125, 0.125) ends at (0.375, 0.625).
        image = CUIImageInfo(found.m_texture, found.m_pixelSize, found.m_uv, found.m_uv + found.m_uvSize, true);
        return;
    }
    CTextureRes* texture = GTexRes.GetRes(name, 0);
    if (!texture)
        return;
    image.Set(texture, true);
}

float CFontRender::GetSize(const char* text, const String& font) { return FontRenderHelper::GetSize(text, font); }
float CFontRender::GetSize(const wchar_t* text, const String& font) { return FontRenderHelper::GetSize(text, font); }

Vec2 CFontRender::GetSizeMultiline(const char* text, const String& font)
{
    return FontRenderHelper::GetSizeMultiline(text, font);
}

Vec2 CFontRender::GetSizeMultiline(const wchar_t* text, const String& font)
{
    return FontRenderHelper::GetSizeMultiline(text, font);
}

// The position is a copy, so whatever the helper writes through the pointer does not reach the
// caller's value.
unsigned CFontRender::Print(Vec2 position, unsigned colour, const char* text, const String& font, EFontFlags flags,
                            ESortGroup group, float scale, float depth, TDynArray<unsigned>* values, int first)
{
    return FontRenderHelper::Print(&position, colour, text, font, flags, group, scale, depth, values,
                                   static_cast<unsigned>(first));
}

unsigned CFontRender::Print(Vec2 position, unsigned colour, const wchar_t* text, const String& font, EFontFlags flags,
                            ESortGroup group, float scale, float depth, TDynArray<unsigned>* values, int first)
{
    return FontRenderHelper::Print(&position, colour, text, font, flags, group, scale, depth, values,
                                   static_cast<unsigned>(first));
}

unsigned CFontRender::PrintMultiLine(Vec2 position, unsigned colour, const char* text, const String& font,
                                     EFontFlags flags, ETextAlign align, ESortGroup group, float scale, float depth,
                                     TDynArray<unsigned>* values, float lineSpacing, ETextSmallBr smallBr)
{
    return FontRenderHelper::PrintMultiLine(&position, colour, text, font, flags, align, group, scale, depth, values,
                                            lineSpacing, smallBr);
}

unsigned CFontRender::PrintMultiLine(Vec2 position, unsigned colour, const wchar_t* text, const String& font,
                                     EFontFlags flags, ETextAlign align, ESortGroup group, float scale, float depth,
                                     TDynArray<unsigned>* values, float lineSpacing, ETextSmallBr smallBr)
{
    return FontRenderHelper::PrintMultiLine(&position, colour, text, font, flags, align, group, scale, depth, values,
                                            lineSpacing, smallBr);
}

// Print3DAt fixes the scale at 1 and the depth at 0 and passes no values, so text for a 3D label
// must be complete already.
unsigned CFontRender::Print3D(Vec3 position, unsigned colour, const char* text, const String& font, EFontFlags flags,
                              const Vec2& offset, ESortGroup group)
{
    return Print3DAt(position, colour, text, font, flags, offset, group);
}

unsigned CFontRender::Print3D(Vec3 position, unsigned colour, const wchar_t* text, const String& font, EFontFlags flags,
                              const Vec2& offset, ESortGroup group)
{
    return Print3DAt(position, colour, text, font, flags, offset, group);
}

// Returns the new entry's index, which the printing code hands to RecordFragments later: with
// three entries already present, the fourth gets 3. The lock covers both the append and the count,
// so another thread's entry cannot shift the result.
int CFontRender::Record(const SPrinted& printed)
{
    if (!m_recording)
        return -1;
    CMutex::CScopedLock lock(&m_lock);
    m_printed.PushBack(printed);
    return static_cast<int>(m_printed.Count()) - 1;
}

// Takes the result of Record unchecked, as -1 is ignored. An index past the end, as after the list
// was emptied in the meantime, is dropped too.
void CFontRender::RecordFragments(int index, uint32_t first, uint32_t count)
{
    if (index < 0)
        return;
    CMutex::CScopedLock lock(&m_lock);
    if (static_cast<uint32_t>(index) < m_printed.Count())
    {
        m_printed[index].m_firstFragment = first;
        m_printed[index].m_fragmentCount = count;
    }
}
