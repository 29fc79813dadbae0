#pragma once
// Stand-in for the renderer's shader side until the renderer is built: its
// table of shader objects, the slot a shader resource takes, the object made
// from the shader cache's code for it, and the discard a resource posts to
// the render job (or runs at once around a re-creation of the device). CRender (RenderStandIn.h) carries it under the real names;
// the renderer replaces both files.
//
// Differences from the renderer: the post-draw commands run when the main
// thread hands over the frame (DrawScene), as nothing draws yet.
//
// Failure: a full table logs "Shader objects: table full" and leaves the
// resource without an object (index 0).
//
// Thread-safety: slots are taken by the thread that loads a shader; the
// post-draw pipe is written under its mutex by any thread and run on the
// main thread.

#include "core/base/DynArray.h"
#include "core/log/Log.h"
#include "core/memory/Memory.h"
#include "core/messaging/Pipe.h"
#include "core/system/Mutex.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/ShaderObject.h"
#include "engine/resource/ShaderRes.h"

#include <cstdint>
#include <cstring>
#include <vector>

// Commands the render job runs after a frame is drawn.
enum EPostDrawCmd : uint32_t
{
    // A 16-bit shader object slot to destroy and free.
    POST_DRAW_CMD_DISCARD_SHADER = 4,
};

class CRenderShaders
{
public:
    static constexpr uint32_t MaxShaderObjects = 8192;

    CRenderShaders() = default;
    CRenderShaders(const CRenderShaders&) = delete;
    CRenderShaders& operator=(const CRenderShaders&) = delete;

    // A freshly reset shader object for the resource, its slot written into
    // the resource's render object index: the resource's own slot when it is
    // free, else the last free slot, else a new one.
    CShaderObject* GetNewShaderObject(CShaderRes& shader)
    {
        if (m_shaderObjects.Empty())
        {
            // Reserved once, so objects never move; slot 0 means "none".
            m_shaderObjects.Reserve(MaxShaderObjects);
            m_shaderObjects.PushBack(CShaderObject());
            m_shaderObjects[0].m_flags.Discard();
        }
        uint32_t slot = shader.GetRenderObjectIndex();
        if (slot == 0 || slot >= m_shaderObjects.Count() || m_shaderObjects[slot].m_flags.IsInUse())
            slot = slot == 0 ? 0 : LastFreeSlot();
        if (slot == 0)
        {
            if (m_shaderObjects.Count() == MaxShaderObjects)
            {
                GLogSystem.PrintF(nullptr, LOG_ERROR, "Shader objects: table full\n");
                shader.SetRenderObjectIndex(0);
                return nullptr;
            }
            slot = m_shaderObjects.Count();
            m_shaderObjects.PushBack(CShaderObject());
        }
        else
        {
            m_shaderObjects[slot] = CShaderObject();
        }
        shader.SetRenderObjectIndex(static_cast<uint16_t>(slot));
        return &m_shaderObjects[slot];
    }

    // Whether the cache holds the path; usable when both stages are there
    // and split into reflection and program.
    bool FindShaderCode(const CPath& path, bool& usable)
    {
        CShaderBytecode code;
        SStages stages;
        const bool cached = GShaderCache.LoadShader(path, code);
        usable = cached && SplitStages(path, code, stages);
        return cached;
    }

    // Takes an object for the shader and fills it from the cached code:
    // program and reflection of both stages. False when the code is missing
    // or malformed, or the table is full.
    bool CreateShaderObject(CShaderRes& shader)
    {
        CShaderBytecode code;
        GShaderCache.CompileAndLoadShader(shader.GetPath(), code);
        SStages stages;
        if (!SplitStages(shader.GetPath(), code, stages))
            return false;
        CShaderObject* object = GetNewShaderObject(shader);
        if (!object)
            return false;
        // The translator reads a program in place as 32-bit tokens; a program
        // that a block's reflection length left unaligned is read from a copy.
        std::vector<uint32_t> vertexCopy, pixelCopy;
        AlignProgram(stages.programs.m_vertexData, stages.programs.m_vertexSize, vertexCopy);
        AlignProgram(stages.programs.m_pixelData, stages.programs.m_pixelSize, pixelCopy);
        object->m_program.Create(stages.programs);
        object->m_constants.Clear();
        object->m_constantBufferSize = 0;
        object->ResetSamplerStates();
        object->DeserializeReflection(stages.reflection[0], stages.reflectionSize[0], SHADER_TYPE_VERTEX);
        object->DeserializeReflection(stages.reflection[1], stages.reflectionSize[1], SHADER_TYPE_PIXEL);
        return true;
    }

    // The object in the slot; null for slot 0 and slots never handed out.
    CShaderObject* FindShaderObject(uint16_t slot)
    {
        return slot != 0 && slot < m_shaderObjects.Count() ? &m_shaderObjects[slot] : nullptr;
    }

    // Posts the object's destruction to the render job.
    void DiscardShader(unsigned short slot)
    {
        CMutex::CScopedLock lock(&m_postDrawMutex);
        m_postDrawCmds.BeginWritingMessage(POST_DRAW_CMD_DISCARD_SHADER, sizeof(slot));
        m_postDrawCmds.Write(&slot, sizeof(slot));
        m_postDrawCmds.EndWritingMessage();
    }

    // Destroys the object's program and frees its slot at once.
    void DiscardShaderInstant(unsigned short slot)
    {
        if (CShaderObject* object = FindShaderObject(slot))
        {
            object->m_program.Destroy();
            object->m_flags.Discard();
        }
    }

    // Runs and empties the post-draw commands.
    void ProcessPostDrawCmds()
    {
        CMutex::CScopedLock lock(&m_postDrawMutex);
        unsigned command = 0;
        while (m_postDrawCmds.BeginReadingMessage(&command))
        {
            unsigned short slot = 0;
            m_postDrawCmds.Read(&slot, sizeof(slot));
            m_postDrawCmds.EndReadingMessage();
            if (command == POST_DRAW_CMD_DISCARD_SHADER)
                DiscardShaderInstant(slot);
        }
        m_postDrawCmds.Reset();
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

    // The last slot other than 0 whose object is no longer in use; 0 when
    // there is none.
    uint32_t LastFreeSlot() const
    {
        for (uint32_t slot = m_shaderObjects.Count(); slot-- > 1;)
        {
            if (!m_shaderObjects[slot].m_flags.IsInUse())
                return slot;
        }
        return 0;
    }

    TDynArray<CShaderObject, TaggedAllocator<MEMTAG_RENDER>> m_shaderObjects;
    CPipe m_postDrawCmds{64};
    CMutex m_postDrawMutex;
};
