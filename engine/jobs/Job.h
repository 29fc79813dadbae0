#pragma once
// IJob: a short unit of work that the job system runs on a worker thread, and
// the vocabulary of jobs: their state, the priority they are served by and the
// group a waiting thread waits for. The pushing code owns every job and keeps
// it alive until it is done or failed, or until its group has emptied.

#include <cstdint>

enum EJobState : int32_t
{
    JOB_STATE_IDLE = 0,      // constructed
    JOB_STATE_SUBMITTED = 1, // queued by a push
    JOB_STATE_RUNNING = 2,   // taken from its queue
    JOB_STATE_DONE = 3,      // Process returned true
    JOB_STATE_FAILED = 4     // Process returned false
};

// A larger value is served first. Render jobs run on worker 0 only; the other
// priorities on workers 1 and up, and 4 and 5 also on any waiting thread.
enum EJobPriority : uint8_t
{
    JOB_PRIORITY_RENDER = 0,
    JOB_PRIORITY_LOWEST = 1,
    JOB_PRIORITY_LOW = 2,
    JOB_PRIORITY_NORMAL = 3,
    JOB_PRIORITY_HIGH = 4,
    JOB_PRIORITY_HIGHEST = 5,
    JOB_PRIORITY_COUNT = 6
};

// The groups a thread can wait for. Values 0, 6, 7, 14 and 16 are valid groups
// without a user. Jobs of JOB_GROUP_NONE are counted nowhere.
enum EJobGroup : uint8_t
{
    JOB_GROUP_RENDER = 1,
    JOB_GROUP_OCCLUDERS = 2,
    JOB_GROUP_VISIBILITY = 3,
    JOB_GROUP_GATHER_RENDER_LIST = 4,
    JOB_GROUP_GATHER_FOLIAGE = 5,
    JOB_GROUP_TRANSFORM_UPDATE = 8,
    JOB_GROUP_TRANSFORM_TICK_PREPARE = 9,
    JOB_GROUP_TRANSFORM_TICK = 10,
    JOB_GROUP_PRE_TICK = 11,
    JOB_GROUP_POST_TRANSFORM_TICK = 12,
    JOB_GROUP_SOUND_UPDATE = 13,
    JOB_GROUP_PHYSICS_MOPP = 15,
    JOB_GROUP_PACKAGE_COMPRESS = 17,
    JOB_GROUP_PACKAGE_UNCOMPRESS = 18,
    JOB_GROUP_NONE = 19,
    JOB_GROUP_COUNT = 19 // groups that can be waited for: 0 to 18
};

class IJob
{
public:
    IJob() = default;
    virtual ~IJob() = default;
    IJob(const IJob&) = delete;
    IJob& operator=(const IJob&) = delete;

    // The work; true when it succeeded.
    virtual bool Process() = 0;
    // The job kind's name and colour, for diagnostics only.
    virtual const char* GetName() const = 0;
    virtual uint32_t GetColor() const = 0;

    // --- State transitions (the job system makes them itself) ---
    // Stores the group and marks the job submitted.
    void OnSubmit(EJobGroup group);
    void OnWorkBegin();
    void OnWorkEnd(bool ok);

    // The state as another thread may see it; reading JOB_STATE_DONE or
    // JOB_STATE_FAILED also makes Process's results visible.
    EJobState GetState() const;
    // The group the job was last pushed into; JOB_GROUP_NONE before any push.
    EJobGroup GetGroup() const { return m_group; }

private:
    int32_t m_state = JOB_STATE_IDLE;   // shared: written by atomic exchange, read by atomic load
    EJobGroup m_group = JOB_GROUP_NONE; // written under the queue lock by the push
};
