// The renderer's two command pipes: writers on any thread post whole
// messages into the write list under the pipe's mutex (pre-draw before
// post-draw when both are needed); the render job runs the read list's
// pre-draw messages before it draws and its post-draw messages (releases)
// after, without the mutexes, since no writer touches the read list.
//
// Pending counters: texture and geometry creations count up when posted and
// down when their data arrives (or the creation ends without a load);
// releases count up when posted and down when their handler ran.
#include "engine/render/RenderLocal.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "engine/render/GFXDriverOpenGL.h"

#include <cstring>
#include <string>
#include <utility>

namespace
{
// Writes a message whose payload is one 16-bit id.
template <class TBegin, class TEnd>
void PostId(TBegin begin, TEnd end, unsigned short id)
{
    // The begin callable hands back the pipe with its mutex already held and a two-byte payload
    // announced; the end callable closes the message and unlocks. The two must come from the same
    // pipe, as the paired lambdas in the Cmd methods do.
    begin(sizeof(id)).Write(&id, sizeof(id));
    end();
}

// The value starts at 0, the id that the geometry and constant buffer handlers refuse.
unsigned short ReadId(CPipe& pipe)
{
    unsigned short id = 0;
    pipe.Read(&id, sizeof(id));
    return id;
}

// Skips what is left of the message (all of an unknown one's payload), so
// the pipe keeps its place.
void SkipRest(CPipe& pipe)
{
    // A create-texture message holds two bytes and ReadId takes both, so nothing is left and the
    // pipe isn't touched. A handler that returns early, or an unknown id, leaves bytes that are
    // passed over here.
    if (const unsigned left = pipe.GetMessageLeft())
        pipe.ReadByPtr(left);
}
} // namespace

// --- Writing ---

CPipe& CRender::BeginPreDrawCmd(EPreDrawCmd id, unsigned size)
{
    // The lock taken here is held until EndPreDrawCmd, so every call needs its matching End on the
    // same thread, with the whole payload written in between. The returned pipe is the caller's
    // only for that time.
    m_preDrawMutex.Lock();
    CPipe& pipe = GetCurrentRenderList().m_preDrawPipe;
    pipe.BeginWritingMessage(id, size);
    return pipe;
}

// The current list is looked up again here instead of being passed on, so it must still be the
// list that BeginPreDrawCmd wrote into; otherwise another pipe's message would be closed.
void CRender::EndPreDrawCmd()
{
    // The message is closed before the unlock, or another writer could start its own message
    // inside this one.
    GetCurrentRenderList().m_preDrawPipe.EndWritingMessage();
    m_preDrawMutex.Unlock();
}

// Same pairing as the pre-draw side, but with a mutex of its own, so posting a release doesn't
// hold up a thread that posts a creation.
CPipe& CRender::BeginPostDrawCmd(EPostDrawCmd id, unsigned size)
{
    m_postDrawMutex.Lock();
    CPipe& pipe = GetCurrentRenderList().m_postDrawPipe;
    pipe.BeginWritingMessage(id, size);
    return pipe;
}

void CRender::EndPostDrawCmd()
{
    // As in EndPreDrawCmd, close first and unlock second.
    GetCurrentRenderList().m_postDrawPipe.EndWritingMessage();
    m_postDrawMutex.Unlock();
}

void CRender::CmdCreateTexture(unsigned short id)
{
    // Counted before the message is posted, so the render job can't bring the counter down for a
    // creation that hasn't been added yet.
    QZSys::AtomicIncrement32(&m_pendingCreateCount);
    PostId([&](unsigned size) -> CPipe& { return BeginPreDrawCmd(EPDC_CreateTexture, size); }, [&] { EndPreDrawCmd(); },
           id);
}

void CRender::CmdCreateGeometry(unsigned short id)
{
    QZSys::AtomicIncrement32(&m_pendingCreateCount);
    PostId([&](unsigned size) -> CPipe& { return BeginPreDrawCmd(EPDC_CreateGeometry, size); },
           [&] { EndPreDrawCmd(); }, id);
}

// The payload is 2 + 4 = 6 bytes, written field by field so that no struct padding gets in. No
// pending counter is involved: the handler makes the buffer on the spot and has no load to wait
// for.
void CRender::CmdCreateConstantBuffer(unsigned short id, unsigned size)
{
    CPipe& pipe = BeginPreDrawCmd(EPDC_CreateConstantBuffer, sizeof(id) + sizeof(uint32_t));
    const uint32_t bytes = size;
    pipe.Write(&id, sizeof(id));
    pipe.Write(&bytes, sizeof(bytes));
    EndPreDrawCmd();
}

