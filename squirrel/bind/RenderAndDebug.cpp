/*
 * Gives scripts render, debug and visual-debug functions and a tree window class, mostly by
 * turning plain numbers into engine types and passing them to global services. Shapes and text go
 * to the line and font renderers; boxes and spotlights get their placement from Frame. The Tweak
 * functions hand a named CSquirrelVar to the value tweaker, and the GetTweak functions read it
 * back by that name; without a tweaker they do nothing or answer zero. TimerStart and TimerEnd
 * share one stored time, so TimerStart has to come first. The Register functions at the end bind
 * the script names.
 */
#include "squirrel/bind/RenderAndDebug.h"

#include "core/localisation/LocStringTable.h"
#include "core/log/Log.h"
#include "core/log/messagebox/MessageBox.h"
#include "core/system/SystemThread.h"
#include "core/system/Timer.h"
#include "engine/devtools/SquirrelTreeWindow.h"
#include "engine/devtools/SquirrelValueTweaker.h"
#include "engine/render/Render.h"
#include "engine/render/SortGroups.h"
#include "engine/shell/System.h"
#include "engine/visibility/LineRender.h"
#include "engine/visibility/RenderScene.h"
#include "engine/visibility/visualdebug/VisualDebug.h"
#include "engine/visibility/FontRender.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/World.h"
#include "engine/resource/GeometryBaseRes.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/bind/ScriptText.h"
#include "squirrel/host/SqPlusDispatch.h"
#include "squirrel/host/SquirrelImpl.h"

