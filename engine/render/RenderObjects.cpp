// The renderer's four object tables (geometry, texture, shader and constant
// buffer objects) and what resources ask of them: slots handed out by id,
// objects described before their GPU data exists, the loader's uploads and
// their installation. Slot 0 of every table is a default object that is
// never freed, so id 0 means none and no search ever yields it.
//
// Slots are taken on the thread that loads a resource without a lock; a
// slot becomes free only in a post-draw handler of the render job, after the
// last frame that could use it. A full table refuses the creation with a log
// line and id 0.
#include "engine/render/RenderLocal.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "core/system/Timer.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/SkinnedMeshRes.h"
#include "engine/resource/GPUFormat.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/ShaderRes.h"
#include "engine/resource/TexInfoCache.h"
#include "engine/resource/TextureRes.h"
#include "engine/resource/ThumbPath.h"
#include "platform/steam/UsersSteam.h"

#include <cstring>
#include <utility>

namespace
{
// Texture kinds of STextureInfo::type.
constexpr uint8_t TextureInfoType2D = 2;
constexpr uint32_t PlaceholderWidth = 512;
constexpr uint32_t PlaceholderHeight = 256;
constexpr uint32_t ArtbookWidth = 1920;
constexpr uint32_t ArtbookHeight = 1080;
constexpr uint32_t SkinnedStride = 32;
constexpr uint32_t FlareQuadVertices = 6144;
constexpr uint32_t FlareVertices = 3072;
// Two triangles of a flare quad; the stream keeps the pointer.
constexpr unsigned short FlareQuadIndices[6] = {0, 1, 2, 0, 2, 3};

template <class T, uint32_t N>
bool IsFreeSlot(const TStaticArray<T, N>& table, uint32_t slot)
{
    return slot != 0 && slot < table.Count() && !table[slot].m_flags.IsInUse();
}

// The first (or last) free slot; 0 when none is free.
template <class T, uint32_t N>
uint32_t FindFreeSlot(const TStaticArray<T, N>& table, bool last)
{
    if (last)
    {
        for (uint32_t slot = table.Count(); slot-- > 1;)
        {
            if (!table[slot].m_flags.IsInUse())
                return slot;
        }
        return 0;
    }
    for (uint32_t slot = 1; slot < table.Count(); ++slot)
    {
        if (!table[slot].m_flags.IsInUse())
            return slot;
    }
    return 0;
}

// The slot for a resource that holds id own: its own slot when free; else,
// for a resource that had one, the first (or last) free slot; else a new
// slot at the end. A full table still hands out a free slot when one
// exists. 0, with a log line, when the table has no room at all. A reused
// slot is left for the caller to reset.
template <class T, uint32_t N>
uint32_t TakeSlot(TStaticArray<T, N>& table, uint32_t own, bool last, bool& reused, const char* kind)
{
    reused = true;
    if (IsFreeSlot(table, own))
        return own;
    if (own != 0)
    {
        if (const uint32_t slot = FindFreeSlot(table, last))
            return slot;
    }
    if (!table.Full())
    {
        reused = false;
        table.EmplaceBack();
        return table.Count() - 1;
    }
    if (const uint32_t slot = FindFreeSlot(table, last))
        return slot;
    GLogSystem.PrintF(nullptr, LOG_ERROR, "%s objects: table full (%u)\n", kind, N);
    return 0;
}

bool IsPowerOfTwo(uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

// GL objects exist only once the device has its context; without one the
// tables still work and the buffers are simply not made.
bool HasDevice() { return GGFXDriver.GetContext() != nullptr; }

} // namespace

// --- Tables ---

void CRender::InitObjectTables()
{
    m_geometries.EmplaceBack();
    m_shaders.EmplaceBack();
    m_textures.EmplaceBack();
    m_constantBuffers.EmplaceBack();
    // Reserved whole, so appending a stream never moves the list the render
    // job walks.
    m_frameGeometries.Reserve(MaxGeometryObjects);
}

CGeometryObject* CRender::GetNewGeometryObject(CGeometryBaseRes& res)
{
    bool reused = false;
    const uint32_t slot = TakeSlot(m_geometries, res.GetRenderObjectIndex(), false, reused, "Geometry");
    res.SetRenderObjectIndex(static_cast<uint16_t>(slot));
    if (slot == 0)
        return nullptr;
    // The destructor discards the CPU data the old object still held.
    if (reused)
        m_geometries.Reconstruct(slot);
    return &m_geometries[slot];
}

CTextureObject* CRender::GetNewTextureObject(CTextureRes& res)
{
    bool reused = false;
    const uint32_t slot = TakeSlot(m_textures, res.GetRenderObjectIndex(), true, reused, "Texture");
    res.SetRenderObjectIndex(static_cast<uint16_t>(slot));
    if (slot == 0)
        return nullptr;
    if (reused)
        m_textures.Reconstruct(slot);
    return &m_textures[slot];
}

CShaderObject* CRender::GetNewShaderObject(CShaderRes& res)
{
    bool reused = false;
    const uint32_t slot = TakeSlot(m_shaders, res.GetRenderObjectIndex(), true, reused, "Shader");
    res.SetRenderObjectIndex(static_cast<uint16_t>(slot));
    if (slot == 0)
        return nullptr;
    if (reused)
        m_shaders.Reconstruct(slot);
    return &m_shaders[slot];
}

unsigned short CRender::GetNewConstantBufferObject()
{
    bool reused = false;
    // No resource holds a constant buffer's id: the first free slot, else a
    // new one.
    uint32_t slot = FindFreeSlot(m_constantBuffers, false);
    if (slot == 0)
        slot = TakeSlot(m_constantBuffers, 0, false, reused, "Constant buffer");
    else
        m_constantBuffers.Reconstruct(slot);
    return static_cast<unsigned short>(slot);
}

CTextureObject* CRender::FindTextureObject(uint16_t slot)
{
    return slot != 0 && slot < m_textures.Count() ? &m_textures[slot] : nullptr;
}

const CTextureObject* CRender::FindSystemTextureObject(unsigned index)
{
    const CTextureRes* texture = GResourceSystem.m_systemTextures[index];
    if (!texture || !texture->IsGPULoaded())
        return nullptr;
    const CTextureObject* object = FindTextureObject(texture->GetRenderObjectIndex());
    return object && object->m_view ? object : nullptr;
}

CShaderObject* CRender::FindShaderObject(uint16_t slot)
{
    return slot != 0 && slot < m_shaders.Count() ? &m_shaders[slot] : nullptr;
}

// --- Geometry ---

namespace
{
void DescribeGeometry(CGeometryObject& object, const String& name, EVertexFormat format, uint32_t stride,
                      uint32_t vertexCount, uint32_t indexCount)
{
    object.m_name = name;
    object.m_stride = stride;
    object.m_capacityBytes = stride * vertexCount;
    object.m_indexBytes = indexCount * 2;
    object.m_format = static_cast<uint8_t>(format);
}
} // namespace

void CRender::CreateGeometry(CGeometryBaseRes& geometry, const String& rawFile)
{
    if (geometry.IsSkinned())
    {
        CreateSkinnedGeometry(static_cast<CAnimSkinnedMeshRes&>(geometry), rawFile);
        return;
    }
    const EVertexFormat format = static_cast<CGeometryRes&>(geometry).GetVertexFormat();
    CGeometryObject* object = GetNewGeometryObject(geometry);
    if (!object)
        return;
    DescribeGeometry(*object, rawFile, format, GVertexFormatDescArr[format].m_stride, geometry.GetNumVertices(),
                     geometry.GetNumIndices());
    CmdCreateGeometry(geometry.GetRenderObjectIndex());
}

void CRender::CreateSkinnedGeometry(CAnimSkinnedMeshRes& res, const String& name)
{
    CGeometryObject* object = GetNewGeometryObject(res);
    if (!object)
        return;
    DescribeGeometry(*object, name, VF_SKINNED, SkinnedStride, res.GetNumVertices(), res.GetNumIndices());
    CmdCreateGeometry(res.GetRenderObjectIndex());
}

unsigned short CRender::CreateStream(EVertexFormat format, unsigned vertexCount, unsigned indexCount,
                                     const unsigned short* indices, bool dynamic, bool renderSideOnly, const char* name)
{
    if (m_geometries.Full())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Geometry objects: table full (%u), no stream '%s'\n", MaxGeometryObjects,
                          name ? name : "");
        return 0;
    }
    CGeometryObject& object = m_geometries.EmplaceBack();
    const unsigned short id = static_cast<unsigned short>(m_geometries.Count() - 1);
    DescribeGeometry(object, String(name ? name : ""), format, GVertexFormatDescArr[format].m_stride, vertexCount,
                     indexCount);
    object.m_dynamic = dynamic;
    object.m_renderSideOnly = renderSideOnly;
    object.m_indices = indices;
    if (dynamic)
        object.CreateDynamicData();
    if (HasDevice())
    {
        if (object.m_capacityBytes != 0)
            object.m_vertexBuffer.Create(nullptr, object.m_capacityBytes, format, object.m_stride, dynamic);
        if (object.m_indexBytes != 0 && indices)
            object.m_indexBuffer.Create(indices, object.m_indexBytes);
    }
    if (dynamic && !renderSideOnly)
        m_frameGeometries.PushBack(id);
    object.m_ready = dynamic;
    return id;
}

