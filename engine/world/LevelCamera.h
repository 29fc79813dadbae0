#pragma once
// The camera a level starts with, until a behaviour drives one: read from
// the level script's table (its Camera member) and placed into the world as
// the world's camera.
//
// The table, Z up, distances in metres, angles in degrees (every member may
// be left out and keeps the default of SLevelCamera; triples are arrays of
// three numbers, all within ±1000000):
//
//     Camera = { Position = [0, -9, 5], Target = [0, 0, 0.5], Fov = 60, Near = 0.1, Far = 100 }
//
// Failure: ReadLevelCamera answers false with the reason and leaves the
// camera untouched when a member does not read or the camera cannot see
// (fov outside 0..180, not 0 < near < far, target at the position).
//
// Thread-safety: the reading functions are plain functions over their
// arguments; CLevelCamera is used on the main thread.

#include "core/base/String.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/World.h"
#include "squirrel/host/ScriptObject.h"

#include <string>

// A camera as a level describes it to the world's camera.
struct SWorldSceneCamera
{
    Matrix m_view = Matrix::Identity();       // world to camera, looking along -z
    Matrix m_projection = Matrix::Identity(); // camera to clip space, clip depth 0..1
    float m_fov = 1.0f;                       // radians
    float m_nearZ = 0.1f;
    float m_farZ = 1000.0f;
};

struct SLevelCamera
{
    Vec3 m_position{0.0f, -5.0f, 2.0f};
    Vec3 m_target{0.0f, 0.0f, 0.0f};
    float m_fov = 60.0f; // vertical, degrees
    float m_nearZ = 0.1f;
    float m_farZ = 100.0f;
    Vec3 m_up{0.0f, 0.0f, 1.0f}; // the level's up: the top of the view
};

// Every number of a level table lies within this: the boxes and matrices
// made from positions, ranges and angles then stay finite.
inline constexpr float MaxLevelMagnitude = 1.0e6f;

// Reads count numbers from the table's member: a number for one, an array
// of that many numbers otherwise. A missing member keeps the numbers as they
// are. The reason ("<member> ...") when it does not read, else "".
std::string ReadLevelNumbers(const CScriptObject& table, const char* member, int count, float* numbers);

// Reads the camera table (not the level's table: its Camera member).
bool ReadLevelCamera(const CScriptObject& table, SLevelCamera& camera, String& error);

class CLevelCamera final
{
public:
    CLevelCamera() = default;
    ~CLevelCamera() { Remove(); }
    CLevelCamera(const CLevelCamera&) = delete;
    CLevelCamera& operator=(const CLevelCamera&) = delete;

    // Makes its camera entity the world's for a target of that aspect (width
    // over height), placed and looking as the level's camera does; r_nearZ
    // and r_farZ hold the level's planes meanwhile. Out of any world placed
    // into before.
    void PlaceInto(CWorld& world, const SLevelCamera& camera, float aspect);
    // Gives the world its own camera back and r_nearZ and r_farZ what they
    // were (nothing when not placed).
    void Remove();
    bool IsPlaced() const { return m_world != nullptr; }

    // The camera's view (looking along -z, +y the camera's up) and
    // projection (clip depth 0..1).
    static SWorldSceneCamera MakeCamera(const SLevelCamera& camera, float aspect);

private:
    CEntityCamera m_cameraEntity;
    CWorld* m_world = nullptr;              // where the camera entity is the camera
    CEntityCamera* m_worldCamera = nullptr; // the world's camera before
    float m_savedNearZ = 0.0f;              // r_nearZ and r_farZ before
    float m_savedFarZ = 0.0f;
};

// The camera the game starts with (the shell's): made from the level
// script's table q_Level once start-up is done, removed before the world
// goes.
inline CLevelCamera* GStartupCamera = nullptr;
inline constexpr const char* StartupLevelTable = "q_Level";
