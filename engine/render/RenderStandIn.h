#pragma once
// Stand-in for the renderer, the scene parameters and the particle lights
// until they are built: what the application shell and the GPU wrappers call,
// under the real names, and the render side of resources (ResourceRender.h),
// which the renderer installs as it is constructed and takes away as it is
// destroyed. Nothing is drawn and no window is made; every texture
// counts as loaded and nothing is left to stream. The texture table and the
// pre-draw commands come from RenderTexturesStandIn.h, the shader table and
// the post-draw commands from RenderShadersStandIn.h. The renderer replaces
// this file.
//
// Thread-safety: the frame number is advanced by the render job at the end of
// each frame and read by the render job. The loader's completions run on the
// render job; the count of loads in flight changes by atomic operations.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/messaging/Pipe.h"
#include "core/system/Atomic.h"
#include "engine/render/GPUBuffersOpenGL.h"
#include "engine/render/RenderShadersStandIn.h"
#include "engine/render/RenderTexturesStandIn.h"
#include "engine/render/TextureWrappersOpenGL.h"
#include "engine/resource/AsyncIO.h"
#include "engine/resource/GeometryBaseRes.h"
#include "engine/resource/MaterialBuffers.h"
#include "engine/resource/ResourceRender.h"

#include <cstdint>
#include <utility>

// --- What the loader's uploads make on its thread: owned by the operation
// until completion, then moved into a record ---
struct SGeometryUpload
{
    CVertexBufferOpenGL m_vertexBuffer;
    CIndexBufferOpenGL m_indexBuffer;
};

struct STextureUpload
{
    CTextureWrapperOpenGL m_texture;
};

// --- What the loader hands over at completion, until the geometry and
// texture objects exist: one record per completed load, in order. ---
struct SLoadedGeometryRecord
{
    uint16_t m_index;
    bool m_ready; // false: the object was discarded (no buffer)
    CVertexBufferOpenGL m_vertexBuffer;
    CIndexBufferOpenGL m_indexBuffer;
};

struct SLoadedTextureRecord
{
    uint16_t m_index;
    bool m_streamed; // into the lower-detail (thumbnail) texture
    uint32_t m_uploadedBytes;
    CTextureWrapperOpenGL m_texture;
};

// One of the renderer's two render lists.
class CRenderList
{
public:
    int32_t m_loadFrame = 0;    // set by the frame loop during map-state loads
    uint8_t m_reactivated = 0;  // set when the window is re-activated in fullscreen mode
    uint8_t m_videoRestart = 0; // 1 restart the video mode, 2 the full restart; 0 none
};

class CRender : public CRenderTextures, public CRenderShaders, public IResourceRender
{
public:
    CRender() { InstallResourceRender(this); }
    ~CRender() override { UninstallResourceRender(this); }
    CRender(const CRender&) = delete;
    CRender& operator=(const CRender&) = delete;

    void Init() {}
    void Shutdown() {}
    void DrawScene(bool)
    {
        ProcessPreDrawCmds();
        ProcessPostDrawCmds();
    }
    bool IsTextureLoaded(CTextureRes*) const { return true; }
    void UpdateViewport(bool) {}
    void UpdateSafeRegion() {}
    unsigned short CreateStream(int, unsigned, unsigned, const unsigned short*, bool, bool, const char*) { return 0; }

