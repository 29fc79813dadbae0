#pragma once
// CMutex: the engine's recursive mutex, and its lock holders CMutex::CLock and
// CMutex::CScopedLock. A mutex whose record could not be allocated locks
// nothing: all its operations return at once.

class CLowLevelMutex;

class CMutex
{
public:
    CMutex();
    ~CMutex();
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    void Lock();
    void Unlock();

    // Holds at most one mutex; releases it when it ends.
    class CLock
    {
    public:
        CLock() = default;
        ~CLock() { Release(); }
        CLock(const CLock&) = delete;
        CLock& operator=(const CLock&) = delete;

        // Locks the mutex and remembers it; the holder must be empty.
        void Acquire(CMutex* mutex)
        {
            m_heldMutex = mutex;
            mutex->Lock();
        }

        // Unlocks one hold of the held mutex, if any, and becomes empty.
        void Release()
        {
            if (m_heldMutex)
            {
                m_heldMutex->Unlock();
                m_heldMutex = nullptr;
            }
        }

    private:
        CMutex* m_heldMutex = nullptr;
    };

    // A holder that takes its mutex when it is constructed.
    class CScopedLock : public CLock
    {
    public:
        explicit CScopedLock(CMutex* mutex) { Acquire(mutex); }
    };

private:
    CLowLevelMutex* m_mutex;
};