void CRender::UploadStream(CGeometryObject& object, const void* vertices, const unsigned short* indices)
{
    if (object.m_capacityBytes != 0)
    {
        object.m_vertexBuffer.Destroy();
        object.m_vertexBuffer.Create(vertices, object.m_capacityBytes, static_cast<EVertexFormat>(object.m_format),
                                     object.m_stride, object.m_dynamic != 0);
    }
    if (object.m_indexBytes != 0)
    {
        object.m_indexBuffer.Destroy();
        object.m_indexBuffer.Create(indices, object.m_indexBytes);
    }
}

void CRender::DiscardGeometry(uint16_t slot)
{
    // Id 0 is the default object: a resource that got none has nothing to
    // release. The frame list loses a dynamic id in the release handler, on
    // the render job that walks it.
    if (slot != 0)
        CmdReleaseGeometry(slot);
}

bool CRender::IsGeometryGPULoaded(uint16_t slot) const
{
    return slot < m_geometries.Count() && m_geometries[slot].m_ready;
}

void CRender::InitFlareBuffer()
{
    m_flareQuadStream = CreateStream(VF_FLARE, FlareQuadVertices, 6, FlareQuadIndices, true, true, "flare quads");
    m_flareStream = CreateStream(VF_LENS_FLARE, FlareVertices, 0, nullptr, true, true, "lens flares");
}