void CRender::CmdReleaseTexture(unsigned short id)
{
    // Balanced by the decrement at the end of ProcessReleaseTexture, which runs even when the id
    // finds no object.
    QZSys::AtomicIncrement32(&m_pendingReleaseCount);
    PostId([&](unsigned size) -> CPipe& { return BeginPostDrawCmd(EPODC_ReleaseTexture, size); },
           [&] { EndPostDrawCmd(); }, id);
}

void CRender::CmdReleaseGeometry(unsigned short id)
{
    QZSys::AtomicIncrement32(&m_pendingReleaseCount);
    PostId([&](unsigned size) -> CPipe& { return BeginPostDrawCmd(EPODC_ReleaseGeometry, size); },
           [&] { EndPostDrawCmd(); }, id);
}

// Messages of a pipe run in the order they were posted, so the file goes after the releases posted
// before it in the same list. The payload is the bare text: a path "a/b" is sent as 3 bytes, and
// the reader takes its length from the message size.
void CRender::CmdRemoveFileAfterReleases(const String& path)
{
    const unsigned size = static_cast<unsigned>(std::strlen(path.c_str()));
    BeginPostDrawCmd(EPODC_RemoveFile, size).Write(path.c_str(), size);
    EndPostDrawCmd();
}

// Shader and constant buffer releases aren't counted, so a pending release count of 0 says nothing
// about them.
void CRender::CmdReleaseShader(unsigned short id)
{
    PostId([&](unsigned size) -> CPipe& { return BeginPostDrawCmd(EPODC_ReleaseShader, size); },
           [&] { EndPostDrawCmd(); }, id);
}

void CRender::CmdReleaseConstantBuffer(unsigned short id)
{
    PostId([&](unsigned size) -> CPipe& { return BeginPostDrawCmd(EPODC_ReleaseConstantBuffer, size); },
           [&] { EndPostDrawCmd(); }, id);
}

// --- Executing (render job) ---

void CRender::ProcessPreDrawCmdBuf()
{
    CPipe& pipe = GetReadList().m_preDrawPipe;
    unsigned id = 0;
    while (pipe.BeginReadingMessage(&id))
    {
        switch (id)
        {
            case EPDC_CreateTexture: ProcessCreateTexture(ReadId(pipe)); break;
            case EPDC_CreateGeometry: ProcessCreateGeometry(ReadId(pipe)); break;
            case EPDC_CreateConstantBuffer:
            {
                // The id and the size are read in the order CmdCreateConstantBuffer wrote them.
                const unsigned short object = ReadId(pipe);
                uint32_t size = 0;
                pipe.Read(&size, sizeof(size));
                ProcessCreateConstantBuffer(object, size);
                break;
            }
            case EPDC_AnimatedTextureRemap:
            {
                // The target goes into a local first because C++ doesn't fix the order in which
                // arguments are evaluated; two ReadId calls in one argument list could swap target
                // and source.
                const unsigned short target = ReadId(pipe);
                ProcessAnimatedTextureRemap(target, ReadId(pipe));
                break;
            }
            case EPDC_WriteConstantBuffer: ProcessWriteConstantBuffer(pipe); break;
            case EPDC_CubeShot:
            case EPDC_LevelShot:
            case EPDC_Ignored6:
            case EPDC_LevelShotRenderState:
            case EPDC_VideoNewInstance:
            case EPDC_VideoDestroyInstance:
            case EPDC_VideoPlay:
            case EPDC_VideoStop:
            case EPDC_VideoPause:
            case EPDC_VideoResume:
            case EPDC_VideoGoTo:
            case EPDC_VideoSetAlpha:
            case EPDC_VideoSetTimeMultiplier:
            case EPDC_RenderCVarChanged:
            // All the ids above share one handler, which checks the payload size against the id
            // before it reads a field.
            case EPDC_SetVideoOutGamma: ProcessPreDrawMessage(static_cast<EPreDrawCmd>(id), pipe); break;
            default:
                GLogSystem.PrintF(nullptr, LOG_ERROR, "Pre-draw command %u unknown: %u bytes skipped\n", id,
                                  pipe.GetMessageLeft());
                break;
        }
        // Runs after every case, so a handler may return without reading its whole payload and the
        // next message is still found at its start.
        SkipRest(pipe);
        pipe.EndReadingMessage();
    }
}

