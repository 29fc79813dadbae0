/*
 * Connects the Vuriviru player to the engine: input, pause and frame state come in, script events
 * go out, and the camera and physics answer its spatial queries. Camera and ray queries return
 * false, or a zero shift, when the world, its camera or the physics world is absent. Events to the
 * scripts are dropped while scripts cannot take them. The object itself stores nothing.
 */
#include "engine/shell/run/ShellVuriviruHost.h"

#include "core/math/Matrix.h"
#include "engine/input/Client.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/physics/AgentEvents.h"
#include "engine/movement/MoveAgent.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/shell/System.h"
#include "engine/ui/UIMenus.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/World.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"

namespace
{
// The loading screen plays while start-up still builds the world, so the
// camera and ray queries here test for it.
class CShellVuriviruHost final : public IVuriviruHost
{
public:
    uint32_t GetPauseWord() const override { return GSystem.GetPauseWord(); }
    int GetLoadingState() const override { return GGameMenuManager.GetLoadingState(); }
    uint32_t GetFrameNumber() const override { return GSystem.GetFrameNumber(); }
    Vec2 GetMousePosition() const override { return GClient.GetCursorPosition(); }
    bool IsKeyDown(int code) const override { return GClient.IsKeyDown(code); }
    void SendScriptEvent(int squirrelId, CVuriviruObject* object, const String& name, int param) override
    {
        // The event is discarded here and not kept for later.
        if (!CMoveAgent::CanSendScriptEvents())
            return;
        // The script receives the arguments in this order: the event's kind, the object's id, the
        // object itself, the event name and the parameter. Without an object the id is an empty
        // text and the pointer is null, so the number of arguments stays the same.
        CMoveAgent::ScriptEvent(squirrelId, GAMEPLAY)
            .Argument("VuriviruEvent")
            .Argument(object ? object->id.c_str() : "")
            .Argument(static_cast<void*>(object))
            .Argument(name.c_str())
            .Argument(param);
    }
    void EntityVuriviruActiveChanged(int playingId, bool active) override
    {
        // The world table may not exist yet, or may not have a user entry; both are tested before
        // the lookup. The entry can also be present and hold null, hence the second test below.
        if (GSquirrel.m_world.IsNull() || !GSquirrel.m_world.Exist(GSQStr_qm_User))
            return;
        const CScriptObject user = GSquirrel.m_world.GetSubElement(GSQStr_qm_User);
        if (!user.IsNull())
            CScriptCallObject(user).CallMethod(GSQStr_EntityVuriviruActiveChanged).Argument(playingId).Argument(active);
    }
    UniString MessageCheckKeyCodes(const UniString& text) const override
    {
        return UIMenus().MessageCheckKeyCodes(text);
    }
    bool GetCameraPosition(Vec3& position) const override
    {
        const CEntityCamera* camera = GWorld ? GWorld->GetCamera() : nullptr;
        // The position is written only when there is a camera; on false the caller's value stays
        // as it was.
        if (camera)
            position = camera->GetWorldPosition();
        return camera != nullptr;
    }
    bool GetRenderCamera(SVuriviruRenderCamera& out) const override
    {
        const CEntityCamera* camera = GWorld ? GWorld->GetCamera() : nullptr;
        if (!camera)
            return false;
        // The view matrix takes world space to camera space, so its inverse is the camera's own
        // transform in the world.
        Math::MatInverseFull(&out.m_world, camera->GetView());
        out.m_viewProj = camera->GetViewProj();
        // A second projection from the same camera, in weapon mode and for the centre variant,
        // beside the ordinary one above.
        out.m_secondViewProj =
            camera->GetMatrix(CAMERA_MODE_WEAPON, CEntityCamera::MATRIX_VIEW_PROJ, CEntityCamera::VARIANT_CENTRE);
        out.m_position = camera->GetWorldPosition();
        return true;
    }
    float GetStereoShift(float depth) const override
    {
        const CEntityCamera* camera = GWorld ? GWorld->GetCamera() : nullptr;
        // Zero leaves the image unshifted, so a missing camera looks the same as no stereo offset.
        return camera ? camera->GetStereoShift(depth) : 0.0f;
    }
    bool GetStereoView(SVuriviruStereoView& view) const override
    {
        const CEntityCamera* camera = GWorld ? GWorld->GetCamera() : nullptr;
        // A camera with stereo off counts as no stereo view, and the output is left untouched.
        if (!camera || !camera->m_stereoOn)
            return false;
        // The camera's world transform looks down its negated third axis.
        Matrix world;
        Math::MatInverseFull(&world, camera->GetView());
        view.m_position = camera->GetWorldPosition();
        // The row is negated to point forward and then brought to length 1: a third row of (0, 0,
        // 2) gives the direction (0, 0, -1).
        view.m_direction = (-world.Row(2).Xyz()).Normalized();
        view.m_near = camera->GetNear();
        return true;
    }
    bool CastRay(const Vec3& from, const Vec3& to, uint32_t filter, float& fraction) const override
    {
        if (!GPhysicsWorld)
            return false;
        CPhysicsContactInfo hit;
        if (!GPhysicsWorld->Trace(Vec4(from, 0.0f), Vec4(to, 0.0f), filter, hit, false))
            return false;
        // Set only on a hit. A miss and an absent physics world both return false and leave the
        // caller's fraction alone, so it must not be read then.
        fraction = hit.m_fraction;
        return true;
    }
};
} // namespace

IVuriviruHost& ShellVuriviruHost()
{
    static CShellVuriviruHost host;
    return host;
}
