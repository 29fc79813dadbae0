#pragma once
// The scripts' render and debug managers: SquirrelBind::CQRender (QRender:
// viewport and safe region, fades of the world's camera, the surround clear,
// occluder switches), SquirrelBind::CDebug (Debug: a code timer, error lines,
// the world-destruction report, slow time, the value tweaker, debug texts and
// shapes, screen projection, localised strings, type-path matching) and
// SquirrelBind::CVisualDebug (QVisualDebug, which hands its arguments to
// GVisualDebug), and the script class of the developer tree window
// (CSquirrelTreeWindow).
//
// The camera keeps four fade slots; each frame it draws the largest and
// clears them all, so a lasting fade is set every frame. Slots above 3 do
// nothing.
//
// Failure: results only (0, false, (0, 0, -1)); only a tree window made
// without a caption string raises a script error.
// Threads: the thread that runs the VM; s_Time is a plain static.

#include "core/base/String.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "external/squirrel/include/squirrel.h"
#include "squirrel/host/ScriptObject.h"

#include <cstdint>

namespace SquirrelBind
{
namespace CQRender
{
float GetViewportWidth();
float GetViewportHeight();
float GetSafeRegionX();
float GetSafeRegionY();
float GetSafeRegionW();
float GetSafeRegionH();
void FadeToBlack(unsigned slot, float opacity);
void ClearSurroundMonitors();
bool ActivateOccluder(const char* name, bool active);
} // namespace CQRender

class CDebug
{
public:
    static void TimerStart();
    static float TimerEnd();
    static bool IsDebuggerConnected();
    // Logs the text at warning (true) or error priority.
    static void HandleError(const char* text, bool warning);
    static void MsgBox(int kind, const char* text);
    // Logs what a destroyed world left; false only when agents remain.
    static bool CheckWorldIsEmpty();
    static void SlowTime(float multiplier);
    static unsigned long DebugGetCurrentThreadId();
    // Empty in this build: no debugger is stopped, no profiler counts.
    static void CodeDebugBreak() {}
    static void CodeDebugBreakForced() {}
    static void StartProfiler(const char*) {}
    static void StopProfiler(const char*) {}
    static void CountProfiler(const char*, int) {}
    // Draws nothing: only the 2D line is drawn.
    static void DrawLine(float, float, float, float, float, float, unsigned) {}

    static void TweakInt(const char* name, int value, CScriptObject callback);
    static void TweakFloat(const char* name, float value, CScriptObject callback);
    static void TweakVec(const char* name, float x, float y, float z, CScriptObject callback);
    static void TweakFloatBoundings(const char* name, float value, float minimum, float maximum,
                                    CScriptObject callback);
    static void TweakIntBoundings(const char* name, int value, int minimum, int maximum, CScriptObject callback);
    static void TweakVecBoundings(const char* name, float x, float y, float z, float minimum, float maximum,
                                  CScriptObject callback);
    static int GetTweakInt(const char* name);
    static float GetTweakFloat(const char* name);
    static Vec3 GetTweakVec(const char* name);
    static void StopTweaking(const char* name);

    // Screen text in the debug font, its top-left corner at (x, y); the lines
    // of a text with newlines print one below the other.
    static void PrintText2D(const char* text, float x, float y, unsigned colour);
    static void PrintText3D(const char* text, float x, float y, float z, unsigned colour);
    static void DrawLine2D(float x0, float y0, float x1, float y1, unsigned colour);
    static void DrawRect2D(float x0, float y0, float x1, float y1, unsigned colour);
    static void DrawCircle2D(float x, float y, float radius, unsigned colour);
    static void DrawCircle(float x, float y, float z, float radius, unsigned colour);
    static void DrawSphere(float x, float y, float z, float radius, unsigned colour);
    static void DrawBox(unsigned colour, float px, float py, float pz, float qw, float qx, float qy, float qz, float hx,
                        float hy, float hz);
    static void DrawFilledBox(unsigned colour, float px, float py, float pz, float qw, float qx, float qy, float qz,
                              float hx, float hy, float hz);

    // What DrawSpotlight hands the line renderer.
    struct SSpotlight
    {
        uint32_t m_outerColour;
        uint32_t m_innerColour;
        Matrix m_frame;
        float m_innerRange;
        float m_outerRange;
        float m_innerAngle; // radians, converted with 3.14
        float m_outerAngle;
    };
    static SSpotlight Spotlight(unsigned colour, float px, float py, float pz, float qw, float qx, float qy, float qz,
                                float range, float angle1, float angle2);
    static void DrawSpotlight(unsigned colour, float px, float py, float pz, float qw, float qx, float qy, float qz,
                              float range, float angle1, float angle2);
    static void DrawControlZone(float x, float y, float z, float heading, float halfAngleDegrees, float innerRadius,
                                float outerRadius, float midRadius, unsigned colour);
    // The frame of a position and a rotation (w, x, y, z).
    static Matrix Frame(float px, float py, float pz, float qw, float qx, float qy, float qz);

    // Pixels of the point (y from the bottom) and its depth; (0, 0, -1)
    // when it cannot be projected.
    static Vec3 ProjectPointToScreen(float x, float y, float z);
    static CScriptObject GetLocString(const char* key);
    // Paths and patterns split at "."; a pattern part "*" matches any part.
    static bool MatchTypeInfoPath(const char* path, const char* pattern);
    // The script host calls the callback (the third value) when the console
    // variable named by the second changes.
    static SQInteger Listen2CVar(HSQUIRRELVM vm);

    static inline uint64_t s_Time = 0;
};

// The script constructor of CSquirrelTreeWindow: a new window with the
// caption (the one argument, a string) owned by the instance, whose release
// hook, ReleaseTreeWindow, deletes it.
SQInteger ConstructTreeWindow(HSQUIRRELVM vm);
SQInteger ReleaseTreeWindow(SQUserPointer window, SQInteger size);

// Register QRender; Debug; QVisualDebug; CSquirrelTreeWindow.
void RegisterRender();
void RegisterDebug();
void RegisterVisualDebug();
void RegisterTreeWindow();
} // namespace SquirrelBind
