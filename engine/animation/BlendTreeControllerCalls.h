#pragma once
// What the libraries below the blend trees ask of a blend-tree controller:
// the animation library of the controller that drives a skeleton, and the
// movement behaviours of the controller they own. The controller lives in
// the blend trees' library above them, so the skeleton, its leaves, the
// animation events and the behaviours hold it as an opaque pointer and
// reach it through these calls, which that library installs when it makes
// its first controller. Until then the do-nothing calls answer: there is no
// controller to call.
//
// Threads: as the skeleton that holds the controller.

#include "core/base/InstalledService.h"
#include "core/base/String.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"

#include <cstdint>

class CBlendTreeController;
class CCreatureBlendTreeController;
namespace BinarySerialization
{
class CDeserializationBuffer;
class CSerializationBuffer;
} // namespace BinarySerialization

class IBlendTreeControllerCalls
{
public:
    // A leaf with that finish id ended a loop while weighted.
    virtual void OnAnimationFinished(CBlendTreeController& controller, int nodeId) = 0;
    virtual void SerializeState(const CBlendTreeController& controller,
                                BinarySerialization::CSerializationBuffer& buffer) = 0;
    virtual void DeserializeState(CBlendTreeController& controller,
                                  const BinarySerialization::CDeserializationBuffer& buffer) = 0;
    virtual uint32_t CalculateChecksum(const CBlendTreeController& controller) = 0;
    virtual CCreatureBlendTreeController* AsCreatureBlendTreeController(CBlendTreeController& controller) = 0;
    // A skeleton or behaviour that owns its controller deletes it with this.
    virtual void Delete(CBlendTreeController* controller) = 0;
    // What a behaviour owning a controller asks of it.
    virtual void Update(CBlendTreeController& controller) = 0;
    virtual bool IsUpdateable(const CBlendTreeController& controller) = 0;
    // Offers (CUSTOM, name) to the controller; whether it was taken.
    virtual bool CustomEvent(CBlendTreeController& controller, const String& name) = 0;
    virtual void SetMasterWeight(CBlendTreeController& controller, unsigned index, float value) = 0;
    virtual bool PlayAnimation(CBlendTreeController& controller, const String& name) = 0;
    // The controller's private values: the id of a name (-1 when none), and
    // a value set by id.
    virtual int GetPrivateValueId(const CBlendTreeController& controller, const String& name) = 0;
    virtual void SetPrivateValue(CBlendTreeController& controller, int id, float value) = 0;
    // A player's tree changes its legs to crouching or standing; false when
    // it refuses or is no player's tree.
    virtual bool SetCrouch(CBlendTreeController&, bool) { return false; }
    // The rest of what a creature forwards to its controller, each the
    // controller's operation of the name; unanswered, as for a controller
    // without the animation.
    virtual bool StopAnimation(CBlendTreeController&, const String&) { return false; }
    virtual bool IsAnimationPlaying(const CBlendTreeController&, const String&) { return false; }
    virtual bool SetAnimationSpeed(CBlendTreeController&, const String&, float) { return false; }
    virtual bool BlendedTurn(CBlendTreeController&, unsigned, float) { return false; }
    // A strict turn of the signed degrees (90 or 180); whether it started.
    virtual bool StrictTurn(CBlendTreeController&, int) { return false; }
    virtual void OverwriteSpeed(CBlendTreeController&, float) {}
    // RecursiveOverrideSpeed on the current animation; false without one.
    virtual bool OverrideCurrentAnimationSpeed(CBlendTreeController&, float) { return false; }
    virtual bool SetAnimationSet(CBlendTreeController&, const String&) { return false; }
    virtual String GetCurrentAnimationSet(const CBlendTreeController&) { return String(); }
    virtual bool SetPose(CBlendTreeController&, const String&) { return false; }
    virtual bool GetAnimationTransposition(CBlendTreeController&, const String&, Vec3&) { return false; }
    // The length, or with reversed the reversed length.
    virtual bool GetAnimationLength(const CBlendTreeController&, const String&, bool, float&) { return false; }
    virtual bool GetAnimationProgress(const CBlendTreeController&, const String&, float&) { return false; }
    virtual bool PlayCustomAnimationFile(CBlendTreeController&, const String&, float, bool) { return false; }
    // The controller's skeleton runs its tree or not.
    virtual void SetBlendTreeActive(CBlendTreeController&, bool) {}
    // The root motion over dt; none by default.
    virtual void GetAnimationControlDelta(const CBlendTreeController&, float, Vec3& translation, Quaternion& rotation)
    {
        translation = Vec3(0.0f, 0.0f, 0.0f);
        rotation = Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    }

protected:
    ~IBlendTreeControllerCalls() = default;
};

// The calls while no controller was ever made: nothing happens, nothing is
// found, the checksum is 0. Recorders that hear one call derive from it.
class CNoBlendTreeControllerCalls : public IBlendTreeControllerCalls
{
public:
    void OnAnimationFinished(CBlendTreeController&, int) override {}
    void SerializeState(const CBlendTreeController&, BinarySerialization::CSerializationBuffer&) override {}
    void DeserializeState(CBlendTreeController&, const BinarySerialization::CDeserializationBuffer&) override {}
    uint32_t CalculateChecksum(const CBlendTreeController&) override { return 0; }
    CCreatureBlendTreeController* AsCreatureBlendTreeController(CBlendTreeController&) override { return nullptr; }
    void Delete(CBlendTreeController*) override {}
    void Update(CBlendTreeController&) override {}
    bool IsUpdateable(const CBlendTreeController&) override { return false; }
    bool CustomEvent(CBlendTreeController&, const String&) override { return false; }
    void SetMasterWeight(CBlendTreeController&, unsigned, float) override {}
    bool PlayAnimation(CBlendTreeController&, const String&) override { return false; }
    int GetPrivateValueId(const CBlendTreeController&, const String&) override { return -1; }
    void SetPrivateValue(CBlendTreeController&, int, float) override {}
};
extern constinit TInstalledService<IBlendTreeControllerCalls> GBlendTreeControllerCalls;
