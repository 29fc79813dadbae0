#pragma once
// The render side of the resource tests: a fake that records what resources
// and the loader ask of it and makes only what they need back (slots, texture
// descriptions the test sets, copies of the uploaded bytes). A fixture
// installs it in SetUp and takes it away in TearDown (TFakeRenderTest).
//
// Slots are handed out counting up from 1 per kind and never taken again, so
// a test can tell every object apart. Shader code is "cached" for the paths
// a test lists in m_shaderCode; an object is made for a path whose code is
// cached and usable.
//
// Thread-safety: the loader's uploads run on its thread and write only the
// operation's own upload record; DestroyUploads (either thread) is recorded
// under m_mutex; completions are recorded on the thread that collects them
// (TickCompletedOps), which is also the one that reads them. The count of
// loads in flight is atomic. Everything else is main-thread only.

#include "engine/resource/AsyncIO.h"
#include "engine/resource/GeometryBaseRes.h"
#include "engine/resource/ResourceRender.h"
#include "engine/resource/ShaderRes.h"
#include "engine/resource/SkinnedMeshRes.h"
#include "engine/resource/TexInfoCache.h"
#include "engine/resource/TextureRes.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// What the loader's uploads made for one operation: copies of the bytes, with
// the operation's index at the time of the upload.
struct SFakeGeometryUpload
{
    uint16_t m_index = 0;
    uint8_t m_vertexFormat = 0;
    uint32_t m_vertexStride = 0;
    std::string m_vertices;
    std::string m_indices;
};

struct SFakeTextureUpload
{
    uint16_t m_index = 0;
    bool m_file = false; // a whole file to decode, else raw RGBA pixels
    unsigned m_width = 0;
    unsigned m_height = 0;
    uint8_t m_mipSkip = 0;
    std::string m_bytes;
};

// A completed load as handed over, with the upload moved out of the operation
// (null when nothing was uploaded).
struct SFakeGeometryDone
{
    uint16_t m_index = 0;
    std::unique_ptr<SFakeGeometryUpload> m_upload;
};

struct SFakeTextureDone
{
    uint16_t m_index = 0;
    bool m_thumbnail = false;
    bool m_streaming = false;
    std::unique_ptr<SFakeTextureUpload> m_upload;
};

class CFakeResourceRender : public CResourceRenderNone
{
public:
    struct STextureCall
    {
        uint16_t m_slot;
        std::string m_path;
        int64_t m_userImageHandle;
        bool m_animated;
        std::string m_name;
    };
    struct SShaderCall
    {
        std::string m_path;
        uint16_t m_slot; // 0: no object was made
    };
    struct SGeometryCall
    {
        uint16_t m_slot;
        std::string m_rawFile;
        bool m_skinned = false;
    };
    struct SBufferWrite
    {
        uint16_t m_object;
        std::string m_bytes;
    };

    CFakeResourceRender() = default;
    CFakeResourceRender(const CFakeResourceRender&) = delete;
    CFakeResourceRender& operator=(const CFakeResourceRender&) = delete;

    // --- Texture objects ---
    void CreateTextureObject(CTextureRes& texture, const String& path, int64_t userImageHandle, bool animated,
                             const String& name) override
    {
        const uint16_t slot = ++m_textureSlots;
        texture.SetRenderObjectIndex(slot);
        m_texturesCreated.push_back({slot, path.c_str(), userImageHandle, animated, name.c_str()});
    }
    void ReleaseTextureObject(uint16_t slot) override { m_texturesReleased.push_back(slot); }
    const STextureInfo* FindTextureInfo(uint16_t slot) override
    {
        const auto it = m_textureInfo.find(slot);
        return it != m_textureInfo.end() ? &it->second : nullptr;
    }
    void ShowTextureFrame(uint16_t slot, uint16_t frameSlot) override { m_framesShown.emplace_back(slot, frameSlot); }

    // The last texture object made for the path; null when none was.
    const STextureCall* TextureCreated(const std::string& path) const
    {
        for (auto it = m_texturesCreated.rbegin(); it != m_texturesCreated.rend(); ++it)
        {
            if (it->m_path == path)
                return &*it;
        }
        return nullptr;
    }