    // --- Texture and shader objects, as resources reach them ---
    void CreateTextureObject(CTextureRes& texture, const String& path, int64_t userImageHandle, bool animated,
                             const String& name) override
    {
        CRenderTextures::CreateTextureObject(texture, path, userImageHandle, animated, name);
    }
    void ReleaseTextureObject(uint16_t slot) override { CmdReleaseTexture(slot); }
    const STextureInfo* FindTextureInfo(uint16_t slot) override
    {
        const CTextureObject* object = FindTextureObject(slot);
        return object ? &object->m_textureInfo : nullptr;
    }
    void ShowTextureFrame(uint16_t slot, uint16_t frameSlot) override
    {
        CRenderTextures::ShowTextureFrame(slot, frameSlot);
    }
    bool FindShaderCode(const CPath& path, bool& usable) override
    {
        return CRenderShaders::FindShaderCode(path, usable);
    }
    bool CreateShaderObject(CShaderRes& shader) override { return CRenderShaders::CreateShaderObject(shader); }
    void DiscardShader(uint16_t slot) override { CRenderShaders::DiscardShader(slot); }
    void DiscardShaderInstant(uint16_t slot) override { CRenderShaders::DiscardShaderInstant(slot); }
    const CShaderReflection* FindShaderReflection(uint16_t slot) override { return FindShaderObject(slot); }

    // --- Geometry objects: the stand-in hands out increasing slots, keeps
    // the raw file name of the last one made and counts the discards; a made
    // object counts as ready at once ---
    void CreateGeometry(CGeometryBaseRes& geometry, const String& rawFile) override
    {
        geometry.SetRenderObjectIndex(++m_geometryObjects);
        m_lastGeometryFile = rawFile;
    }
    void DiscardGeometry(uint16_t) override { ++m_geometryDiscards; }
    bool IsGeometryGPULoaded(uint16_t index) const override { return index != 0; }
    unsigned short m_geometryObjects = 0;
    unsigned m_geometryDiscards = 0;
    String m_lastGeometryFile;

    void DestroyFlareBuffer() {}
    void RenderThreadSync(bool) {}
    void CmdRenderCVarChanged() {}
    void CmdSetVideoOutGamma(float) {}
    CRenderList& GetCurrentRenderList() { return m_renderList; }

    // --- Constant buffer objects: the stand-in hands out increasing indices
    // and makes no buffer ---
    uint16_t CreateConstantBufferObject(unsigned) override { return ++m_constantBufferObjects; }
    void DestroyConstantBufferObject(uint16_t) override {}
    void WriteConstantBuffer(uint16_t object, const void* data, uint32_t size) override
    {
        CRenderTextures::WriteConstantBuffer(object, data, size);
    }
    unsigned short m_constantBufferObjects = 0;
    // The number of the frame being drawn; the GPU wrappers record it.
    int64_t GetFrameNumber() const { return m_frameNumber; }
    void AdvanceFrameNumber() { ++m_frameNumber; }

    uint32_t m_windowWidth = 0;
    uint32_t m_windowHeight = 0;
    uint32_t m_screenWidth = 0;
    uint32_t m_screenHeight = 0;
    // The output size in pixels (the current video mode).
    uint32_t m_outputWidth = 0;
    uint32_t m_outputHeight = 0;
    // Drop every streamed texture at the next streaming pass.
    bool m_unstreamAllTextures = false;
    uint32_t m_gpuCount = 1;
    bool m_multiGpuVendorFlag = false;
    bool m_fullscreen = false;
    int m_texturesToLoad = 0;
    int m_texturesToRelease = 0;
    int m_texturesToStream = 0;

    // --- Loader uploads (loader thread, under the shared context) ---
    void UploadVertices(SAsyncGeometryOp& op, const void* vertices) override
    {
        GeometryUpload(op).m_vertexBuffer.Create(
            vertices, op.m_vertexBytes, static_cast<EVertexFormat>(op.m_vertexFormat), op.m_vertexStride, false);
    }
    void UploadIndices(SAsyncGeometryOp& op, const uint16_t* indices) override
    {
        GeometryUpload(op).m_indexBuffer.Create(indices, op.m_indexBytes);
    }
    void UploadTexturePixels(SAsyncTextureOp& op, unsigned width, unsigned height, const void* pixels,
                             unsigned size) override
    {
        TextureUpload(op).m_texture.Create(width, height, GPU_FORMAT_R8G8B8A8_UNORM, pixels, width * 4, size);
    }
    void UploadTextureFile(SAsyncTextureOp& op, const void* file, unsigned size) override
    {
        TextureUpload(op).m_texture.CreateFromFileInMem(file, size, op.m_mipSkip);
    }
    void DestroyUploads(SAsyncGeometryOp& op) override
    {
        if (!op.m_upload)
            return;
        op.m_upload->m_indexBuffer.Destroy();
        op.m_upload->m_vertexBuffer.Destroy();
        delete op.m_upload;
        op.m_upload = nullptr;
    }
    void DestroyUploads(SAsyncTextureOp& op) override
    {
        if (!op.m_upload)
            return;
        op.m_upload->m_texture.Destroy();
        delete op.m_upload;
        op.m_upload = nullptr;
    }

