#pragma once
// hkClass: the kit's name of a class of kit objects. A root-level container
// and a loaded resource find their objects by it (findObjectByType with
// T::staticClass().getName()).
//
// Threads: immutable; any thread.

class hkClass
{
public:
    explicit constexpr hkClass(const char* name)
        : m_name(name)
    {
    }

    const char* getName() const { return m_name; }

private:
    const char* m_name;
};
