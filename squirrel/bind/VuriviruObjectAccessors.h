#pragma once
// The script class CVuriviruObject: its look-ups (Null, IsNull, GetById,
// GetByPointer) and what scripts call on its instances (a playing tree's
// root from CVuriviruObject.GetById, or an item below it): forced starts,
// stop and pause, texts, finding, creating and deleting items, names and
// parents, the timeline state, size and colours, hovering, constant values
// written over the node's curves, the curves themselves as CCurve2D
// instances, and the variable visible (the flag SetVisible sets).
//
// Failure: a receiver that holds null, or a node whose tree has stopped,
// fails with "Invalid Instance Type" (and visible, read or written, with the
// VM's missing-member error); items and parents that do not exist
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

// Registers CVuriviruObject.
void RegisterVuriviruObjectAccessors();
} // namespace SquirrelBind
