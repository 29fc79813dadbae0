/*
 * Forwards locking to a low-level mutex record made by a global factory, and skips the call when
 * that record is null.
 */
#include "core/system/Mutex.h"

#include "core/system/LowLevelMutex.h"

CMutex::CMutex()
    : m_mutex(GCreateLowLevelMutex())
{
    if (m_mutex)
        m_mutex->Create();
}

CMutex::~CMutex()
{
    if (!m_mutex)
        return;
    // Destroy() needs the record, so it comes before the record is given back.
    m_mutex->Destroy();
    GDestroyLowLevelMutex(m_mutex);
    m_mutex = nullptr;
}

void CMutex::Lock()
{
    if (m_mutex)
        m_mutex->Lock();
}

void CMutex::Unlock()
{
    if (m_mutex)
        m_mutex->Unlock();
}
