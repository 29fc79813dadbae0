#pragma once
// GLContext: the one OpenGL context of the engine and the lock that passes it
// between threads (render job, loader thread, main thread). A thread owns the
// context from its outermost GrabContext to the ReleaseContext that brings
// its grab depth back to 0; grabs nest per thread, so a nested grab costs one
// thread-id comparison. The context is made current only when ownership
// moves to another thread.
//
// Thread-safety: GrabContext and ReleaseContext may be called from any
// thread; m_depth and m_owner are changed only by the thread holding
// m_mutex; m_waiters is atomic.

#include <SDL.h>

#include <atomic>
#include <cstdint>

class GLContext
{
public:
    // Creates the context for the window and grabs it for the calling thread.
    explicit GLContext(SDL_Window* window);
    // Drops an outstanding grab of the owner, then destroys the context.
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    void GrabContext();
    // Gives one grab back. With keep false (what every caller passes) the
    // outermost release always hands the context on; with keep true the
    // thread keeps it while no other thread waits.
    void ReleaseContext(bool keep);
    bool IsContextCurrent() const;
    // Whether another thread is inside GrabContext, waiting for the owner.
    bool HasWaiters() { return SDL_AtomicGet(&m_waiters) > 0; }

    // False when SDL could not make the context.
    bool IsValid() const { return m_context != nullptr; }

private:
    SDL_Window* m_window;
    SDL_GLContext m_context;
    SDL_mutex* m_mutex;     // held by the owner while it owns the context
    int32_t m_depth;        // grabs of the owner not yet released
    SDL_atomic_t m_waiters; // threads inside GrabContext
    // 0 for none. Read unlocked by every grabbing thread, which can only
    // find its own id there if it wrote it; written under m_mutex.
    std::atomic<SDL_threadID> m_owner;
};
