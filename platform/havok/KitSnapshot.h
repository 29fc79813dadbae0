#pragma once
// hkpHavokSnapshot: a kit world written as XML for inspection: every entity
// (index, name, motion type, mass, position, rotation, collision filter word,
// shape type) and every constraint (the indices of its two entities, -1 for
// one outside the world). Names are escaped for XML.
//
// Failure: save answers false when the world or writer is missing or the
// writer is not ok after writing. Contact points are never written.
// Threads: call while the world is not stepping.

#include "platform/havok/KitStream.h"

class hkpWorld;

class hkpHavokSnapshot
{
public:
    enum Options
    {
        SNAPSHOT_TEXT = 1, // the XML text form, the only one written
    };

    static hkBool save(const hkpWorld* world, hkStreamWriter* writer, int options = SNAPSHOT_TEXT,
                       const void* targetLayout = nullptr, bool saveContactPoints = false);
};
