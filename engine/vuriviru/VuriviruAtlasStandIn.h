#pragma once
// Stand-in for the Vuriviru texture atlas until atlases are built: the class
// a node's resolved atlas is held as, with nothing in it yet.

#include "core/base/RefCounted.h"

class CVuriviruAtlas : public CRefCountedObject
{
public:
    const char* GetClassName() const override { return "CVuriviruAtlas"; }
};
