#pragma once
// The jobs the world tick fans out: the pre-physics ticks of a slice of the
// pre-tick parallel list, the post-transform ticks of a slice of the
// post-transform parallel list, and the sound engine's update.
//
// Thread-safety: each job runs on one job thread and touches only the
// entities of its own range (or the sound engine and the camera's world
// transform, which nothing changes meanwhile). No list changes while the
// pre-tick jobs run; the post-transform jobs run beside the main thread's
// post-transform ticks of the main list, which must not change the parallel
// list.

#include "core/base/DynArray.h"
#include "engine/jobs/Job.h"

#include <cstdint>

class CEntity;

// PrePhysicsTickMT of the entities [m_first, m_end) of the pre-tick parallel
// list's elements as they were when the job was set up. The world keeps these
// jobs between frames, so they copy (a copy is a fresh, idle job).
class CPreTickJob : public IJob
{
public:
    CPreTickJob() = default;
    CPreTickJob(const CPreTickJob& other)
        : IJob()
        , m_entities(other.m_entities)
        , m_first(other.m_first)
        , m_end(other.m_end)
    {
    }
    CPreTickJob& operator=(const CPreTickJob& other)
    {
        m_entities = other.m_entities;
        m_first = other.m_first;
        m_end = other.m_end;
        return *this;
    }
    bool Process() override;
    const char* GetName() const override { return "CPreTickJob"; }
    uint32_t GetColor() const override { return 0xFFFFE4C4; }

    CEntity* const* m_entities = nullptr;
    uint32_t m_first = 0;
    uint32_t m_end = 0;
};

// PostTransformTickMT of the entities [m_first, m_end) of the post-transform
// parallel list. The tick makes these per frame.
class PostTransformTickJob : public IJob
{
public:
    PostTransformTickJob(const TDynArray<CEntity*>* list, uint32_t first, uint32_t end)
        : m_list(list)
        , m_first(first)
        , m_end(end)
    {
    }
    bool Process() override;
    const char* GetName() const override { return "PostTransformTickJob"; }
    uint32_t GetColor() const override { return 0xFF008000; }

    const TDynArray<CEntity*>* m_list;
    uint32_t m_first;
    uint32_t m_end;
};

// The sound engine's tick with the real frame delta and the camera's world
// rotation and position.
class CJobSoundEngineUpdate : public IJob
{
public:
    bool Process() override;
    const char* GetName() const override { return "SoundEngineUpdate"; }
    uint32_t GetColor() const override { return 0xFF808000; }
};