namespace SquirrelBind
{
namespace
{
// Limits the index that FadeToBlack uses on the camera's m_fades, so it must not exceed the size
// of that array.
constexpr unsigned FadeSlots = 4;
const char* const DebugFont = "generic";
// Degrees to radians as the spotlight and the control zone take them.
constexpr float SpotlightDegrees = 3.14f / 180.0f;
// Not interchangeable with the spotlight's factor, which uses 3.14: 90 degrees become 1.5708 here
// and 1.57 there.
constexpr float ControlZoneDegrees = 0.017453292f;
// The bits of the spotlight's inner colour that differ from its outer one.
constexpr uint32_t SpotlightInnerMask = 0x7F33FF;

// Can be null, so the callers test the result before they use it.
CEntityCamera* Camera() { return GWorld->GetCamera(); }

// Null as long as the script host has no implementation object. Offer, Tweaked and StopTweaking
// depend on this test to stay harmless then.
CSquirrelValueTweaker* Tweaker() { return GSquirrel.m_impl ? GSquirrel.m_impl->GetValueTweaker() : nullptr; }

// The Tweak functions all end here. Without a tweaker the variable is dropped, and a later
// GetTweak call answers its zero value.
void Offer(const CSquirrelVar& variable)
{
    if (CSquirrelValueTweaker* tweaker = Tweaker())
        tweaker->TweakVar(variable);
}

// A String must not be built from a null pointer, so a missing name becomes an empty one.
String Name(const char* name) { return String(name ? name : ""); }

// Returns the tweaker's own variable, or null when there is no tweaker or it knows no such name.
// The getters read it at once and do not keep the pointer.
CSquirrelVar* Tweaked(const char* name)
{
    CSquirrelValueTweaker* tweaker = Tweaker();
    return tweaker ? tweaker->GetVar(name) : nullptr;
}

// A box centred on the origin: half sizes 1, 2, 3 give one that measures 2 by 4 by 6. Frame then
// turns it and moves it into place.
Box HalfExtents(float hx, float hy, float hz) { return Box(Vec3(-hx, -hy, -hz), Vec3(hx, hy, hz)); }

// An empty tag type, like the two below it: each gives one script class its own C++ type to
// register under.
struct SRenderClass
{
};
struct SDebugClass
{
};
struct SVisualDebugClass
{
};

// --- QVisualDebug: the registry's operations with the text as a String ---
void AddLine(const char* name, unsigned id, CScriptObject a, CScriptObject b, unsigned colour, float lifetime)
{
    GVisualDebug.AddLine(name ? name : "", id, a.GetVector(), b.GetVector(), colour, lifetime);
}
void AddSphere(const char* name, unsigned id, CScriptObject centre, float radius, int colour, float lifetime)
{
    // The colour arrives signed here; the cast keeps its bits, so 0xFF000000 passed as a negative
    // int is still the same colour.
    GVisualDebug.AddSphere(name ? name : "", id, centre.GetVector(), radius, static_cast<unsigned>(colour), lifetime);
}
void AddBox(const char* name, unsigned id, CScriptObject centre, CScriptObject size, unsigned colour, float lifetime)
{
    GVisualDebug.AddBox(name ? name : "", id, centre.GetVector(), size.GetVector(), colour, lifetime);
}
void AddCone(const char* name, unsigned id, CScriptObject position, CScriptObject direction, float angle, float length,
             unsigned colour, float lifetime)
{
    GVisualDebug.AddCone(name ? name : "", id, position.GetVector(), direction.GetVector(), angle, length, colour,
                         lifetime);
}
void AddText(const char* name, unsigned id, CScriptObject position, const char* text, float offsetX, float offsetY,
             unsigned colour, float lifetime)
{
    GVisualDebug.AddText(name ? name : "", id, position.GetVector(), StringOf(text), offsetX, offsetY, colour,
                         lifetime);
}
// Takes the registry's remover as a template argument, so each use is a plain function that
// StaticFunc can bind, with the null check on the name written once. RegisterVisualDebug makes one
// per shape kind.
template <void (CVisualDebug::*Remove)(const char*, unsigned)>
void RemoveShape(const char* name, unsigned id)
{
    (GVisualDebug.*Remove)(name ? name : "", id);
}
void ClearShapes() { GVisualDebug.Clear(); }
} // namespace

// --- QRender ---

namespace CQRender
{
float GetViewportWidth() { return static_cast<float>(GRender.m_renderWidth); }
float GetViewportHeight() { return static_cast<float>(GRender.m_renderHeight); }
float GetSafeRegionX() { return static_cast<float>(GRender.m_safeX); }
float GetSafeRegionY() { return static_cast<float>(GRender.m_safeY); }
float GetSafeRegionW() { return static_cast<float>(GRender.m_safeWidth); }
float GetSafeRegionH() { return static_cast<float>(GRender.m_safeHeight); }

// Stores the opacity as given, without clamping it. Slots other than 0 to 3 are ignored, and so is
// the call when there is no camera. A negative slot becomes a huge unsigned number and fails the
// same test.
void FadeToBlack(unsigned slot, float opacity)
{
    if (CEntityCamera* camera = Camera(); camera && slot < FadeSlots)
        camera->m_fades[slot] = opacity;
}

void ClearSurroundMonitors()
{
    if (CEntityCamera* camera = Camera())
        camera->RequestClearSurroundMonitors();
}

// The occluder is looked up by name in the BSP of the world's render scene, whose answer is passed
// on.
bool ActivateOccluder(const char* name, bool active)
{
    return GWorld->GetRenderScene()->m_bsp.ActiveOccluder(StringOf(name), active);
}
} // namespace CQRender

// --- Debug ---

void CDebug::TimerStart() { s_Time = QZSys::GetTSCValue(); }

// Seconds since the latest TimerStart: 5,000,000 ticks at 2,000,000,000 per second give 0.0025.
// The subtraction comes before the conversion to float, which could not hold a large counter
// exactly. The stored time is left alone, so repeated calls measure from the same start, while a
// nested TimerStart moves it.
float CDebug::TimerEnd()
{
    return static_cast<float>(QZSys::GetTSCValue() - s_Time) / static_cast<float>(QZSys::GetTSCFrequency());
}

bool CDebug::IsDebuggerConnected() { return GSquirrel.IsDebuggerConnected(); }

void CDebug::HandleError(const char* text, bool warning)
{
    // The text is passed as an argument to "%s", not as the format, so a percent sign in a
    // script's message is printed as it is.
    GLogSystem.PrintF(nullptr, warning ? LOG_WARNING : LOG_ERROR, "%s", text ? text : "");
}

// Only a negative kind reports the text; 0 and above do nothing.
void CDebug::MsgBox(int kind, const char* text)
{
    if (kind < 0)
        GDoError(text ? text : "");
}

// Meant for after the world's teardown, as its first message says. The result depends on the
// agents alone: leftover entities are logged one by one but do not make it false.
bool CDebug::CheckWorldIsEmpty()
{
    bool empty = true;
    if (GWorld->GetAgentsCount() > 0)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Some agents remain in world after it is destroyed!\n");
        empty = false;
    }
    constexpr uint32_t MaskStaticMesh = CEntity::TYPE_MESH | CEntity::TYPE_STATICMESH;
    const uint32_t count = GWorld->GetEntityTableSize();
    // Walks the whole entity table by slot; free slots come back as null and are skipped.
    for (uint32_t slot = 0; slot < count; ++slot)
    {
        CEntity* entity = GWorld->GetEntity(static_cast<int>(slot));
        // Entities with id 0 and sound carriers are not reported as leftovers, and neither are
        // cameras just below.
        if (!entity || entity->GetId() == 0 || (entity->m_stateFlags & CEntity::STATE_SOUND_CARRIER))
            continue;
        const uint32_t type = static_cast<uint32_t>(entity->m_type);
        if (type & CEntity::TYPE_CAMERA)
            continue;
        if (type & CEntity::TYPE_PARTICLE_EMITTER)
        {
            // No emitter entity fades or holds particles until the effects
            // build one.
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Emitter exist! fading %d, particles: %d", 0, 0);
        }
        else if ((type & MaskStaticMesh) == MaskStaticMesh)
        {
            // A mesh may have no resource, in which case an empty path is printed. The path's
            // temporary text lives until the PrintF call ends, so the pointer is valid for it.
            const CGeometryBaseRes* resource = static_cast<CEntityStaticMesh*>(entity)->GetResource();
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Mesh exist! Resource: %s",
                              resource ? resource->GetPath().AsString().c_str() : "");
        }
        else
        {
            // A transform id of -1 means that the entity is detached, printed as 1.
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Entity exist! type: %d, detached: %d \n", static_cast<int>(type),
                              entity->m_transformId == -1 ? 1 : 0);
        }
    }
    return empty;
}

