#pragma once
// Stand-in for the shader resource until the shader pipeline exists: the
// resource under its real name, a rendering resource that exists when its
// source file does (the first path component names it). It makes no shader
// object; the real shader resource replaces this file.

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

    // "data/shaders/<first component>.hlsl" exists.
    bool Create() override;
    // Discards the shader object at once; there is none here.
    void GPUUnloadInstant() {}
};