void CRender::ProcessPostDrawCmdBuf()
{
    CPipe& pipe = GetReadList().m_postDrawPipe;
    unsigned id = 0;
    while (pipe.BeginReadingMessage(&id))
    {
        switch (id)
        {
            case EPODC_ReleaseTexture: ProcessReleaseTexture(ReadId(pipe)); break;
            case EPODC_ReleaseConstantBuffer: ProcessReleaseConstantBuffer(ReadId(pipe)); break;
            case EPODC_ReleaseGeometry: ProcessReleaseGeometry(ReadId(pipe)); break;
            case EPODC_ReleaseShader: ProcessReleaseShader(ReadId(pipe)); break;
            case EPODC_RemoveFile:
            {
                // The size has to be taken before the read, as the path has no length field of its
                // own. The text carries no terminator either, so it goes through a std::string of
                // that length to gain one.
                const unsigned size = pipe.GetMessageLeft();
                const char* text = static_cast<const char*>(pipe.ReadByPtr(size));
                GFileSystem.RemoveVirtualFile(String(std::string(text, size).c_str()));
                break;
            }
            default:
                GLogSystem.PrintF(nullptr, LOG_ERROR, "Post-draw command %u unknown: %u bytes skipped\n", id,
                                  pipe.GetMessageLeft());
                break;
        }
        SkipRest(pipe);
        pipe.EndReadingMessage();
    }
}

// --- Pre-draw handlers ---

void CRender::ProcessCreateTexture(unsigned short id)
{
    // With no object there will be no load to finish the creation, so the counter comes down here;
    // otherwise it would stay raised for good.
    CTextureObject* object = FindTextureObject(id);
    if (!object)
    {
        QZSys::AtomicDecrement32(&m_pendingCreateCount);
        return;
    }
    object->m_flags.MarkLive();
    if (!object->IsRenderTarget())
    {
        // The default shows until the data arrives.
        object->UpdateSRV();
        const bool streaming = object->m_streaming != 0;
        // A streaming texture is requested with a mip cap of 0, any other with the cap its object
        // gives.
        const STextureStub stub{id,
                                object->m_path.c_str(),
                                object->m_userImageHandle,
                                object->m_fixedSize,
                                object->m_textureInfo.gpuFormat,
                                streaming,
                                static_cast<uint8_t>(streaming ? 0 : object->MipCap())};
        // The counter stays raised past this return. It comes down when the load ends, or in
        // ProcessReleaseTexture if the load is cancelled first.
        GAsyncIO.AddTextureOp(stub);
        return;
    }
    // A render target's texture exists already: shown at once, no load.
    if (object->m_renderTarget < RT_Count)
        RefreshRenderTargetTexture(*object);
    QZSys::AtomicDecrement32(&m_pendingCreateCount);
}

void CRender::ProcessCreateGeometry(unsigned short id)
{
    // Id 0 is never a valid object: with 5 entries in the table, ids 1 to 4 pass.
    if (id == 0 || id >= m_geometries.Count())
    {
        QZSys::AtomicDecrement32(&m_pendingCreateCount);
        return;
    }
    const CGeometryObject& object = m_geometries[id];
    const SGeometryStub stub{
        id, object.m_name.c_str(), object.m_capacityBytes, object.m_stride, object.m_indexBytes, object.m_format};
    // No GPU buffer is made here. The stub only tells the loader the name, sizes and format, and
    // the creation stays pending until that load ends or is cancelled.
    GAsyncIO.AddGeometryOp(stub);
}

void CRender::ProcessCreateConstantBuffer(unsigned short id, unsigned size)
{
    if (id == 0 || id >= m_constantBuffers.Count())
        return;
    CConstantBufferObject& object = m_constantBuffers[id];
    // Without a device (tests of the tables) no GL buffer is made.
    if (GGFXDriver.GetContext())
        object.m_buffer.Create(size);
    // The object goes live even when no GL buffer was made, which is why
    // ProcessWriteConstantBuffer tests the buffer itself before it writes.
    object.m_flags.MarkLive();
}

// Keeps one entry per target: a remap of 7 to 3 followed by one of 7 to 9 leaves a single entry, 7
// to 9. ProcessReleaseTexture relies on this when it stops at the first match.
void CRender::ProcessAnimatedTextureRemap(unsigned short target, unsigned short source)
{
    SAnimatedTextureRemap* entry = nullptr;
    for (SAnimatedTextureRemap& remap : m_animatedTextureRemap)
    {
        if (remap.m_target == target)
            entry = &remap;
    }
    if (entry)
    {
        entry->m_source = source;
    }
    else
    {
        m_animatedTextureRemap.PushBack(SAnimatedTextureRemap{target, source});
        // Taken after the PushBack, since growing the array may move its elements.
        entry = &m_animatedTextureRemap.Back();
    }
    ApplyAnimatedTextureRemap(*entry);
}