    // --- Shader objects ---
    bool FindShaderCode(const CPath& path, bool& usable) override
    {
        const std::string text = path.AsString().c_str();
        m_shaderCodeAsked.push_back(text);
        const auto it = m_shaderCode.find(text);
        usable = it != m_shaderCode.end() && it->second;
        return it != m_shaderCode.end();
    }
    bool CreateShaderObject(CShaderRes& shader) override
    {
        const std::string text = shader.GetPath().AsString().c_str();
        const auto it = m_shaderCode.find(text);
        const bool made = it != m_shaderCode.end() && it->second;
        if (made)
            shader.SetRenderObjectIndex(++m_shaderSlots);
        m_shadersCreated.push_back({text, made ? shader.GetRenderObjectIndex() : uint16_t(0)});
        return made;
    }
    void DiscardShader(uint16_t slot) override { m_shadersDiscarded.push_back(slot); }
    void DiscardShaderInstant(uint16_t slot) override { m_shadersDiscardedInstant.push_back(slot); }

    // --- Geometry objects: ready from when they are made until discarded ---
    void CreateGeometry(CGeometryBaseRes& geometry, const String& rawFile) override
    {
        const uint16_t slot = ++m_geometrySlots;
        geometry.SetRenderObjectIndex(slot);
        m_geometryCreated.push_back({slot, rawFile.c_str()});
    }
    void CreateSkinnedGeometry(CAnimSkinnedMeshRes& mesh, const String& skinFile) override
    {
        const uint16_t slot = ++m_geometrySlots;
        mesh.SetRenderObjectIndex(slot);
        m_geometryCreated.push_back({slot, skinFile.c_str(), true});
    }
    void DiscardGeometry(uint16_t slot) override { m_geometryDiscarded.push_back(slot); }
    bool IsGeometryGPULoaded(uint16_t slot) const override
    {
        bool made = false;
        for (const SGeometryCall& call : m_geometryCreated)
            made = made || call.m_slot == slot;
        for (uint16_t discarded : m_geometryDiscarded)
            made = made && discarded != slot;
        return made;
    }

    // --- Constant buffer objects ---
    uint16_t CreateConstantBufferObject(unsigned size) override
    {
        m_buffersCreated.emplace_back(++m_bufferObjects, size);
        return m_bufferObjects;
    }
    void DestroyConstantBufferObject(uint16_t object) override { m_buffersDestroyed.push_back(object); }
    void WriteConstantBuffer(uint16_t object, const void* data, uint32_t size) override
    {
        m_bufferWrites.push_back({object, std::string(static_cast<const char*>(data), size)});
    }

    // --- The loader ---
    void UploadVertices(SAsyncGeometryOp& op, const void* vertices) override
    {
        SFakeGeometryUpload& upload = Upload(op);
        upload.m_vertexFormat = op.m_vertexFormat;
        upload.m_vertexStride = op.m_vertexStride;
        upload.m_vertices.assign(static_cast<const char*>(vertices), op.m_vertexBytes);
    }
    void UploadIndices(SAsyncGeometryOp& op, const uint16_t* indices) override
    {
        Upload(op).m_indices.assign(reinterpret_cast<const char*>(indices), op.m_indexBytes);
    }
    void UploadTexturePixels(SAsyncTextureOp& op, unsigned width, unsigned height, const void* pixels,
                             unsigned size) override
    {
        SFakeTextureUpload& upload = Upload(op);
        upload.m_file = false;
        upload.m_width = width;
        upload.m_height = height;
        upload.m_bytes.assign(static_cast<const char*>(pixels), size);
    }
    void UploadTextureFile(SAsyncTextureOp& op, const void* file, unsigned size) override
    {
        SFakeTextureUpload& upload = Upload(op);
        upload.m_file = true;
        upload.m_mipSkip = op.m_mipSkip;
        upload.m_bytes.assign(static_cast<const char*>(file), size);
    }
    // Recorded as "geometry <index>" or "texture <index>", with " upload" when
    // something had been uploaded.
    void DestroyUploads(SAsyncGeometryOp& op) override
    {
        RecordDestroyed("geometry", op.m_index, op.m_upload != nullptr);
        Take(op).reset();
    }
    void DestroyUploads(SAsyncTextureOp& op) override
    {
        RecordDestroyed("texture", op.m_index, op.m_upload != nullptr);
        Take(op).reset();
    }
    // Geometry and plain texture loads count as done; streaming loads were
    // never counted (the loader's rule for its cancels).
    void OnGeometryOpCompleted(SAsyncGeometryOp& op) override
    {
        m_geometryDone.push_back({op.m_index, Take(op)});
        --m_loadsInFlight;
    }
    void OnTextureOpCompleted(SAsyncTextureOp& op) override
    {
        m_texturesDone.push_back({op.m_index, op.m_thumbnail, op.m_streaming, Take(op)});
        if (!op.m_streaming)
            --m_loadsInFlight;
    }

