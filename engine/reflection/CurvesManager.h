#pragma once
// CCurvesManager: the registry of shared curves, the one global
// GCurvesManager. It keeps
//  - a cache from curve text (the XML form) to one 2D or colour curve, so that
//    every user of the same text shares one curve and one sample table;
//  - a table of curves by integer id for scripts and for code that builds a
//    path node by node; ids count up from 0 and are never reused in a run;
//  - recalculation lists: owners queue the curves that worker threads will
//    sample with GetValueMT, and UpdateDirtyCurves, called once per frame on
//    the main thread before those threads start sampling, brings each queued
//    curve that changed up to date.
//
// Failure: a text that does not parse or is empty gives an empty pointer or
// id -1; an id without a curve of the needed kind gives the defaults named
// below and changes nothing. Nothing is logged.
//
// Threads: no locks. The manager is used from one thread at a time (the main
// thread, or a script thread while the world does not tick); curve references
// are counted without the process-wide lock. The recalculation lists hold
// plain pointers: a 2D, 3D or 4D curve withdraws itself when destroyed.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/reflection/CurveColor.h"
#include "engine/reflection/Curves.h"

#include <cstdint>

using ICurvePtr = Ptr<ICurve, PtrGuardianMultiThreadsUnsafe>;
using CCurve2DPtr = Ptr<CCurve2D, PtrGuardianMultiThreadsUnsafe>;
using CCurve3DPtr = Ptr<CCurve3D, PtrGuardianMultiThreadsUnsafe>;
using CCurveColorPtr = Ptr<CCurveColor, PtrGuardianMultiThreadsUnsafe>;
using CCurveQuaternionPtr = Ptr<CCurveQuaternion, PtrGuardianMultiThreadsUnsafe>;

class CCurvesManager
{
public:
    CCurvesManager() = default;
    // Marks the global manager gone, so that curves of static storage that
    // outlive it (destroyed later at exit) no longer reach into it.
    ~CCurvesManager();
    CCurvesManager(const CCurvesManager&) = delete;
    CCurvesManager& operator=(const CCurvesManager&) = delete;

    // --- Text cache; the text is a curve's XML form ---
    // The shared curve of the text, parsed on first request; empty for an
    // empty text, a text that does not parse (nothing cached, so the next
    // request parses again) or a text cached as the other kind.
    CCurve2DPtr GetCurve2D(const String& text);
    CCurveColorPtr GetCurveColor(const String& text);

    // --- Creation; each answers the new id, or -1 (no id used) ---
    // The shared curve of the text under a new id.
    int CreateCurve2D(const String& text);
    int CreateCurveColor(const String& text);
    // An empty curve; samplesCount -1 takes the default size setting.
    int CreateCurve3D(int samplesCount);
    int CreateCurveQuaternion(int samplesCount);

    // --- Look-up and removal ---
    ICurvePtr FindCurve(int id) const;
    // Empty when the id is absent or holds another kind.
    CCurve3DPtr GetCurve3D(int id) const;
    // Drops the id's reference after calling the curve's Destroy hook; the
    // curve lives on while others hold it.
    void DeleteCurve(int id);
    // Drops every id and every cached text. The id count and the lists stay.
    void Shutdown();

    // --- Operations on the curve under an id ---
    void AddNode3D(int id, const Vec3& position, bool isBreak, float positionTime);
    void SetNode3D(int id, int nodeIndex, const Vec3& position, bool isBreak, float positionTime);
    void MakeCurve3DSmooth(int id, float smoothness, bool closed);
    // (0, 0, 0) without a 3D curve.
    Vec3 GetValue3D(int id, float t);
    // (0, 0) without a 2D curve.
    Vec2 GetValue2D(int id, float t);
    // The identity without a quaternion curve.
    Quaternion GetValueQuaternion(int id, float t);
    // A plain node without a time.
    void AddNodeQuaternion(int id, const Quaternion& value, bool isBreak);
    // A plain node at the given time.
    void AddNodeQuaternionWithLengthPosition(int id, const Quaternion& value, float position);
    // The identity without a 3D curve.
    Quaternion GetTangentOrientation(int id, float t, const Vec3& up);
    // 0 without a 3D curve.
    float GetDeltaFromNearestPoint3D(int id, const Vec3& point);
    // 1 with result (0, 0, 0) without a 3D curve.
    float GetValueInDistance3D(int id, float t, float distance, Vec3& result);
    void DrawCurve3D(int id, const Vec3& offset, uint32_t colour);

    // --- Recalculation lists ---
    // Null and already queued curves are ignored.
    void AddDirtyCurve(CCurve4D* curve);
    void AddDirtyCurve(CCurve3D* curve);
    void AddDirtyCurve(CCurve2D* curve);
    // Takes the curve out; the last queued curve moves into its place.
    void RemoveDirtyCurve(CCurve4D* curve);
    void RemoveDirtyCurve(CCurve3D* curve);
    void RemoveDirtyCurve(CCurve2D* curve);
    // Recalculates every queued curve that changed since its last counted
    // calculation (4D, then 3D, then 2D) and empties the lists.
    void UpdateDirtyCurves();

    // True once GCurvesManager has been destroyed at exit.
    static bool IsTornDown() { return s_tornDown; }

private:
    template <class TCurve>
    Ptr<TCurve, PtrGuardianMultiThreadsUnsafe> GetCachedCurve(const String& text);
    template <class TCurve>
    Ptr<TCurve, PtrGuardianMultiThreadsUnsafe> FindCurveAs(int id) const;
    int StoreCurve(const ICurvePtr& curve);

    TMap<int, ICurvePtr, TCurveAllocator> m_curvesById;
    TMap<String, ICurvePtr, TCurveAllocator> m_curvesByText;
    int m_nextId = 0;
    TDynArray<CCurve4D*, TCurveAllocator> m_dirtyCurves4D;
    TDynArray<CCurve3D*, TCurveAllocator> m_dirtyCurves3D;
    TDynArray<CCurve2D*, TCurveAllocator> m_dirtyCurves2D;

    static inline bool s_tornDown = false;
};

extern CCurvesManager GCurvesManager;