void CDebug::SlowTime(float multiplier) { GSystem.SetTimeMultiplier(multiplier); }

unsigned long CDebug::DebugGetCurrentThreadId() { return static_cast<unsigned long>(QZSys::GetCurrentThreadId()); }

// The name is the key under which GetTweakInt finds the value again and StopTweaking ends it. The
// callback travels inside the variable.
void CDebug::TweakInt(const char* name, int value, CScriptObject callback)
{
    Offer(CSquirrelVar(Name(name), int32_t(value), callback));
}

void CDebug::TweakFloat(const char* name, float value, CScriptObject callback)
{
    Offer(CSquirrelVar(Name(name), value, callback));
}

void CDebug::TweakVec(const char* name, float x, float y, float z, CScriptObject callback)
{
    Offer(CSquirrelVar(Name(name), Vec3(x, y, z), callback));
}

// The order is value, minimum, maximum. The value is not checked against the limits here.
void CDebug::TweakFloatBoundings(const char* name, float value, float minimum, float maximum, CScriptObject callback)
{
    Offer(CSquirrelVar(Name(name), value, minimum, maximum, callback));
}

void CDebug::TweakIntBoundings(const char* name, int value, int minimum, int maximum, CScriptObject callback)
{
    Offer(CSquirrelVar(Name(name), int32_t(value), int32_t(minimum), int32_t(maximum), callback));
}

// One minimum and one maximum are given for the vector as a whole, not a pair per component.
void CDebug::TweakVecBoundings(const char* name, float x, float y, float z, float minimum, float maximum,
                               CScriptObject callback)
{
    Offer(CSquirrelVar(Name(name), Vec3(x, y, z), minimum, maximum, callback));
}