    // The completed loads of an index, in order.
    std::vector<const SFakeGeometryDone*> GeometryDone(uint16_t index) const { return Done(m_geometryDone, index); }
    std::vector<const SFakeTextureDone*> TexturesDone(uint16_t index) const { return Done(m_texturesDone, index); }

    std::vector<std::string> UploadsDestroyed() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_uploadsDestroyed;
    }

    // Texture objects.
    std::vector<STextureCall> m_texturesCreated;
    std::vector<uint16_t> m_texturesReleased;
    std::vector<std::pair<uint16_t, uint16_t>> m_framesShown; // (slot, frame slot)
    std::map<uint16_t, STextureInfo> m_textureInfo;           // what FindTextureInfo answers; set by the test
    // Shader objects.
    std::map<std::string, bool> m_shaderCode; // cached paths as text, and whether usable; set by the test
    std::vector<std::string> m_shaderCodeAsked;
    std::vector<SShaderCall> m_shadersCreated;
    std::vector<uint16_t> m_shadersDiscarded;
    std::vector<uint16_t> m_shadersDiscardedInstant;
    // Geometry objects.
    std::vector<SGeometryCall> m_geometryCreated;
    std::vector<uint16_t> m_geometryDiscarded;
    // Constant buffer objects: (object, size) made, destroyed, written.
    std::vector<std::pair<uint16_t, unsigned>> m_buffersCreated;
    std::vector<uint16_t> m_buffersDestroyed;
    std::vector<SBufferWrite> m_bufferWrites;
    // The loader's completions; the count of loads in flight is raised by the
    // test for each load it asks for.
    std::vector<SFakeGeometryDone> m_geometryDone;
    std::vector<SFakeTextureDone> m_texturesDone;
    std::atomic<int> m_loadsInFlight{0};

private:
    // The loader only carries the pointer; the fake keeps its own record
    // behind it.
    static SFakeGeometryUpload& Upload(SAsyncGeometryOp& op)
    {
        if (!op.m_upload)
            op.m_upload = reinterpret_cast<SGeometryUpload*>(new SFakeGeometryUpload{op.m_index, 0, 0, {}, {}});
        return *reinterpret_cast<SFakeGeometryUpload*>(op.m_upload);
    }
    static SFakeTextureUpload& Upload(SAsyncTextureOp& op)
    {
        if (!op.m_upload)
            op.m_upload = reinterpret_cast<STextureUpload*>(new SFakeTextureUpload{op.m_index, false, 0, 0, 0, {}});
        return *reinterpret_cast<SFakeTextureUpload*>(op.m_upload);
    }
    // Moves the upload out of the operation, leaving it null.
    static std::unique_ptr<SFakeGeometryUpload> Take(SAsyncGeometryOp& op)
    {
        std::unique_ptr<SFakeGeometryUpload> upload(reinterpret_cast<SFakeGeometryUpload*>(op.m_upload));
        op.m_upload = nullptr;
        return upload;
    }
    static std::unique_ptr<SFakeTextureUpload> Take(SAsyncTextureOp& op)
    {
        std::unique_ptr<SFakeTextureUpload> upload(reinterpret_cast<SFakeTextureUpload*>(op.m_upload));
        op.m_upload = nullptr;
        return upload;
    }

    void RecordDestroyed(const char* kind, uint16_t index, bool uploaded)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_uploadsDestroyed.push_back(std::string(kind) + " " + std::to_string(index) + (uploaded ? " upload" : ""));
    }

    template <class TDone>
    static std::vector<const TDone*> Done(const std::vector<TDone>& done, uint16_t index)
    {
        std::vector<const TDone*> found;
        for (const TDone& record : done)
        {
            if (record.m_index == index)
                found.push_back(&record);
        }
        return found;
    }

    uint16_t m_textureSlots = 0;
    uint16_t m_shaderSlots = 0;
    uint16_t m_geometrySlots = 0;
    uint16_t m_bufferObjects = 0;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_uploadsDestroyed; // under m_mutex
};

// A fixture over TBase whose resources reach the fake render side for the
// length of each test; the render side installed before (the renderer's own,
// where it is linked) comes back afterwards.
template <class TBase, class TRender = CFakeResourceRender>
class TFakeRenderTest : public TBase
{
protected:
    void SetUp() override
    {
        TBase::SetUp();
        m_previousRender = &GResourceRender.Install(m_render);
    }

    void TearDown() override
    {
        if (&GResourceRender.Get() == &m_render)
            GResourceRender.Install(*m_previousRender);
        TBase::TearDown();
    }

    TRender m_render;

private:
    IResourceRender* m_previousRender = nullptr;
};
