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

#include <cstdint>

class CBlendTreeController;
class CCreatureBlendTreeController;
class String;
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
    // Offers (CUSTOM, name) to the controller.
    virtual void CustomEvent(CBlendTreeController& controller, const String& name) = 0;
    virtual void SetMasterWeight(CBlendTreeController& controller, unsigned index, float value) = 0;
    virtual void PlayAnimation(CBlendTreeController& controller, const String& name) = 0;
    // The controller's private values: the id of a name (-1 when none), and
    // a value set by id.
    virtual int GetPrivateValueId(const CBlendTreeController& controller, const String& name) = 0;
    virtual void SetPrivateValue(CBlendTreeController& controller, int id, float value) = 0;
    // A player's tree changes its legs to crouching or standing; false when
    // it refuses or is no player's tree.
    virtual bool SetCrouch(CBlendTreeController&, bool) { return false; }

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
    void CustomEvent(CBlendTreeController&, const String&) override {}
    void SetMasterWeight(CBlendTreeController&, unsigned, float) override {}
    void PlayAnimation(CBlendTreeController&, const String&) override {}
    int GetPrivateValueId(const CBlendTreeController&, const String&) override { return -1; }
    void SetPrivateValue(CBlendTreeController&, int, float) override {}
};
inline CNoBlendTreeControllerCalls GNoBlendTreeControllerCalls;
inline constinit TInstalledService<IBlendTreeControllerCalls> GBlendTreeControllerCalls{GNoBlendTreeControllerCalls};
