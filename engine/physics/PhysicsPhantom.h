#pragma once
// IPhantom: the interface of the engine objects that own a kit phantom (a
// water volume or a physics trigger). A phantom's kit user data points at
// its IPhantom, which tells what kind of phantom it is and which agent it
// belongs to.
//
// Threads: the answers are plain reads, safe wherever the phantom is.

class IPhantom
{
public:
    enum EPhantomType
    {
        PHANTOM_WATER = 0,
        PHANTOM_TRIGGER = 1,
    };

    virtual int GetPhantomType() const = 0;
    virtual int GetAgentId() const = 0;
    virtual ~IPhantom() = default;
};
