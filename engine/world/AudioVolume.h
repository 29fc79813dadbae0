#pragma once
// CAudioVolume: a zone of the level drawn by scripts (a horizontal polygon
// with a bottom and a height, its CAudioTrigger) carrying ambient sounds, a
// reverb preset and optional occlusion walls. Registered with the sound
// engine, it gets the listener every tick: near the zone (inside the range
// box, the trigger's box grown by the range margin) its sounds play, on the
// nearest edge point at the nearest height, or straight above or below the
// listener over the polygon; inside the zone they sit at the listener; far
// away they stop. Entering and leaving the polygon requests the reverb.
//
// Ownership: the volume owns its trigger and its sounds (it destroys them),
// and its occluders once built. Scripts own the volume (Create to Destroy).
// Failure: without a trigger every operation that needs it does nothing.
// Threads: the thread that runs scripts, and the sound tick inside the
// engine's write bracket; the two never at once.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/sound/AudioVolumeLink.h"
#include "engine/world/Trigger.h"

class CSoundInstance;

// A trigger with a one-entry cache of its nearest-point query.
class CAudioTrigger : public CTrigger
{
public:
    CAudioTrigger();
    Vec2 CalculateNearestPoint(const Vec3& point);

private:
    Vec2 m_cachedNearest;
    Vec2 m_cachedQuery;
};

class CAudioVolume final : public IAudioVolume
{
public:
    static constexpr float DefaultRangeMargin = 10.0f;

    CAudioVolume() = default;
    ~CAudioVolume();
    CAudioVolume(const CAudioVolume&) = delete;
    CAudioVolume& operator=(const CAudioVolume&) = delete;

    // --- Shape ---
    void CreateTrigger(float height);
    // Adds the corner (a repeated (x, y) adds nothing) with the occlusion of
    // the wall from it to the next corner (0: no wall).
    void AddPointWithOcc(float x, float y, float z, float wallOcclusion);
    bool InsideCheck(const Vec2& point) const override;
    // The nearest point on the polygon's edges within 99999 squared units;
    // before the occluders exist walls are left out. False when no edge
    // qualifies.
    bool CalculateNearestPoint(const Vec2& point, Vec2& nearest) const;

    // --- Sounds (owned) ---
    // Null is ignored. A maximum distance beyond the range margin becomes
    // the margin (the range box grows by 1.2 times it); the next update
    // starts the sounds when the listener is near.
    void AddSound(CSoundInstance* instance);
    void RemoveAllSounds();
    void Restart();
    void SetVolume(float volume);
    void SetManualOcclusion(float occlusion);
    // Occlusion of the sounds by the listener's height above or below the
    // zone: up to this at a distance of 1.
    void SetManualOccludeTopAndBottom(float occlusion) { m_topBottomOcclusion = occlusion; }
    void ForgetSound(CSoundInstance* instance) override;

    // --- Reverb and occlusion ---
    // preset empty: the volume sets no reverb. restorePrevious: on leaving,
    // request the reverb heard when the listener entered.
    void SetReverb(const char* preset, int room, bool restorePrevious);
    // Once: the walls of the edges with occlusion and, above 0, the floor
    // and ceiling, into the engine's occluders.
    void InitalizeOcclusion(float planeOcclusion);

    // --- The tick ---
    void UpdateListenerPos(Vec3 listener) override;

    // --- State, for tests ---
    const CAudioTrigger* GetTrigger() const { return m_trigger; }
    const TDynArray<CSoundInstance*>& GetSounds() const { return m_sounds; }
    const TDynArray<float>& GetWallOcclusion() const { return m_wallOcclusion; }
    const Vec3& GetRangeMin() const { return m_rangeMin; }
    const Vec3& GetRangeMax() const { return m_rangeMax; }
    float GetRangeMargin() const { return m_rangeMargin; }
    bool IsNear() const { return m_near; }
    bool IsInsideZone() const { return m_inside; }

private:
    // The trigger's box grown by margin on every side.
    void SetRangeBox(float margin);
    void InitalizeOcclusionInternal(float planeOcclusion);
    // Where a sound goes while the listener is near but outside the zone,
    // with the height it was placed at; false when no edge qualifies.
    bool NearPosition(const Vec3& listener, Vec3& position, float& height) const;

    TDynArray<float> m_wallOcclusion;
    TDynArray<CSoundInstance*> m_sounds;
    CAudioTrigger* m_trigger = nullptr;
    Vec3 m_rangeMin{kFloatMax, kFloatMax, kFloatMax};
    Vec3 m_rangeMax{-kFloatMax, -kFloatMax, -kFloatMax};
    float m_rangeMargin = DefaultRangeMargin;
    float m_planeOcclusion = 0.0f;
    float m_topBottomOcclusion = 0.0f;
    bool m_reverbChanged = false;
    bool m_restorePreviousReverb = false;
    String m_reverb;
    String m_previousReverb;
    int m_previousReverbRoom = -10000;
    int m_reverbRoom = 0;
    bool m_near = false;
    bool m_inside = false;
    bool m_restartPending = false;
    bool m_occlusionRequested = false;
    bool m_occlusionBuilt = false;
};
