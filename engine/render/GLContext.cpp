/*
 * Hands one OpenGL context from thread to thread by holding a mutex for the whole time a thread
 * owns it. Construction ends with the creating thread as owner, so that thread must release before
 * another can get in. Nested grabs only move a counter.
 */
#include "engine/render/GLContext.h"

GLContext::GLContext(SDL_Window* window)
    : m_window(window)
    , m_context(SDL_GL_CreateContext(window))
    , m_mutex(SDL_CreateMutex())
    , m_depth(0)
    , m_waiters{0}
    , m_owner(0)
{
    GrabContext();
}

GLContext::~GLContext()
{
    if (m_depth > 0)
    {
        m_depth = 0;
        if (IsContextCurrent())
            SDL_GL_MakeCurrent(m_window, nullptr);
        m_owner.store(0, std::memory_order_relaxed);
        SDL_UnlockMutex(m_mutex);
    }
    SDL_DestroyMutex(m_mutex);
    if (m_context)
        SDL_GL_DeleteContext(m_context);
}

void GLContext::GrabContext()
{
    SDL_AtomicAdd(&m_waiters, 1);
    const SDL_threadID self = SDL_ThreadID();
    if (m_owner.load(std::memory_order_relaxed) == self)
        ++m_depth;
    else if (SDL_LockMutex(m_mutex) == 0)
    {
        if (m_owner.load(std::memory_order_relaxed) != self)
        {
            if (!IsContextCurrent())
                SDL_GL_MakeCurrent(m_window, m_context);
            m_owner.store(self, std::memory_order_relaxed);
        }
        ++m_depth;
    }
    SDL_AtomicAdd(&m_waiters, -1);
}

void GLContext::ReleaseContext(bool keep)
{
    if (--m_depth != 0)
        return;
    // When kept, the mutex, owner id and current context all stay although the depth is 0, so this
    // thread's next grab takes the owner branch.
    if (SDL_AtomicGet(&m_waiters) > 0 || !keep)
    {
        // A context can be current on one thread only, so it is dropped before the unlock.
        if (m_window && IsContextCurrent())
            SDL_GL_MakeCurrent(m_window, nullptr);
        m_owner.store(0, std::memory_order_relaxed);
        SDL_UnlockMutex(m_mutex);
    }
}

bool GLContext::IsContextCurrent() const { return m_context && SDL_GL_GetCurrentContext() == m_context; }
