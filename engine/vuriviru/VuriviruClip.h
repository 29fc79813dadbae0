#pragma once
// Clipping of a node's screen polygon by a convex polygon of either winding,
// edge by edge; the texture coordinates of the points made on the clip
// edges are interpolated like their positions. Main thread only: the
// scratch polygons are shared and keep their blocks from call to call, so
// steady clipping allocates nothing.

#include "core/base/DynArray.h"
#include "core/memory/Memory.h"
#include "engine/vuriviru/VuriviruObject.h"

using TVuriviruPoints = TDynArray<CVuriviruPoint, TaggedAllocator<MEMTAG_VURIVIRU>>;

// Output becomes the part of subject inside clip (it may be subject
// itself). A clip of fewer than three points clips nothing; a polygon wholly
// outside leaves output empty.
void Clip2D(const TVuriviruPoints& subject, const TVuriviruPoints& clip, TVuriviruPoints& output);