void CRender::DestroyFlareBuffer()
{
    DiscardGeometry(std::exchange(m_flareQuadStream, 0));
    DiscardGeometry(std::exchange(m_flareStream, 0));
}

// --- Constant buffers ---

uint16_t CRender::CreateConstantBufferObject(unsigned size)
{
    const unsigned short id = GetNewConstantBufferObject();
    if (id != 0)
        CmdCreateConstantBuffer(id, size);
    return id;
}

void CRender::DestroyConstantBufferObject(uint16_t object)
{
    if (object != 0)
        CmdReleaseConstantBuffer(object);
}

void CRender::WriteConstantBuffer(uint16_t object, const void* data, uint32_t size)
{
    if (object == 0)
        return;
    CPipe& pipe = BeginPreDrawCmd(EPDC_WriteConstantBuffer, sizeof(object) + sizeof(size) + size);
    pipe.Write(&object, sizeof(object));
    pipe.Write(&size, sizeof(size));
    pipe.Write(data, size);
    EndPreDrawCmd();
}

// --- Textures ---

void CRender::CreateTextureObject(CTextureRes& texture, const String& path, int64_t userImageHandle, bool animated,
                                  const String& name)
{
    CTextureObject* object = GetNewTextureObject(texture);
    if (!object)
        return;
    const unsigned short id = texture.GetRenderObjectIndex();
    object->m_path = path;
    object->m_userImageHandle = userImageHandle;
    object->m_animated = animated;
    object->m_streaming =
        !object->QualifyPath(GResourceSystem.GetNoStream()) && std::strncmp(path.c_str(), "save_", 5) != 0;
    object->m_background = object->QualifyPath(GResourceSystem.GetBackground());
    object->m_textureClass = GResourceSystem.GetTextureClass(path);

    STextureInfo& info = object->m_textureInfo;
    char thumbPath[1024];
    if (std::strstr(path.c_str(), "artbook"))
    {
        info = STextureInfo{ArtbookWidth, ArtbookHeight, 1, 1, TextureInfoType2D, GPU_FORMAT_NONE, {0, 0}};
        object->m_fixedSize = 1;
        object->m_streaming = 0;
    }
    else if (animated)
    {
        // Shows the frames of other objects through the remap: nothing to load.
        object->m_streaming = 0;
        object->m_background = 0;
        info = STextureInfo{0, 0, 0, 0, TextureInfoType2D, GPU_FORMAT_NONE, {0, 0}};
        return;
    }
    else if (RUtils::GetThumbPath(thumbPath, sizeof(thumbPath), path.c_str()))
    {
        GTexInfoCache.Get(&info, name);
        CmdCreateTexture(id);
        if (!IsPowerOfTwo(info.width) || !IsPowerOfTwo(info.height))
        {
            GLogSystem.PrintF(nullptr, LOG_INFO, "Texture '%s' is not power of 2 %dx%d? Buzz off!\n", path.c_str(),
                              static_cast<int>(info.width), static_cast<int>(info.height));
        }
        return;
    }
    else if (userImageHandle != -1)
    {
        unsigned width = 0;
        unsigned height = 0;
        GUsers.GetImageSize(userImageHandle, width, height);
        info = STextureInfo{width, height, 1, 1, TextureInfoType2D, GPU_FORMAT_R8G8B8A8_UNORM, {0, 0}};
        object->m_streaming = 0;
        object->m_background = 0;
    }
    else if (texture.GetRenderTarget() == CTextureObject::NoRenderTarget)
    {
        info = STextureInfo{PlaceholderWidth,  PlaceholderHeight,         1,     1,
                            TextureInfoType2D, GPU_FORMAT_R8G8B8A8_UNORM, {0, 0}};
        object->m_streaming = 0;
    }
    else
    {
        object->m_streaming = 0;
        object->m_renderTarget = texture.GetRenderTarget();
        object->m_path = texture.GetPath().AsString();
        info = STextureInfo{0, 0, 1, 0, TextureInfoType2D, GPU_FORMAT_NONE, {0, 0}};
    }
    CmdCreateTexture(id);
}

