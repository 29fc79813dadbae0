#pragma once
// CInterlockedQueque: a first-in-first-out queue shared between threads, for
// records that kit callbacks hand to the main thread. Writers append; the
// reader takes from the front. The array grows to twice its count plus 2
// when full and keeps its order when the front is taken.
//
// Failure: none; Read answers false on an empty queue.
// Threads: every operation takes the queue's CLowLevelMutex for the array
// work only, so nothing the caller does with a record runs under the lock.

#include "core/base/DynArray.h"
#include "core/system/LowLevelMutex.h"

template <class T>
class CInterlockedQueque
{
public:
    CInterlockedQueque()
        : m_mutex(false)
    {
        m_mutex.Create();
    }
    ~CInterlockedQueque() { m_mutex.Destroy(); }
    CInterlockedQueque(const CInterlockedQueque&) = delete;
    CInterlockedQueque& operator=(const CInterlockedQueque&) = delete;

    // Appends one element.
    void Write(const T& element)
    {
        m_mutex.Lock();
        m_elements.PushBack(element);
        m_mutex.Unlock();
    }

    // Takes the first element into out; false, out untouched, when empty.
    bool Read(T& out)
    {
        m_mutex.Lock();
        const bool any = !m_elements.Empty();
        if (any)
        {
            out = m_elements[0];
            m_elements.RemoveAt(0);
        }
        m_mutex.Unlock();
        return any;
    }

    // Drops every element.
    void Clear()
    {
        m_mutex.Lock();
        m_elements.Clear();
        m_mutex.Unlock();
    }

private:
    CLowLevelMutex m_mutex;
    TDynArray<T> m_elements; // its count and capacity are the queue's
};