// Returns 0 for an unknown name too, so a script cannot tell that from a variable whose value is
// 0. The float and vector getters behave alike.
int CDebug::GetTweakInt(const char* name)
{
    const CSquirrelVar* variable = Tweaked(name);
    return variable ? variable->GetInt() : 0;
}

float CDebug::GetTweakFloat(const char* name)
{
    const CSquirrelVar* variable = Tweaked(name);
    return variable ? variable->GetFloat() : 0.0f;
}

Vec3 CDebug::GetTweakVec(const char* name)
{
    const CSquirrelVar* variable = Tweaked(name);
    return variable ? variable->GetVec() : Vec3(0.0f, 0.0f, 0.0f);
}

void CDebug::StopTweaking(const char* name)
{
    if (CSquirrelValueTweaker* tweaker = Tweaker())
        tweaker->StopTweaking(name, true);
}

// The position is taken in screen space and the text drawn left-aligned, in the same SG_HUD3 group
// as the 2D lines and rectangles.
void CDebug::PrintText2D(const char* text, float x, float y, unsigned colour)
{
    GFontRender.PrintMultiLine(Vec2(x, y), colour, text ? text : "", String(DebugFont),
                               CFontRender::FONT_FLAG_PIXEL_SNAP, CFontRender::TEXT_ALIGN_LEFT, SG_HUD3, 1.0f, 0.0f,
                               nullptr, 1.0f, CFontRender::TEXT_SMALL_BR_OFF);
}

// Takes a world position, but uses the same font and sort group as the 2D text.
void CDebug::PrintText3D(const char* text, float x, float y, float z, unsigned colour)
{
    GFontRender.Print3D(Vec3(x, y, z), colour, text ? text : "", String(DebugFont), CFontRender::FONT_FLAG_PIXEL_SNAP,
                        Vec2(0.0f, 0.0f), SG_HUD3);
}

void CDebug::DrawLine2D(float x0, float y0, float x1, float y1, unsigned colour)
{
    GLineRender.DrawLine(colour, Vec2(x0, y0), Vec2(x1, y1), SG_HUD3);
}

void CDebug::DrawRect2D(float x0, float y0, float x1, float y1, unsigned colour)
{
    GLineRender.DrawRect2D(colour, Vec2(x0, y0), Vec2(x1, y1), SG_HUD3);
}

// The renderer's call takes a 3D centre, so z is filled with 0. Unlike the 2D line and rectangle,
// it is given no sort group.
void CDebug::DrawCircle2D(float x, float y, float radius, unsigned colour)
{
    GLineRender.DrawCircle2D(static_cast<int>(colour), Vec3(x, y, 0.0f), radius);
}

void CDebug::DrawCircle(float x, float y, float z, float radius, unsigned colour)
{
    GLineRender.DrawCircle(static_cast<int>(colour), Vec3(x, y, z), radius, SG_ComposeMaterial);
}

void CDebug::DrawSphere(float x, float y, float z, float radius, unsigned colour)
{
    GLineRender.DrawGeosphere(colour, Vec3(x, y, z), radius, 2, false, SG_Translucent1);
}

// Builds a matrix from a position and a quaternion given w first. The rotation fills the upper 3
// by 3 part and the position the last row. The quaternion must have unit length, or the shape is
// distorted. The identity 1, 0, 0, 0 leaves just the move; w = z = 0.7071, a quarter turn about z,
// makes the first row 0, -1, 0, 0 and the second 1, 0, 0, 0.
Matrix CDebug::Frame(float px, float py, float pz, float w, float x, float y, float z)
{
    return Matrix{{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y), 0, //
                   2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x), 0, //
                   2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y), 0, //
                   px, py, pz, 1}};
}

