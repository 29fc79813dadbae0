#pragma once
// What the animation library asks of the blend-tree controller that drives
// a skeleton. The controller lives in the blend trees' library above this
// one, so the skeleton, its leaves and the animation events hold it as an
// opaque pointer and reach it through these calls, which that library
// installs when it makes its first controller. Without one installed there
// is no controller to call.
//
// Threads: as the skeleton that holds the controller.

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
    // A skeleton that owns its controller deletes it with this.
    virtual void Delete(CBlendTreeController* controller) = 0;

protected:
    ~IBlendTreeControllerCalls() = default;
};
inline IBlendTreeControllerCalls* GBlendTreeControllerCalls = nullptr;
