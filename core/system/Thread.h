#pragma once
// CThread: a thread object whose subclass supplies the work in
// ThreadFunction(). Run starts it; the owner may ask it to stop through
// m_stopRequested (loops test IsStopRequested() every round) and then joins it.
//
// m_running is 1 from Run until the thread is joined or terminated; it does
// not fall when ThreadFunction returns.

#include "core/system/Mutex.h"
#include "core/system/SystemHandles.h"
#include "core/system/ThreadAttr.h"

#include <cstdint>

class CThread
{
public:
    CThread();
    // Neither joins nor detaches the thread: the owner ends it first.
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Starts the thread. A failure to start is not reported: the handle stays
    // null and a later Join returns at once.
    void Run(const char* name, const SThreadAttr& attributes);

    // Waits for the thread's end and releases its handle; true. Returns at
    // once for a thread never started. Must not race with Run, TryJoin or
    // ForceTerminate on the same object.
    bool Join();

    // Joins only a running thread that was asked to stop; false otherwise.
    bool TryJoin();

    // Asks the thread to stop and waits for its end, so the caller may delete
    // the object right after. Called on the thread itself it only detaches.
    void ForceTerminate();

    // Asks a looping thread to end; it sees the request on its next round.
    void RequestStop();
    bool IsStopRequested() const;
    bool IsRunning() const;
    // The system thread's id, set by Run; for the owner, not the thread itself.
    QZSys::ThreadID GetThreadId() const { return m_threadId; }

    static void Sleep(unsigned milliseconds);

protected:
    virtual void ThreadFunction() = 0;

private:
    static int RunThread(void* thread);
    void JoinAndRelease();

    int32_t m_running;       // written by atomic exchange
    int32_t m_stopRequested; // written by atomic exchange
    QZSys::ThreadHandle m_handle;
    QZSys::ThreadID m_threadId;
    CMutex m_mutex; // serialises Run, TryJoin and ForceTerminate
};