// The arguments are colour, centre, quaternion with w first, and half sizes. The box is built
// around the origin and placed by the matrix, so the half sizes run along its own axes.
void CDebug::DrawBox(unsigned colour, float px, float py, float pz, float qw, float qx, float qy, float qz, float hx,
                     float hy, float hz)
{
    GLineRender.DrawBox(static_cast<int>(colour), HalfExtents(hx, hy, hz), Frame(px, py, pz, qw, qx, qy, qz),
                        SG_Translucent1);
}

// Takes the same arguments as DrawBox but draws in another sort group, SG_ComposeMaterial instead
// of SG_Translucent1.
void CDebug::DrawFilledBox(unsigned colour, float px, float py, float pz, float qw, float qx, float qy, float qz,
                           float hx, float hy, float hz)
{
    GLineRender.DrawFilledBox(static_cast<int>(colour), HalfExtents(hx, hy, hz), Frame(px, py, pz, qw, qx, qy, qz),
                              SG_ComposeMaterial);
}

// Works out the values without drawing. The inner range is 96 percent of the outer: 10 gives 9.6.
// The inner colour flips the masked bits: 0xFFFFFFFF becomes 0xFF80CC00, with the top byte
// unchanged. An angle of 45 degrees becomes 0.785.
CDebug::SSpotlight CDebug::Spotlight(unsigned colour, float px, float py, float pz, float qw, float qx, float qy,
                                     float qz, float range, float angle1, float angle2)
{
    return SSpotlight{colour, colour ^ SpotlightInnerMask, Frame(px, py, pz, qw, qx, qy, qz), range * 0.96f,
                      range,  angle1 * SpotlightDegrees,   angle2 * SpotlightDegrees};
}

// angle1 ends up as the inner angle and angle2 as the outer one; they are not sorted, so the
// caller has to give them in that order.
void CDebug::DrawSpotlight(unsigned colour, float px, float py, float pz, float qw, float qx, float qy, float qz,
                           float range, float angle1, float angle2)
{
    const SSpotlight s = Spotlight(colour, px, py, pz, qw, qx, qy, qz, range, angle1, angle2);
    GLineRender.DrawSpotlight(s.m_outerColour, static_cast<int>(s.m_innerColour), s.m_frame, s.m_innerRange,
                              s.m_outerRange, s.m_innerAngle, s.m_outerAngle);
}

// Only the half angle is converted from degrees, 60 becoming about 1.0472. The heading is passed
// on as it comes. Note the order of the radii: inner, outer, then middle.
void CDebug::DrawControlZone(float x, float y, float z, float heading, float halfAngleDegrees, float innerRadius,
                             float outerRadius, float midRadius, unsigned colour)
{
    GLineRender.DrawControlZone(static_cast<int>(colour), Vec3(x, y, z), heading, halfAngleDegrees * ControlZoneDegrees,
                                innerRadius, outerRadius, midRadius);
}

Vec3 CDebug::ProjectPointToScreen(float x, float y, float z)
{
    Vec3 screen(0.0f, 0.0f, -1.0f);
    const CEntityCamera* camera = Camera();
    // Without a camera, or when the projection fails, the answer is the fixed vector with z = -1,
    // whatever the projection left in screen.
    if (!camera || !camera->ProjectToScreen(screen, Vec3(x, y, z)))
        return Vec3(0.0f, 0.0f, -1.0f);
    return screen;
}

// Looks the key up in the string table and converts the localised text to a String before it
// becomes a script string.
CScriptObject CDebug::GetLocString(const char* key)
{
    return CScriptObject(String::FromLocString(GLocStringTable.GetString(StringOf(key))).c_str());
}

// Compares two dotted paths part by part, where "*" in the pattern stands for exactly one whole
// part. "Weapon.Rifle.Ammo" matches "Weapon.*.Ammo" but not "Weapon.*", which has two parts
// against three. A star inside a part, as in "Ri*", is compared as plain text.
bool CDebug::MatchTypeInfoPath(const char* path, const char* pattern)
{
    TDynArray<String> pathParts;
    TDynArray<String> patternParts;
    const String dot(".");
    StringOf(path).Split(dot, pathParts);
    StringOf(pattern).Split(dot, patternParts);
    // Besides ruling out paths of another depth, this keeps the loop's index valid for both
    // arrays.
    if (pathParts.Count() != patternParts.Count())
        return false;
    for (uint32_t i = 0; i < patternParts.Count(); ++i)
        if (patternParts[i] != String("*") && patternParts[i] != pathParts[i])
            return false;
    return true;
}

