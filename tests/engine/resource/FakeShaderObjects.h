#pragma once
// The fake render side with real shader objects, for tests that draw with
// what a shader resource loaded: the code comes from the shader cache, each
// stage's block split into reflection and program (CShaderRes::SplitBlock),
// and the object holds the linked program and the reflection of both stages.
// Programs are made only on a started device. Discarding destroys the
// program at once; what is left goes when the fake is destroyed.
//
// Thread-safety: main thread only.

#include "engine/render/ShaderCache.h"
#include "engine/render/ShaderObject.h"
#include "tests/engine/resource/FakeResourceRender.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

class CFakeShaderObjects : public CFakeResourceRender
{
public:
    ~CFakeShaderObjects() override
    {
        for (CShaderObject& object : m_objects)
            object.m_program.Destroy();
    }

    bool FindShaderCode(const CPath& path, bool& usable) override
    {
        CShaderBytecode code;
        SStages stages;
        const bool cached = GShaderCache.LoadShader(path, code);
        usable = cached && SplitStages(path, code, stages);
        return cached;
    }

    bool CreateShaderObject(CShaderRes& shader) override
    {
        CShaderBytecode code;
        SStages stages;
        if (!GShaderCache.LoadShader(shader.GetPath(), code) || !SplitStages(shader.GetPath(), code, stages))
            return false;
        CShaderObject& object = m_objects.emplace_back();
        // The translator reads a program in place as 32-bit tokens; a program
        // that a block's reflection length left unaligned is read from a copy.
        std::vector<uint32_t> vertexCopy, pixelCopy;
        AlignProgram(stages.programs.m_vertexData, stages.programs.m_vertexSize, vertexCopy);
        AlignProgram(stages.programs.m_pixelData, stages.programs.m_pixelSize, pixelCopy);
        object.m_program.Create(stages.programs);
        object.DeserializeReflection(stages.reflection[0], stages.reflectionSize[0], SHADER_TYPE_VERTEX);
        object.DeserializeReflection(stages.reflection[1], stages.reflectionSize[1], SHADER_TYPE_PIXEL);
        shader.SetRenderObjectIndex(static_cast<uint16_t>(m_objects.size()));
        return true;
    }

    void DiscardShader(uint16_t slot) override { Destroy(slot); }
    void DiscardShaderInstant(uint16_t slot) override { Destroy(slot); }
    const CShaderReflection* FindShaderReflection(uint16_t slot) override { return FindShaderObject(slot); }

    // The object in the slot; null for slot 0 and slots never handed out.
    CShaderObject* FindShaderObject(uint16_t slot)
    {
        return slot != 0 && slot <= m_objects.size() ? &m_objects[slot - 1] : nullptr;
    }

private:
    // Both stages of a path, split into reflection and program.
    struct SStages
    {
        const unsigned char* reflection[2] = {};
        uint32_t reflectionSize[2] = {};
        CShaderBytecode programs;
    };

    // False when the code lacks a stage or a block is malformed.
    static bool SplitStages(const CPath& path, const CShaderBytecode& code, SStages& out)
    {
        if (!code.m_vertexData || !code.m_pixelData)
            return false;
        out.programs = code;
        return CShaderRes::SplitBlock(path, code.m_vertexData, code.m_vertexSize, out.reflection[0],
                                      out.reflectionSize[0], out.programs.m_vertexData, out.programs.m_vertexSize) &&
               CShaderRes::SplitBlock(path, code.m_pixelData, code.m_pixelSize, out.reflection[1],
                                      out.reflectionSize[1], out.programs.m_pixelData, out.programs.m_pixelSize);
    }

    static void AlignProgram(const unsigned char*& program, uint32_t size, std::vector<uint32_t>& copy)
    {
        if (reinterpret_cast<uintptr_t>(program) % alignof(uint32_t) == 0)
            return;
        copy.assign((size + 3) / 4, 0);
        std::memcpy(copy.data(), program, size);
        program = reinterpret_cast<const unsigned char*>(copy.data());
    }

    void Destroy(uint16_t slot)
    {
        if (CShaderObject* object = FindShaderObject(slot))
            object->m_program.Destroy();
    }

    std::deque<CShaderObject> m_objects; // slot - 1; a deque, so objects never move
};
