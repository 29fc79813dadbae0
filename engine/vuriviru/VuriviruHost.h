#pragma once
// IVuriviruHost (GVuriviruHost): what the Vuriviru trees and their manager
// need of the game that runs them: the pause word, the frame number, the
// loading state, the cursor and the left button, the world camera, the
// stereo view, a ray cast through the physics world, the key-binding
// placeholders of texts and the script calls events and entity cursors
// become. The shell installs its own (engine/shell/run/ShellVuriviruHost.h);
// the default is never paused or loading, counts the manager's ticks as
// frames, has the cursor at (0, 0) with no button held, no camera, no world
// to cast rays in, and no scripts to call.
//
// Threads: main thread, as the trees.

#include "core/base/InstalledService.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"

#include <cstdint>

class CVuriviruObject;

// What drawing needs of the world's current camera: its world matrix (the
// inverse of its view), its view-projections (the world's and the second,
// the weapon's) and its position.
struct SVuriviruRenderCamera
{
    Matrix m_world = Matrix::Identity();
    Matrix m_viewProj = Matrix::Identity();
    Matrix m_secondViewProj = Matrix::Identity();
    Vec3 m_position{0.0f, 0.0f, 0.0f};
};

// The view of the world's active camera while it renders in stereo.
struct SVuriviruStereoView
{
    Vec3 m_position;
    Vec3 m_direction; // unit, the way the camera looks
    float m_near = 0.0f;
};

class IVuriviruHost
{
public:
    virtual ~IVuriviruHost() = default;
    // Non-zero while the game is paused.
    virtual uint32_t GetPauseWord() const { return 0; }
    // Non-zero while a level, save or restart load is under way.
    virtual int GetLoadingState() const { return 0; }
    // The number of the frame being made; rectangles are cached by it.
    virtual uint32_t GetFrameNumber() const;
    // The mouse position in render pixels, y down.
    virtual Vec2 GetMousePosition() const { return Vec2(0.0f, 0.0f); }
    // Whether the key or button of that engine code is held.
    virtual bool IsKeyDown(int) const { return false; }
    // The active camera's view; false without a camera or stereo.
    virtual bool GetStereoView(SVuriviruStereoView&) const { return false; }
    // Casts the segment through the physics world with that collision
    // filter word; the fraction along it of the first hit, false on a miss.
    virtual bool CastRay(const Vec3&, const Vec3&, uint32_t, float&) const { return false; }
    // Where the world's camera is; false without one.
    virtual bool GetCameraPosition(Vec3&) const { return false; }
    // The world's current camera for drawing; false without one.
    virtual bool GetRenderCamera(SVuriviruRenderCamera&) const { return false; }
    // The camera's stereo shift of a depth; 0 without a camera or stereo.
    virtual float GetStereoShift(float) const { return 0.0f; }
    // The text with its key-binding placeholders replaced by the keys.
    virtual UniString MessageCheckKeyCodes(const UniString& text) const { return text; }
    // One Vuriviru event for the script object of that id: the root
    // script's AgentEvent(id, 19, "VuriviruEvent", the node's id, the node,
    // the name, the parameter). A call that fails is logged by the script
    // host.
    virtual void SendScriptEvent(int, CVuriviruObject*, const String&, int) {}
    // qm_User.EntityVuriviruActiveChanged(playingId, active).
    virtual void EntityVuriviruActiveChanged(int, bool) {}
};
extern constinit TInstalledService<IVuriviruHost> GVuriviruHost;
