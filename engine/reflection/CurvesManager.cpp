// The curves manager: the text cache, the id table and the once-per-frame
// recalculation of queued curves.
#include "engine/reflection/CurvesManager.h"

// Built after the console variables it reads and before the menu names; at
// exit it goes before them.
__attribute__((init_priority(146))) CCurvesManager GCurvesManager;

namespace
{
// Contains scans the whole list, so each curve stands in it at most once. UnqueueCurve relies on
// that: it takes out a single entry, and a second one would go on pointing at a destroyed curve.
template <class TCurve>
void QueueCurve(TDynArray<TCurve*, TCurveAllocator>& list, TCurve* curve)
{
    if (curve && !list.Contains(curve))
        list.PushBack(curve);
}

// A curve that was not queued is no error, so a curve can withdraw itself without knowing whether
// it is in the list.
template <class TCurve>
void UnqueueCurve(TDynArray<TCurve*, TCurveAllocator>& list, TCurve* curve)
{
    if (!curve)
        return;
    // The order is not kept: taking the first out of curves 1, 2, 3 leaves 3, 2.
    const int32_t index = list.FindIndex(curve);
    if (index >= 0)
        list.RemoveAtSwap(static_cast<uint32_t>(index));
}

// The loop runs over the live list, so nothing that CalculateIfChanged sets off may queue or
// withdraw a curve of the same kind.
template <class TCurve, class T>
void RecalculateQueued(TDynArray<TCurve*, TCurveAllocator>& list, const T& lengthScale)
{
    for (TCurve* curve : list)
        curve->CalculateIfChanged(lengthScale);
    // The queue lasts for one pass; a curve that changes later has to be queued again.
    list.Clear();
}
} // namespace

CCurvesManager::~CCurvesManager()
{
    // The curves dropped here withdraw themselves from the lists, which must
    // still be whole.
    Shutdown();
    // Only the global instance sets the flag; another manager going away leaves it alone. It is
    // set after Shutdown, so the curves released there still find the manager usable.
    if (this == &GCurvesManager)
        s_tornDown = true;
}

// --- Text cache and creation ---

template <class TCurve>
Ptr<TCurve, PtrGuardianMultiThreadsUnsafe> CCurvesManager::GetCachedCurve(const String& text)
{
    if (text == StringEmpty)
        return nullptr;
    // A hit on a curve of the other kind ends here with an empty pointer; the text is neither
    // parsed again nor replaced in the cache.
    if (const auto* cached = m_curvesByText.Find(text))
        return Ptr<TCurve, PtrGuardianMultiThreadsUnsafe>(cached->second);
    Ptr<TCurve, PtrGuardianMultiThreadsUnsafe> curve(new TCurve());
    if (!curve->SetFromString(text))
    {
        // Nothing has been inserted yet, so the failed curve goes with the local reference.
        curve->Destroy();
        return nullptr;
    }
    // Inserted only after a successful parse. The cache keeps its own reference until Shutdown, so
    // DeleteCurve on an id does not remove the curve from here.
    m_curvesByText.Insert(text, ICurvePtr(curve));
    return curve;
}

CCurve2DPtr CCurvesManager::GetCurve2D(const String& text) { return GetCachedCurve<CCurve2D>(text); }

CCurveColorPtr CCurvesManager::GetCurveColor(const String& text) { return GetCachedCurve<CCurveColor>(text); }

// The null test comes before the count moves on, so a failed creation uses up no id. After ids 0
// and 1, deleting 0 and storing another curve gives 2.
int CCurvesManager::StoreCurve(const ICurvePtr& curve)
{
    if (!curve)
        return -1;
    const int id = m_nextId++;
    m_curvesById.Insert(id, curve);
    return id;
}

// Calling this twice with the same text gives two ids for one shared curve, since GetCurve2D
// answers the second call from the cache.
int CCurvesManager::CreateCurve2D(const String& text) { return StoreCurve(ICurvePtr(GetCurve2D(text))); }

int CCurvesManager::CreateCurveColor(const String& text) { return StoreCurve(ICurvePtr(GetCurveColor(text))); }

// Curves built node by node bypass the text cache, so a change to one of them does not reach the
// users of a text.
int CCurvesManager::CreateCurve3D(int samplesCount) { return StoreCurve(ICurvePtr(new CCurve3D(samplesCount))); }

int CCurvesManager::CreateCurveQuaternion(int samplesCount)
{
    return StoreCurve(ICurvePtr(new CCurveQuaternion(samplesCount)));
}

// --- Look-up and removal ---

template <class TCurve>
Ptr<TCurve, PtrGuardianMultiThreadsUnsafe> CCurvesManager::FindCurveAs(int id) const
{
    // An absent id and a curve of another kind both come out as an empty pointer, so the
    // operations by id need just one test.
    const auto* entry = m_curvesById.Find(id);
    if (!entry)
        return nullptr;
    return Ptr<TCurve, PtrGuardianMultiThreadsUnsafe>(entry->second);
}

ICurvePtr CCurvesManager::FindCurve(int id) const { return FindCurveAs<ICurve>(id); }

CCurve3DPtr CCurvesManager::GetCurve3D(int id) const { return FindCurveAs<CCurve3D>(id); }

void CCurvesManager::DeleteCurve(int id)
{
    if (auto* entry = m_curvesById.Find(id))
    {
        // The hook runs while the table still holds its reference, so the curve cannot be freed in
        // the middle of it.
        if (entry->second)
            entry->second->Destroy();
    }
    m_curvesById.Erase(id);
}