void CRender::ProcessWriteConstantBuffer(CPipe& pipe)
{
    const unsigned short id = ReadId(pipe);
    uint32_t size = 0;
    pipe.Read(&size, sizeof(size));
    // Never past the message, whatever its size field says.
    if (size > pipe.GetMessageLeft())
        size = pipe.GetMessageLeft();
    // The data is passed over before the id is checked, so a refused id still consumes its bytes.
    // The size is cut twice: a claim of 64 with 48 bytes left in the message becomes 48, and a
    // buffer of 32 bytes then takes only 32.
    const void* data = pipe.ReadByPtr(size);
    if (id == 0 || id >= m_constantBuffers.Count())
        return;
    CConstantBufferOpenGL& buffer = m_constantBuffers[id].m_buffer;
    // Never more than the buffer was made for.
    if (buffer.GetBuffer())
        buffer.WriteData(data, size < buffer.GetSize() ? size : buffer.GetSize());
}

// --- Post-draw handlers ---

void CRender::ProcessReleaseTexture(unsigned short id)
{
    // The id leaves the candidate list first, so a later unload pass can't pick a texture that is
    // already gone.
    for (uint32_t i = 0; i < m_unloadCandidates.Count(); ++i)
    {
        if (m_unloadCandidates[i] == id)
        {
            m_unloadCandidates.RemoveAt(i);
            break;
        }
    }
    // A cancelled load never delivers its data, so its creation is counted down here. If nothing
    // was cancelled, the counter is left alone, or one creation would be counted down twice.
    if (GAsyncIO.CancelTextureOp(id))
        QZSys::AtomicDecrement32(&m_pendingCreateCount);
    if (CTextureObject* object = FindTextureObject(id))
    {
        // Needs the object's path, so it comes before Discard. The first argument tells a texture
        // (true) from a geometry (false).
        RetireLoadPath(true, id, object->m_path);
        object->m_streamedBytes = 0;
        if (object->m_animated)
        {
            for (uint32_t i = 0; i < m_animatedTextureRemap.Count(); ++i)
            {
                if (m_animatedTextureRemap[i].m_target == id)
                {
                    // The last entry takes the freed place, so the order of the remaps isn't kept.
                    // Only entries with this texture as target are dropped.
                    m_animatedTextureRemap.RemoveAtSwap(i);
                    break;
                }
            }
        }
        // Both the loaded and the streamed texture are destroyed before the object gives up its
        // slot.
        object->m_loaded.Destroy();
        object->m_streamed.Destroy();
        object->Discard();
    }
    // Outside the object test, because CmdReleaseTexture counted the release whether or not the id
    // is valid.
    QZSys::AtomicDecrement32(&m_pendingReleaseCount);
}

void CRender::ProcessReleaseConstantBuffer(unsigned short id)
{
    if (id == 0 || id >= m_constantBuffers.Count())
        return;
    CConstantBufferObject& object = m_constantBuffers[id];
    // The GL buffer goes before the flags are discarded, while the slot still belongs to this
    // object.
    object.m_buffer.Destroy();
    object.m_flags.Discard();
}

void CRender::ProcessReleaseGeometry(unsigned short id)
{
    if (id != 0 && id < m_geometries.Count())
    {
        CGeometryObject& object = m_geometries[id];
        // Set before the cancel, so the request already stands if the load can't be withdrawn any
        // more.
        object.m_releaseRequested = 1;
        if (GAsyncIO.CancelGeometryOp(id))
            QZSys::AtomicDecrement32(&m_pendingCreateCount);
        RetireLoadPath(false, id, object.m_name);
        // Off the frame list here, on the render job that walks it.
        for (uint32_t i = 0; i < m_frameGeometries.Count(); ++i)
        {
            if (m_frameGeometries[i] == id)
            {
                m_frameGeometries.RemoveAt(i);
                break;
            }
        }
        // Cleared before the buffers are destroyed, so the object is never marked ready without
        // them.
        object.m_ready = false;
        object.m_vertexBuffer.Destroy();
        object.m_indexBuffer.Destroy();
        object.Discard();
    }
    // Counts down for a refused id too, matching the unconditional increment in
    // CmdReleaseGeometry.
    QZSys::AtomicDecrement32(&m_pendingReleaseCount);
}

void CRender::ProcessReleaseShader(unsigned short id) { DiscardShaderInstant(id); }
