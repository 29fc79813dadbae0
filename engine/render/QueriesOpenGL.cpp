/*
 * Keeps fixed sets of OpenGL queries, one counting samples for occlusion and one timing a frame.
 * Occlusion results are fetched without waiting, while Poll spins until the timing results arrive.
 * A frame goes through BeginFrame, Sample and EndFrame before Poll, after which GetSample reads
 * the stored results. A null m_frameQuery marks the timing set as not created.
 */
#include "engine/render/QueriesOpenGL.h"

#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLObjects.h"

#include <GL/glew.h>

#include <cstring>

// --- Occlusion queries ---

void COcclusionQueryArrayOpenGL::Create()
{
    CGLContextGrab grab;
    for (GLQuery*& query : m_queries)
        query = GLCreateOcclusionQuery();
}

void COcclusionQueryArrayOpenGL::Destroy()
{
    CGLContextGrab grab;
    for (GLQuery*& query : m_queries)
    {
        GLDeleteQuery(query);
        query = nullptr;
    }
}

void COcclusionQueryArrayOpenGL::Begin(unsigned short index) { GLBeginQuery(m_queries[index]); }

void COcclusionQueryArrayOpenGL::End(unsigned short index) { GLEndQuery(m_queries[index]); }

bool COcclusionQueryArrayOpenGL::GetValue(unsigned short index, unsigned long long* samples)
{
    GLQuery* query = m_queries[index];
    // On false the caller's samples are left untouched.
    if (!GLTryGetQueryResult(query))
        return false;
    *samples = static_cast<uint32_t>(query->m_result);
    return true;
}

// --- Time queries ---

void CTimeQueryArrayOpenGL::Create()
{
    if (!GLEW_ARB_timer_query)
        return;
    CGLContextGrab grab;
    m_frameQuery = GLCreateTimeElapsedQuery();
    for (GLQuery*& query : m_timeStamps)
        query = GLCreateTimeStampQuery();
}

void CTimeQueryArrayOpenGL::Destroy()
{
    if (!m_frameQuery)
        return;
    GLDeleteQuery(m_frameQuery);
    m_frameQuery = nullptr;
    for (GLQuery*& query : m_timeStamps)
    {
        GLDeleteQuery(query);
        query = nullptr;
    }
}

void CTimeQueryArrayOpenGL::BeginFrame()
{
    if (!m_frameQuery)
        return;
    // Poll waits only for queries marked since this point; the others keep whatever result they
    // had.
    std::memset(m_sampled, 0, sizeof(m_sampled));
    GLBeginQuery(m_frameQuery);
}

void CTimeQueryArrayOpenGL::EndFrame()
{
    if (m_frameQuery)
        GLEndQuery(m_frameQuery);
}

void CTimeQueryArrayOpenGL::Sample(unsigned index)
{
    if (!m_frameQuery)
        return;
    GLQueryCounter(m_timeStamps[index]);
    m_sampled[index] = 1;
}

void CTimeQueryArrayOpenGL::Poll()
{
    if (!m_frameQuery)
        return;
    // EndFrame has to come first, as OpenGL gives no result for a query that is still open. The
    // loop holds the calling thread until the GPU has finished the frame's commands.
    while (!GLTryGetQueryResult(m_frameQuery))
    {
    }
    m_ready = true;
    m_frequency = 1000000000ull; // query results are in nanoseconds
    for (unsigned i = 0; i < SampleCount; ++i)
    {
        if (!m_sampled[i])
            continue;
        while (!GLTryGetQueryResult(m_timeStamps[i]))
        {
        }
    }
}

uint64_t CTimeQueryArrayOpenGL::GetSample(unsigned index) const
{
    const GLQuery* query = m_timeStamps[index];
    return query ? query->m_result : 0;
}