// A curve made from text sits in both tables and can go only with the second Clear. Since m_nextId
// is not reset, an id from before finds nothing afterwards instead of a newer curve.
void CCurvesManager::Shutdown()
{
    m_curvesById.Clear();
    m_curvesByText.Clear();
}

// --- Operations by id ---

void CCurvesManager::AddNode3D(int id, const Vec3& position, bool isBreak, float positionTime)
{
    // The local pointer holds a counted reference for the length of the call.
    if (const CCurve3DPtr curve = GetCurve3D(id))
        curve->AddNode(position, isBreak, positionTime);
}

void CCurvesManager::SetNode3D(int id, int nodeIndex, const Vec3& position, bool isBreak, float positionTime)
{
    if (const CCurve3DPtr curve = GetCurve3D(id))
        curve->SetNode(nodeIndex, position, isBreak, positionTime);
}

void CCurvesManager::MakeCurve3DSmooth(int id, float smoothness, bool closed)
{
    if (const CCurve3DPtr curve = GetCurve3D(id))
        curve->MakeSmooth(smoothness, closed);
}

Vec3 CCurvesManager::GetValue3D(int id, float t)
{
    const CCurve3DPtr curve = GetCurve3D(id);
    // The unit scale is the one UpdateDirtyCurves passes for 3D curves.
    return curve ? curve->GetValue(t, Vec3::ONE) : Vec3::ZERO;
}

Vec2 CCurvesManager::GetValue2D(int id, float t)
{
    const CCurve2DPtr curve = FindCurveAs<CCurve2D>(id);
    return curve ? curve->GetValue(t, Vec2::ONE) : Vec2::ZERO;
}

Quaternion CCurvesManager::GetValueQuaternion(int id, float t)
{
    const CCurveQuaternionPtr curve = FindCurveAs<CCurveQuaternion>(id);
    if (!curve)
        return Quaternion::Identity();
    const Vec4 v = curve->GetValue(t, Vec4::ONE);
    // The curve keeps x, y, z, w while the quaternion takes w first: the identity is stored as (0,
    // 0, 0, 1) and leaves as {1, 0, 0, 0}. The sampled value is not normalised here.
    return {v.w, v.x, v.y, v.z};
}

void CCurvesManager::AddNodeQuaternion(int id, const Quaternion& value, bool isBreak)
{
    // The component order must match the one GetValueQuaternion unpacks; -1 marks a node without a
    // time.
    if (const CCurveQuaternionPtr curve = FindCurveAs<CCurveQuaternion>(id))
        curve->AddNode(Vec4(value.x, value.y, value.z, value.w), isBreak, -1.0f);
}

void CCurvesManager::AddNodeQuaternionWithLengthPosition(int id, const Quaternion& value, float position)
{
    if (const CCurveQuaternionPtr curve = FindCurveAs<CCurveQuaternion>(id))
        curve->AddNode(Vec4(value.x, value.y, value.z, value.w), false, position);
}

Quaternion CCurvesManager::GetTangentOrientation(int id, float t, const Vec3& up)
{
    const CCurve3DPtr curve = GetCurve3D(id);
    return curve ? curve->GetTangentOrientation(t, up) : Quaternion::Identity();
}

float CCurvesManager::GetDeltaFromNearestPoint3D(int id, const Vec3& point)
{
    const CCurve3DPtr curve = GetCurve3D(id);
    return curve ? curve->GetDeltaFromNearestPoint(point) : 0.0f;
}

float CCurvesManager::GetValueInDistance3D(int id, float t, float distance, Vec3& result)
{
    const CCurve3DPtr curve = GetCurve3D(id);
    if (!curve)
    {
        // The result is written on this path too, so a caller that ignores the returned 1 still
        // reads a defined vector.
        result = Vec3::ZERO;
        return 1.0f;
    }
    return curve->GetValueInDistance(t, distance, result);
}

void CCurvesManager::DrawCurve3D(int id, const Vec3& offset, uint32_t colour)
{
    if (const CCurve3DPtr curve = GetCurve3D(id))
        curve->DebugDraw(offset, colour);
}

// --- Recalculation lists ---

void CCurvesManager::AddDirtyCurve(CCurve4D* curve) { QueueCurve(m_dirtyCurves4D, curve); }

void CCurvesManager::AddDirtyCurve(CCurve3D* curve) { QueueCurve(m_dirtyCurves3D, curve); }

void CCurvesManager::AddDirtyCurve(CCurve2D* curve) { QueueCurve(m_dirtyCurves2D, curve); }

void CCurvesManager::RemoveDirtyCurve(CCurve4D* curve) { UnqueueCurve(m_dirtyCurves4D, curve); }

void CCurvesManager::RemoveDirtyCurve(CCurve3D* curve) { UnqueueCurve(m_dirtyCurves3D, curve); }

void CCurvesManager::RemoveDirtyCurve(CCurve2D* curve) { UnqueueCurve(m_dirtyCurves2D, curve); }

void CCurvesManager::UpdateDirtyCurves()
{
    RecalculateQueued(m_dirtyCurves4D, Vec4::ONE);
    RecalculateQueued(m_dirtyCurves3D, Vec3::ONE);
    RecalculateQueued(m_dirtyCurves2D, Vec2::ONE);
}