void CRender::ReleaseTextureObject(uint16_t slot)
{
    if (slot != 0)
        CmdReleaseTexture(slot);
}

const STextureInfo* CRender::FindTextureInfo(uint16_t slot)
{
    const CTextureObject* object = FindTextureObject(slot);
    return object ? &object->m_textureInfo : nullptr;
}

bool CRender::IsTextureLoaded(uint16_t slot)
{
    const CTextureObject* object = FindTextureObject(slot);
    return object && object->IsLoaded();
}

void CRender::ShowTextureFrame(uint16_t slot, uint16_t frameSlot)
{
    const uint16_t ids[2] = {slot, frameSlot};
    BeginPreDrawCmd(EPDC_AnimatedTextureRemap, sizeof(ids)).Write(ids, sizeof(ids));
    EndPreDrawCmd();
}

void CRender::ApplyAnimatedTextureRemap(const SAnimatedTextureRemap& remap)
{
    CTextureObject* target = FindTextureObject(remap.m_target);
    if (!target)
        return;
    // The target shares the source's textures; anything it owned is let go
    // first (an animated object owns none).
    target->m_loaded.Destroy();
    target->m_streamed.Destroy();
    if (CTextureObject* source = FindTextureObject(remap.m_source))
    {
        target->m_loaded.CreateCopy(source->m_loaded);
        target->m_streamed.CreateCopy(source->m_streamed);
    }
    target->UpdateSRV();
}

bool CRender::IsTextureLoaded(CTextureRes* res) const
{
    if (!res || !res->IsGPULoaded())
        return false;
    const uint16_t slot = res->GetRenderObjectIndex();
    if (slot == 0 || slot >= m_textures.Count())
        return false;
    const CTextureObject& object = m_textures[slot];
    return object.m_loaded.GetTexture() != nullptr || object.m_streamed.GetTexture() != nullptr;
}

bool CRender::LoadTextureData(const char* path, unsigned& size, unsigned char*& data, CTextureObject* object)
{
    if (object && object->IsRenderTarget())
        return true;
    Ptr<CFileReaderContainer, PtrGuardianMultiThreadsSafe> reader = GFileSystem.OpenFileForRead(String(path), false);
    if (!reader->GetFile()->IsValid())
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "FAILED to load texture data (%s)\n", path);
        return false;
    }
    const int32_t fileSize = reader->GetFile()->GetSize();
    size = fileSize > 0 ? static_cast<unsigned>(fileSize) : 0;
    data = new unsigned char[size];
    const uint32_t read = reader->Read(data, size);
    if (read != size)
    {
        // Half a file is no texture: nothing is handed out.
        GLogSystem.PrintF(nullptr, LOG_WARNING, "FAILED to read texture data (%s): %u of %u bytes\n", path, read, size);
        delete[] data;
        data = nullptr;
        size = 0;
        return false;
    }
    return true;
}