// Bound as a raw function: slot 2 holds the variable's name and slot 3 the script object that
// listens. Returning 0 means that the script gets no value.
SQInteger CDebug::Listen2CVar(HSQUIRRELVM vm)
{
    const SQChar* name = nullptr;
    sq_getstring(vm, 2, &name);
    GSquirrel.ListenToCVar(name, CScriptObject::CopyFromStack(3));
    return 0;
}

void RegisterRender()
{
    SqPlus::SQClassDefNoConstructor<SRenderClass>("QRender")
        .StaticFunc(&CQRender::GetViewportHeight, "GetViewportHeight")
        .StaticFunc(&CQRender::GetViewportWidth, "GetViewportWidth")
        .StaticFunc(&CQRender::GetSafeRegionX, "GetSafeRegionX")
        .StaticFunc(&CQRender::GetSafeRegionY, "GetSafeRegionY")
        .StaticFunc(&CQRender::GetSafeRegionW, "GetSafeRegionW")
        .StaticFunc(&CQRender::GetSafeRegionH, "GetSafeRegionH")
        .StaticFunc(&CQRender::ActivateOccluder, "ActivateOccluder")
        .StaticFunc(&CQRender::FadeToBlack, "FadeToBlack")
        .StaticFunc(&CQRender::ClearSurroundMonitors, "ClearSurroundMonitors");
}

// Scripts see a few functions under other names: DebugGetCurrentThreadId is GetCurrentThreadId,
// and CodeDebugBreak is DebugBreak.
void RegisterDebug()
{
    SqPlus::SQClassDefNoConstructor<SDebugClass>("Debug")
        .StaticFunc(&CDebug::ProjectPointToScreen, "ProjectPointToScreen")
        .StaticFunc(&CDebug::MatchTypeInfoPath, "MatchTypeInfoPath")
        .StaticFunc(&CDebug::GetLocString, "GetLocString")
        .StaticFunc(&CDebug::DrawRect2D, "DrawRect2D")
        .StaticFunc(&CDebug::DrawLine, "DrawLine")
        .StaticFunc(&CDebug::DrawLine2D, "DrawLine2D")
        .StaticFunc(&CDebug::DrawSphere, "DrawSphere")
        .StaticFunc(&CDebug::DrawCircle, "DrawCircle")
        .StaticFunc(&CDebug::DrawCircle2D, "DrawCircle2D")
        .StaticFunc(&CDebug::DrawControlZone, "DrawControlZone")
        .StaticFunc(&CDebug::DrawSpotlight, "DrawSpotlight")
        .StaticFunc(&CDebug::DrawBox, "DrawBox")
        .StaticFunc(&CDebug::DrawFilledBox, "DrawFilledBox")
        .StaticFunc(&CDebug::PrintText3D, "PrintText3D")
        .StaticFunc(&CDebug::PrintText2D, "PrintText2D")
        .StaticFunc(&CDebug::TweakInt, "TweakInt")
        .StaticFunc(&CDebug::TweakFloat, "TweakFloat")
        .StaticFunc(&CDebug::TweakVec, "TweakVec")
        .StaticFunc(&CDebug::TweakFloatBoundings, "TweakFloatBoundings")
        .StaticFunc(&CDebug::GetTweakInt, "GetTweakInt")
        .StaticFunc(&CDebug::GetTweakFloat, "GetTweakFloat")
        .StaticFunc(&CDebug::StopTweaking, "StopTweaking")
        .StaticFunc(&CDebug::DebugGetCurrentThreadId, "GetCurrentThreadId")
        .StaticFunc(&CDebug::CodeDebugBreak, "DebugBreak")
        .StaticFunc(&CDebug::CodeDebugBreakForced, "DebugBreakForced")
        .StaticFunc(&CDebug::SlowTime, "SlowTime")
        .StaticFunc(&CDebug::MsgBox, "MsgBox")
        .StaticFunc(&CDebug::CheckWorldIsEmpty, "CheckWorldIsEmpty")
        .StaticFunc(&CDebug::StartProfiler, "StartProfiler")
        .StaticFunc(&CDebug::StopProfiler, "StopProfiler")
        .StaticFunc(&CDebug::CountProfiler, "CountProfiler")
        .StaticFunc(&CDebug::HandleError, "HandleError")
        .StaticFunc(&CDebug::IsDebuggerConnected, "IsDebuggerConnected")
        .StaticFunc(&CDebug::TimerStart, "TimerStart")
        .StaticFunc(&CDebug::TimerEnd, "TimerEnd");
}