    // --- Loader completion (render job) ---
    // Moves a finished geometry load into the object at its index; the
    // object is ready when a buffer came, else discarded.
    void OnGeometryOpCompleted(SAsyncGeometryOp& op) override
    {
        SLoadedGeometryRecord record{op.m_index, false, {}, {}};
        if (op.m_upload)
        {
            record.m_vertexBuffer = std::move(op.m_upload->m_vertexBuffer);
            record.m_indexBuffer = std::move(op.m_upload->m_indexBuffer);
            delete op.m_upload;
            op.m_upload = nullptr;
        }
        record.m_ready = record.m_vertexBuffer.GetBuffer(0) || record.m_indexBuffer.GetBuffer();
        m_loadedGeometry.PushBack(std::move(record));
        QZSys::AtomicDecrement32(&m_loadsInFlight);
    }
    // Moves a finished texture load into the object's thumbnail or loaded
    // texture. A thumbnail-first texture counted its load when the thumbnail
    // came.
    void OnTextureOpCompleted(SAsyncTextureOp& op) override
    {
        SLoadedTextureRecord record{op.m_index, op.m_thumbnail, 0, {}};
        if (op.m_upload)
        {
            record.m_texture = std::move(op.m_upload->m_texture);
            delete op.m_upload;
            op.m_upload = nullptr;
        }
        if (!op.m_thumbnail)
            record.m_uploadedBytes = record.m_texture.GetSize();
        m_loadedTextures.PushBack(std::move(record));
        if (op.m_thumbnail || !m_thumbnailFirst.Contains(op.m_index))
            QZSys::AtomicDecrement32(&m_loadsInFlight);
    }

    int32_t m_loadsInFlight = 0;          // raised per queued load; atomic only
    TDynArray<uint16_t> m_thumbnailFirst; // texture indices that show their thumbnail first
    TDynArray<SLoadedGeometryRecord> m_loadedGeometry;
    TDynArray<SLoadedTextureRecord> m_loadedTextures;

private:
    // The operation's upload record, made on first use.
    static SGeometryUpload& GeometryUpload(SAsyncGeometryOp& op)
    {
        if (!op.m_upload)
            op.m_upload = new SGeometryUpload();
        return *op.m_upload;
    }
    static STextureUpload& TextureUpload(SAsyncTextureOp& op)
    {
        if (!op.m_upload)
            op.m_upload = new STextureUpload();
        return *op.m_upload;
    }

    CRenderList m_renderList;
    int64_t m_frameNumber = 0;
};

inline CRender GRender;

// The scene's parameter block: 14 floats.
struct CSceneParamBlock
{
    float m_values[14] = {};
};

class CSceneParams
{
public:
    void Tick() {}
    // Gathering the frame's render list sends the material buffer table
    // when it changed.
    void GatherRenderList(bool) const { GMaterialBufferManager.Upload(false); }
    void Shutdown() {}
    void ParamsSetOverlay(const CSceneParamBlock&) { m_overlay = true; }
    void ParamsUnsetOverlay() { m_overlay = false; }
    const CSceneParamBlock& GetCurrentParams() const { return m_params; }
    bool HasOverlay() const { return m_overlay; }

private:
    CSceneParamBlock m_params;
    bool m_overlay = false;
};

inline CSceneParams GSceneParams;

class CParticleLightManager
{
public:
    static void Init() {}
    static void Shutdown() {}
};
