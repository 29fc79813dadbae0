#pragma once
// CProperty: one described member of a class (name, byte offset in the
// object, run-time type, optional edit ranges and flags). Property lists live
// in the class descriptions of the class registry; they are filled once at
// start-up and only read afterwards, from any thread, without a lock.
//
// A property owns its ranges array. It can be moved but not copied: moving
// hands the array over, so growing a property list never shares or loses one.

#include "core/base/String.h"
#include "core/math/Vector.h"

#include <cstdint>

class IRTTIType;

// Flags of a property, read by the property grid.
enum EPropertyFlags : uint32_t
{
    PROPERTY_READ_ONLY = 1, // shown, not edited; an array gets no element buttons
    PROPERTY_COLOR = 2,     // a Vec3 or Vec4 is edited with a colour control
    PROPERTY_FILE = 4,      // a String is edited with a file chooser
    PROPERTY_RANGED = 8,    // m_ranges holds one (min, max) pair per component
};

class CProperty
{
public:
    CProperty() = default;
    // Takes over the ranges array; other keeps none.
    CProperty(CProperty&& other) noexcept;
    CProperty& operator=(CProperty&& other) noexcept;
    CProperty(const CProperty&) = delete;
    CProperty& operator=(const CProperty&) = delete;
    // Deletes the ranges array.
    ~CProperty();

    // Fills a property just appended to a list. Takes ownership of ranges
    // (made by one of the Ranges functions, or null). PROPERTY_RANGED is kept
    // in step with ranges: set exactly when there is an array.
    void Set(const IRTTIType* type, const String& name, unsigned long long offset, Vec2* ranges, unsigned flags);

    // The address of the member inside an object of the class.
    void* GetMember(void* object) const { return static_cast<char*>(object) + m_offset; }

    // --- Ranges arrays: one (minimum, maximum) pair per component. The first
    // argument only selects the overload and is not read. ---
    static Vec2* Ranges(const int& member, int minimum, int maximum);
    static Vec2* Ranges(const unsigned int& member, unsigned int minimum, unsigned int maximum);
    static Vec2* Ranges(const float& member, float minimum, float maximum);
    static Vec2* Ranges(const Vec2& member, float minX, float minY, float maxX, float maxY);
    static Vec2* Ranges(const Vec3& member, float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
    static Vec2* Ranges(const Vec4& member, float minX, float minY, float minZ, float minW, float maxX, float maxY,
                        float maxZ, float maxW);

    String m_name;                     // the key under which serializers store the member
    unsigned long long m_offset = 0;   // from the start of the object
    const IRTTIType* m_type = nullptr; // not owned
    Vec2* m_ranges = nullptr;          // owned array, or null
    uint32_t m_flags = 0;              // EPropertyFlags
};
