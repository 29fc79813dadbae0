#pragma once
// CShaderRes: the resource of one shader path (the source's name, then the
// variant's defines, as "ppDOF//DOF_SAMPLE_COUNT=1"). Its render-side data is
// a shader object of the renderer holding the linked program and the
// reflection that material binding reads. Nothing is compiled at run time:
// both stages come from the renderer's shader cache (reached through
// ResourceRender.h), each block holding a 4-byte reflection length R, R bytes
// of reflection and then the program.
//
// Failure: a path the cache lacks exists only when its source file does, and
// then has no shader object; a cached block too short for its reflection
// length is refused with a log line, so the manager hands out its default
// shader instead.
//
// Thread-safety: as every resource: created and referenced by one thread at
// a time (the resource managers take no lock); the object is destroyed on
// the render job after GPUUnload posts its discard.

#include "engine/resource/RenderingRes.h"

class CShaderRes : public CRenderingRes
{
public:
    static constexpr const char* SHADER_PATH = "data/shaders/";
    static constexpr const char* SHADER_EXT = ".hlsl";

    explicit CShaderRes(const CPath& path)
        : CRenderingRes(path)
    {
    }

    // Whether the shader can be loaded: the cache holds both stages with
    // well-formed blocks, or the cache lacks the path and the source file
    // exists. Builds nothing.
    bool Create() override;
    // Makes the shader object: program and reflection of both stages.
    void GPULoad() override;
    // Posts the object's discard to the render job.
    void GPUUnload() override;
    // Discards the object at once (around a re-creation of the device).
    void GPUUnloadInstant();

    bool IsShaderLoaded() const { return m_shaderLoaded; }

    // Splits a cached block into its reflection and its program; false, with
    // a log line naming the path, when the block cannot hold its reflection.
    // The render side splits each stage with it.
    static bool SplitBlock(const CPath& path, const unsigned char* block, uint32_t size,
                           const unsigned char*& reflection, uint32_t& reflectionSize, const unsigned char*& program,
                           uint32_t& programSize);

private:
    bool m_shaderLoaded = false;
};
