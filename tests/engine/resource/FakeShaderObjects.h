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
#include <deque>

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
        const bool cached = GShaderCache.LoadShader(path, code);
        usable = cached && CShaderObject::IsCodeUsable(path, code);
        return cached;
    }

    bool CreateShaderObject(CShaderRes& shader) override
    {
        CShaderBytecode code;
        if (!GShaderCache.LoadShader(shader.GetPath(), code) || !CShaderObject::IsCodeUsable(shader.GetPath(), code))
            return false;
        m_objects.emplace_back().CreateFromCode(shader.GetPath(), code);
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
    void Destroy(uint16_t slot)
    {
        if (CShaderObject* object = FindShaderObject(slot))
            object->m_program.Destroy();
    }

    std::deque<CShaderObject> m_objects; // slot - 1; a deque, so objects never move
};
