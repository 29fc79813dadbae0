#pragma once
// Clipping of a node's screen polygon by a convex polygon, one clip edge at
// a time (Sutherland-Hodgman). Every value a vertex carries (position,
// sprite and mask coordinates) is interpolated along cut edges with the
// fraction of its position.
//
// Memory: the two working copies that the cuts pass between them hold 128
// vertices each inline (on the stack) and continue in the Vuriviru memory
// group beyond that, so no cut loses a vertex; the output keeps its block
// from call to call. Any thread, one
// call per output at a time.

#include "core/base/DynArray.h"
#include "core/memory/Memory.h"
#include "engine/vuriviru/VuriviruObject.h"

using TVuriviruPoints = TDynArray<CVuriviruPoint, TaggedAllocator<MEMTAG_VURIVIRU>>;

// Output becomes the part of subject inside clip (output may be subject
// itself). An empty subject, or a clip of two vertices or fewer, leaves
// output empty; points on a clip edge are inside. Only x and y of the clip
// vertices count.
void Clip2D(const TVuriviruPoints& subject, const TVuriviruPoints& clip, TVuriviruPoints& output);

// Whether Clip2D walks the clip's edges forward (its first three vertices
// turn counter-clockwise, y up) rather than backward; false for a turn of
// zero or not a number.
bool Clip2DWindsForward(const TVuriviruPoints& clip);