// --- Shaders ---

bool CRender::FindShaderCode(const CPath& path, bool& usable)
{
    CShaderBytecode code;
    const bool cached = GShaderCache.LoadShader(path, code);
    usable = cached && CShaderObject::IsCodeUsable(path, code);
    return cached;
}

bool CRender::CreateShaderObject(CShaderRes& shader)
{
    CShaderBytecode code;
    GShaderCache.CompileAndLoadShader(shader.GetPath(), code);
    // Malformed code takes no slot.
    if (!CShaderObject::IsCodeUsable(shader.GetPath(), code))
        return false;
    CShaderObject* object = GetNewShaderObject(shader);
    return object && object->CreateFromCode(shader.GetPath(), code);
}

CShaderObject* CRender::UploadShader(CShaderRes& res, CShaderBytecode& bytecode)
{
    CShaderObject* object = GetNewShaderObject(res);
    if (object)
        object->m_program.Create(bytecode);
    return object;
}

void CRender::DiscardShader(uint16_t slot)
{
    if (slot != 0)
        CmdReleaseShader(slot);
}

void CRender::DiscardShaderInstant(uint16_t slot)
{
    if (CShaderObject* object = FindShaderObject(slot))
    {
        object->m_program.Destroy();
        object->m_flags.Discard();
    }
}

const CShaderReflection* CRender::FindShaderReflection(uint16_t slot) { return FindShaderObject(slot); }

// --- The loader's uploads (loader thread; the wrappers take the context) ---

namespace
{
SGeometryUpload& GeometryUpload(SAsyncGeometryOp& op)
{
    if (!op.m_upload)
        op.m_upload = new SGeometryUpload();
    return *op.m_upload;
}

STextureUpload& TextureUpload(SAsyncTextureOp& op)
{
    if (!op.m_upload)
        op.m_upload = new STextureUpload();
    return *op.m_upload;
}
} // namespace

// The uploads of one loader round share one hold of the context: taken and
// given back per upload, the context went to the waiting render job after
// each, so the loader made one upload a frame (a start with 170 small
// textures took 170 frames). A hold hands the context on after
// UploadHoldSeconds when another thread waits, so a round of large textures
// delays a frame by about that much at most.
constexpr double UploadHoldSeconds = 0.004;

void CRender::HoldContextForUpload()
{
    GLContext* context = GGFXDriver.GetContext();
    if (m_uploadContext && m_uploadContext == context)
    {
        const double held = static_cast<double>(QZSys::GetTSCValue() - m_uploadHoldStart) /
                            static_cast<double>(QZSys::GetTSCFrequency());
        if (held < UploadHoldSeconds || !context->HasWaiters())
            return;
    }
    EndUploadRound();
    if (!context)
        return;
    context->GrabContext();
    m_uploadContext = context;
    m_uploadHoldStart = QZSys::GetTSCValue();
}

void CRender::EndUploadRound()
{
    if (GLContext* context = std::exchange(m_uploadContext, nullptr))
        context->ReleaseContext(false);
}

void CRender::UploadVertices(SAsyncGeometryOp& op, const void* vertices)
{
    HoldContextForUpload();
    GeometryUpload(op).m_vertexBuffer.Create(vertices, op.m_vertexBytes, static_cast<EVertexFormat>(op.m_vertexFormat),
                                             op.m_vertexStride, false);
}

void CRender::UploadIndices(SAsyncGeometryOp& op, const uint16_t* indices)
{
    HoldContextForUpload();
    GeometryUpload(op).m_indexBuffer.Create(indices, op.m_indexBytes);
}

void CRender::UploadTexturePixels(SAsyncTextureOp& op, unsigned width, unsigned height, const void* pixels,
                                  unsigned size)
{
    HoldContextForUpload();
    TextureUpload(op).m_texture.Create(width, height, GPU_FORMAT_R8G8B8A8_UNORM, pixels, width * 4, size);
}

