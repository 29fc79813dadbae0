#pragma once
// The accessors scripts call on CVuriviruObject instances (a playing tree's
// root from CVuriviruObject.GetById, or an item below it): finding,
// creating and deleting items, names and parents, the timeline state, size
// and colours, constant values written over the node's curves, and the
// curves themselves as CCurve2D instances.
//
// Failure: a receiver that holds null, or a node whose tree has stopped,
// fails with "Invalid Instance Type"; items and parents that do not exist
// arrive as null instances, names of missing parents as "".
// Threads: the thread that runs the VM.

class CVuriviruObject;

namespace SquirrelBind
{
namespace CVuriviruObjectAccessors
{
// The working timeline: not final while looping endlessly or before its end.
bool IsFinal(CVuriviruObject* object);
// The start colour from the low 24 bits, a constant alpha from the top byte.
void SetColorWithAlpha(CVuriviruObject* object, unsigned argb);
} // namespace CVuriviruObjectAccessors

// Registers the accessors on CVuriviruObject.
void RegisterVuriviruObjectAccessors();
} // namespace SquirrelBind
