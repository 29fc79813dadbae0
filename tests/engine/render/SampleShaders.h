#pragma once
// The sample shaders of the build (data/shaders, assembled by shadercache
// into the build's cache file) for the renderer's OpenGL tests: the cache is
// loaded into GShaderCache once, after the renderer has started, and shader
// resources are made from it on demand, with their shader objects. Install
// puts them into the resource system's system-shader slots that the renderer
// reads, as the resource system does at start-up.
//
// Thread-safety: main thread of the test program, with no frame running.

#include <utility>
#include <vector>

class CShaderRes;

namespace SampleShaders
{
// Loads the cache file once; false when it cannot be read.
bool Load();
// The shader resource of the path ("blit//CLAMP_UV") with its object made;
// the same resource on every call. Null when the cache lacks the path.
CShaderRes* Get(const char* path);
// Fills every system-shader slot of the resource system whose path the
// cache holds; the others are left alone.
void InstallSystemShaders();
// Empties the slots Install filled and releases the resources (before the
// renderer shuts down).
void Release();

// System-shader slots filled from the sample shaders for a scope, and put
// back as they were when it ends.
class CScopedSlots
{
public:
    CScopedSlots() = default;
    ~CScopedSlots()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            *it->first = it->second;
    }
    CScopedSlots(const CScopedSlots&) = delete;
    CScopedSlots& operator=(const CScopedSlots&) = delete;

    void Install(CShaderRes** slot, const char* path)
    {
        m_saved.emplace_back(slot, *slot);
        *slot = Get(path);
        m_complete = m_complete && *slot;
    }
    // Every slot got its shader.
    bool Complete() const { return m_complete; }

private:
    std::vector<std::pair<CShaderRes**, CShaderRes*>> m_saved;
    bool m_complete = true;
};
} // namespace SampleShaders
