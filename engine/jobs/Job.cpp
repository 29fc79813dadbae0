/*
 * Moves a job's state through submitted and running to done or failed by atomic exchanges, which
 * other threads read with an acquiring load.
 */
#include "engine/jobs/Job.h"

#include "core/system/Atomic.h"

void IJob::OnSubmit(EJobGroup group)
{
    m_group = group;
    QZSys::AtomicExchange32(&m_state, JOB_STATE_SUBMITTED);
}

void IJob::OnWorkBegin() { QZSys::AtomicExchange32(&m_state, JOB_STATE_RUNNING); }

void IJob::OnWorkEnd(bool ok) { QZSys::AtomicExchange32(&m_state, ok ? JOB_STATE_DONE : JOB_STATE_FAILED); }

EJobState IJob::GetState() const { return static_cast<EJobState>(QZSys::AtomicLoadAcquire(&m_state)); }
