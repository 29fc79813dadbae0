// STUB: skeleton
#include "engine/visibility/VisualDebug.h"

// Provides the global debug-shape object in a form that stores and draws nothing: the add, remove,
// clear, update and render calls have empty bodies. A matrix request yields identity whatever the
// entry holds, and an entry lookup yields null. Foreach alone does work, handing a list's entries
// to a callback in list order.
CVisualDebug GVisualDebug;

CVisualDebug::~CVisualDebug() = default;

void CVisualDebug::Entry::GetMatrix(Matrix& out, bool) const { out = Matrix::Identity(); }
void CVisualDebug::AddLine(const char*, unsigned, const Vec3&, const Vec3&, unsigned, float) {}
void CVisualDebug::AddSphere(const char*, unsigned, const Vec3&, float, unsigned, float) {}
void CVisualDebug::AddBox(const char*, unsigned, const Vec3&, const Vec3&, unsigned, float) {}
void CVisualDebug::AddBoxMatrix(const char*, unsigned, const Matrix&, const Vec3&, unsigned, float) {}
void CVisualDebug::AddCone(const char*, unsigned, const Vec3&, const Vec3&, float, float, unsigned, float) {}
void CVisualDebug::AddText(const char*, unsigned, const Vec3&, const String&, float, float, unsigned, float) {}
void CVisualDebug::RemoveLine(const char*, unsigned) {}
void CVisualDebug::RemoveSphere(const char*, unsigned) {}
void CVisualDebug::RemoveBox(const char*, unsigned) {}
void CVisualDebug::RemoveCone(const char*, unsigned) {}
void CVisualDebug::RemoveText(const char*, unsigned) {}
void CVisualDebug::Clear() {}
// Null whatever the name or id, so a result must be tested before it is written through.
CVisualDebug::Entry* CVisualDebug::GetEntry(EntryList&, const char*, unsigned) { return nullptr; }
void CVisualDebug::RemoveEntry(EntryList&, const char*, unsigned) {}
void CVisualDebug::Update(EntryList&, float) {}
void CVisualDebug::Render() {}
// fn must not grow or shrink list, which is being iterated.
void CVisualDebug::Foreach(EntryList& list, void (*fn)(const Entry&))
{
    for (const Entry& entry : list)
        fn(entry);
}