// The functions bound here are the wrappers above, not the registry's own methods, because
// StaticFunc has no object to call a method on.
void RegisterVisualDebug()
{
    SqPlus::SQClassDefNoConstructor<SVisualDebugClass>("QVisualDebug")
        .StaticFunc(&ClearShapes, "Clear")
        .StaticFunc(&AddLine, "AddLine")
        .StaticFunc(&AddSphere, "AddSphere")
        .StaticFunc(&AddBox, "AddBox")
        .StaticFunc(&AddCone, "AddCone")
        .StaticFunc(&AddText, "AddText")
        .StaticFunc(&RemoveShape<&CVisualDebug::RemoveLine>, "RemoveLine")
        .StaticFunc(&RemoveShape<&CVisualDebug::RemoveSphere>, "RemoveSphere")
        .StaticFunc(&RemoveShape<&CVisualDebug::RemoveBox>, "RemoveBox")
        .StaticFunc(&RemoveShape<&CVisualDebug::RemoveCone>, "RemoveCone")
        .StaticFunc(&RemoveShape<&CVisualDebug::RemoveText>, "RemoveText");
}

// The window was made with new in ConstructTreeWindow, so delete is its match. Squirrel calls this
// when it releases the instance.
SQInteger ReleaseTreeWindow(SQUserPointer window, SQInteger)
{
    delete static_cast<CSquirrelTreeWindow*>(window);
    return 0;
}

SQInteger ConstructTreeWindow(HSQUIRRELVM vm)
{
    const SQChar* caption = nullptr;
    // Two stack entries mean the instance and one caption. The count is tested first, so slot 2 is
    // read only when it exists, and a bad call creates no window.
    if (sq_gettop(vm) != 2 || sq_getstring(vm, 2, &caption) < 0)
        return sq_throwerror(vm, "Invalid CSquirrelTreeWindow Constructor arguments");
    // The pointer must be set on the instance before a bound method is called, as the methods run
    // on it. The hook makes the instance own the window; without it the window would outlive the
    // script object and leak.
    sq_setinstanceup(vm, 1, new CSquirrelTreeWindow(caption));
    sq_setreleasehook(vm, 1, &ReleaseTreeWindow);
    return 0;
}

void RegisterTreeWindow()
{
    // The caption-taking constructor replaces the argument-free one.
    using T = CSquirrelTreeWindow;
    // The methods are bound directly to the native class, so they act on the pointer that
    // ConstructTreeWindow stored.
    SqPlus::SQClassDefNoConstructor<T>("CSquirrelTreeWindow")
        .RawFunc(&ConstructTreeWindow, "constructor", "*")
        .Func(&T::AddRootItem, "AddRootItem")
        .Func(&T::AddSubItem, "AddSubItem")
        .Func(&T::SetCaption, "SetCaption")
        .Func(&T::RemoveItem, "RemoveItem")
        .Func(&T::IsItemOpen, "IsItemOpen")
        .Func(&T::IsVisible, "IsVisible")
        .Func(&T::Toggle, "Toggle");
}
} // namespace SquirrelBind
