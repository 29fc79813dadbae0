#pragma once
// Stand-in for the renderer, the scene parameters and the particle lights
// until they are built: what the application shell and the GPU wrappers call,
// under the real names. Nothing is drawn and no window is made; every texture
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
#include "engine/resource/MaterialBuffers.h"

#include <cstdint>
#include <utility>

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

class CRender : public CRenderTextures, public CRenderShaders
{
public:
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

    // --- Geometry objects: the stand-in hands out increasing slots, keeps
    // the raw file name of the last one made and counts the discards; a made
    // object counts as ready at once ---
    template <class TGeometry>
    void CreateGeometry(TGeometry& geometry, const String& rawFile)
    {
        geometry.SetRenderObjectIndex(++m_geometryObjects);
        m_lastGeometryFile = rawFile;
    }
    void DiscardGeometry(unsigned short) { ++m_geometryDiscards; }
    bool IsGeometryGPULoaded(unsigned short index) const { return index != 0; }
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
    unsigned short CreateConstantBufferObject(unsigned) { return ++m_constantBufferObjects; }
    void DestroyConstantBufferObject(unsigned short) {}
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

    // --- Loader completion (render job) ---
    // Moves a finished geometry load into the object at its index; the
    // object is ready when a buffer came, else discarded.
    template <class TGeometryOp>
    void OnGeometryOpCompleted(TGeometryOp& op)
    {
        SLoadedGeometryRecord record{op.m_index, false, std::move(op.m_vertexBuffer), std::move(op.m_indexBuffer)};
        record.m_ready = record.m_vertexBuffer.GetBuffer(0) || record.m_indexBuffer.GetBuffer();
        m_loadedGeometry.PushBack(std::move(record));
        QZSys::AtomicDecrement32(&m_loadsInFlight);
    }
    // Moves a finished texture load into the object's thumbnail or loaded
    // texture. A thumbnail-first texture counted its load when the thumbnail
    // came.
    template <class TTextureOp>
    void OnTextureOpCompleted(TTextureOp& op)
    {
        SLoadedTextureRecord record{op.m_index, op.m_thumbnail, 0, std::move(op.m_texture)};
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
