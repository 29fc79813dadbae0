/*
 * Runs a subclass's ThreadFunction() on a system thread and manages its end through two atomic
 * flags and a handle. Run() passes the object itself to RunThread(), which calls the virtual
 * method. Ending goes through JoinAndRelease(), except when a thread terminates itself and is
 * merely detached.
 */
#include "core/system/Thread.h"

#include "core/system/Atomic.h"
#include "core/system/SystemThread.h"

CThread::CThread()
    : m_running(0)
    , m_stopRequested(0)
    , m_handle(QZSys::NullThreadHandle)
    , m_threadId(QZSys::NullThreadID)
{
    QZSys::AtomicExchange32(&m_running, 0);
    QZSys::AtomicExchange32(&m_stopRequested, 0);
}

CThread::~CThread() = default;

void CThread::Run(const char* name, const SThreadAttr& attributes)
{
    CMutex::CScopedLock lock(&m_mutex);
    QZSys::AtomicExchange32(&m_running, 1);
    // Cleared before the thread starts, so a request left from an earlier run cannot stop the new
    // one.
    QZSys::AtomicExchange32(&m_stopRequested, 0);
    QZSys::CreateThread(m_handle, &m_threadId, &CThread::RunThread, this, name, attributes);
}

int CThread::RunThread(void* thread)
{
    static_cast<CThread*>(thread)->ThreadFunction();
    return 0;
}

// Also works on a null handle, since both system calls accept one. The join must come first:
// ForceTerminate would detach a thread that is still joinable instead of waiting for it.
void CThread::JoinAndRelease()
{
    QZSys::JoinThread(m_handle, QZSys::InfiniteTimeout);
    QZSys::ForceTerminate(m_handle); // after a join this only frees the record
    m_handle = QZSys::NullThreadHandle;
    QZSys::AtomicExchange32(&m_running, 0);
}

bool CThread::Join()
{
    JoinAndRelease();
    return true;
}

bool CThread::TryJoin()
{
    CMutex::CScopedLock lock(&m_mutex);
    if (!IsRunning() || !IsStopRequested())
        return false;
    JoinAndRelease();
    return true;
}

void CThread::ForceTerminate()
{
    CMutex::CScopedLock lock(&m_mutex);
    // m_threadId keeps its old value after a release, so the handle is tested too.
    if (m_handle != QZSys::NullThreadHandle && m_threadId == QZSys::GetCurrentThreadId())
    {
        // A thread cannot wait for itself; it runs on to its end.
        QZSys::ForceTerminate(m_handle);
        m_handle = QZSys::NullThreadHandle;
        QZSys::AtomicExchange32(&m_running, 0);
        return;
    }
    // The request must precede the join, or a looping thread would never end and the wait would
    // not return.
    RequestStop();
    JoinAndRelease();
}

void CThread::RequestStop() { QZSys::AtomicExchange32(&m_stopRequested, 1); }

bool CThread::IsStopRequested() const { return QZSys::AtomicLoadAcquire(&m_stopRequested) != 0; }

bool CThread::IsRunning() const { return QZSys::AtomicLoadAcquire(&m_running) != 0; }

void CThread::Sleep(unsigned milliseconds) { QZSys::Sleep(milliseconds); }