void CRender::UploadTextureFile(SAsyncTextureOp& op, const void* file, unsigned size)
{
    HoldContextForUpload();
    TextureUpload(op).m_texture.CreateFromFileInMem(file, size, op.m_mipSkip);
}

void CRender::DestroyUploads(SAsyncGeometryOp& op)
{
    if (SGeometryUpload* upload = std::exchange(op.m_upload, nullptr))
    {
        upload->m_indexBuffer.Destroy();
        upload->m_vertexBuffer.Destroy();
        delete upload;
    }
    // Collected (done) rather than dropped halfway by the loader itself.
    if (CAsyncIO::GetState(op.m_state) == CAsyncIO::OpDone)
        DropRetiredLoadPath(op.m_path);
}

void CRender::DestroyUploads(SAsyncTextureOp& op)
{
    if (STextureUpload* upload = std::exchange(op.m_upload, nullptr))
    {
        upload->m_texture.Destroy();
        delete upload;
    }
    if (CAsyncIO::GetState(op.m_state) == CAsyncIO::OpDone)
        DropRetiredLoadPath(op.m_path);
}

void CRender::RetireLoadPath(bool texture, unsigned short id, const String& path)
{
    for (unsigned slot = 0; slot < CAsyncIO::OpSlotCount; ++slot)
    {
        const int32_t& state = texture ? GAsyncIO.GetTextureOp(slot).m_state : GAsyncIO.GetGeometryOp(slot).m_state;
        if (CAsyncIO::GetState(state) == CAsyncIO::OpFree)
            continue;
        const unsigned short index =
            texture ? GAsyncIO.GetTextureOp(slot).m_index : GAsyncIO.GetGeometryOp(slot).m_index;
        const char* opPath = texture ? GAsyncIO.GetTextureOp(slot).m_path : GAsyncIO.GetGeometryOp(slot).m_path;
        if (index == id && opPath == path.c_str())
            m_retiredLoadPaths.PushBack(path);
    }
}

void CRender::DropRetiredLoadPath(const char* path)
{
    for (uint32_t i = 0; i < m_retiredLoadPaths.Count(); ++i)
    {
        if (m_retiredLoadPaths[i].c_str() == path)
        {
            m_retiredLoadPaths.RemoveAtSwap(i);
            return;
        }
    }
}

// --- Completions (render job, start of a drawn frame) ---

void CRender::OnGeometryOpCompleted(SAsyncGeometryOp& op)
{
    CGeometryObject* object = op.m_index < m_geometries.Count() ? &m_geometries[op.m_index] : nullptr;
    if (op.m_index == 0 || !object || !object->m_flags.IsInUse() || object->m_releaseRequested)
    {
        // Released meanwhile: the release handler has counted the load.
        DestroyUploads(op);
        return;
    }
    if (SGeometryUpload* upload = std::exchange(op.m_upload, nullptr))
    {
        object->m_vertexBuffer = std::move(upload->m_vertexBuffer);
        object->m_indexBuffer = std::move(upload->m_indexBuffer);
        delete upload;
    }
    // Without any buffer (a missing or short file) the object stays not
    // loaded, so its fragments are skipped; its resource still releases it.
    object->m_ready = object->m_vertexBuffer.GetBuffer(0) != nullptr || object->m_indexBuffer.GetBuffer() != nullptr;
    QZSys::AtomicDecrement32(&m_pendingCreateCount);
}

void CRender::OnTextureOpCompleted(SAsyncTextureOp& op)
{
    CTextureObject* object = FindTextureObject(op.m_index);
    if (!object || !object->m_flags.IsInUse() || !object->IsCreated())
    {
        DestroyUploads(op);
        return;
    }
    if (STextureUpload* upload = std::exchange(op.m_upload, nullptr))
    {
        // A failed decode made no texture: the object keeps what it shows.
        if (upload->m_texture.GetTexture())
        {
            // The thumbnail of a streaming texture is its reduced data; every
            // other load is the full texture.
            if (op.m_thumbnail && !op.m_streaming)
            {
                object->m_streamed = std::move(upload->m_texture);
            }
            else
            {
                object->m_loaded = std::move(upload->m_texture);
                object->m_streamedBytes = object->m_loaded.GetSize();
            }
        }
        delete upload;
    }
    object->UpdateSRV();
    // A full-resolution streaming load was never counted as a creation.
    if (!op.m_streaming)
        QZSys::AtomicDecrement32(&m_pendingCreateCount);
}
