/*
 * Turns a texture name into a renderer texture object and, for an animated description, a list of
 * frame textures. The constructor recognises render-target names, Create decides whether the name
 * can be served and of which kind it is, and GPULoad relies on both when it reads the frames and
 * requests the object. Tick picks a frame from the time and points the object at that frame's own
 * object. Size, type and format are not stored here but looked up through the render object index
 * on each call.
 */
#include "engine/resource/TextureRes.h"

#include "core/files/FileDataKeyValue.h"
#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "core/memory/Memory.h"
#include "engine/resource/GPUFormat.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ResourceRender.h"
#include "engine/resource/TexInfoCache.h"
#include "platform/steam/UsersSteam.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// The descriptions being read on this thread, innermost first: a frame that
// is an animated texture reads its own description inside its parent's. A
// frame naming one of them would read it again without end.
struct SReadingAnimation
{
    const CPath* path;
    const SReadingAnimation* outer;
};
thread_local const SReadingAnimation* GReadingAnimations = nullptr;

// Walks the whole chain, so loops through other descriptions are caught too: if one.anim lists
// two.anim and that lists one.anim, both are in the chain while two.anim is read, and its frame
// one.anim is found.
bool IsBeingRead(const String& name)
{
    CPath path;
    path.Set(name.GetBuffer().ToLower().c_str()); // as the manager reads names
    for (const SReadingAnimation* reading = GReadingAnimations; reading; reading = reading->outer)
    {
        if (*reading->path == path)
            return true;
    }
    return false;
}

uint32_t RenderTargetOf(const CPath& path)
{
    if (path.GetComponentCount() == 0)
        return CTextureRes::NoRenderTarget;
    const char* last = path.GetComponent(path.GetComponentCount() - 1).c_str();
    if (std::strcmp(last, "#rtvurivirutarget") == 0)
        return CTextureRes::RenderTargetVuriviru;
    if (std::strcmp(last, "#rtvurivirutext") == 0)
        return CTextureRes::RenderTargetVuriviruText;
    return CTextureRes::NoRenderTarget;
}

const STextureInfo* TextureInfoOf(const CTextureRes& texture)
{
    return ResourceRender().FindTextureInfo(texture.GetRenderObjectIndex());
}
} // namespace

CTextureRes::CTextureRes(const CPath& path)
    : CRenderingRes(path)
    , m_renderTarget(RenderTargetOf(path))
{
}

CTextureRes::~CTextureRes() { DestroyAnimatedTexture(); }

bool CTextureRes::Create()
{
    if (m_renderTarget != NoRenderTarget)
        return true;
    const CPath& path = GetPath();
    const String text = path.AsString();
    if (path.GetComponentCount() != 0 &&
        std::strstr(path.GetComponent(path.GetComponentCount() - 1).c_str(), ".profile"))
    {
        long long handle = -1;
        // The number must open the whole path text. When none can be read, handle keeps -1, the
        // value that elsewhere means "not a user image", and Create fails.
        std::sscanf(text.c_str(), "%lld.profile", &handle);
        m_userImageHandle = handle;
        GUsers.AcquireHandle(m_userImageHandle);
        return m_userImageHandle != -1;
    }
    const String resolved = GFileSystem.GetRepoPath(GLOBAL_REPO_TEXTURE, text);
    if (resolved.IsEmpty() || !GFileSystem.IsFileExisting(resolved))
        return false;
    // Tested on the resolved path, not on the requested name, because the file found decides how
    // GPULoad treats it.
    m_animated = std::strstr(resolved.c_str(), TEXTURE_ANIM) != nullptr;
    return true;
}

// Leaves the time unwritten; the result only tells whether a name was given.
bool CTextureRes::GetFileTimeStamp(uint64_t*, const String& name) const { return !name.IsEmpty(); }

void CTextureRes::GPULoad()
{
    const String text = GetPath().AsString();
    // Neither kind has a file in the repository, so the name itself is passed where a resolved
    // path would go.
    if (m_renderTarget != NoRenderTarget || m_userImageHandle != -1)
    {
        ResourceRender().CreateTextureObject(*this, text, m_userImageHandle, m_animated, text);
        return;
    }
    const String resolved = GFileSystem.GetRepoPath(GLOBAL_REPO_TEXTURE, text);
    if (resolved.IsEmpty())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Texture '%s' missing?", text.c_str());
        return;
    }
    // Must come before the object is requested: the call below passes whether frames were really
    // read, so a description that is unreadable or lists none is not announced as animated.
    if (m_animated)
        LoadAnimatedTexture(resolved);
    ResourceRender().CreateTextureObject(*this, resolved, m_userImageHandle, m_frameCount != 0, text);
}

void CTextureRes::GPUUnload()
{
    ResourceRender().ReleaseTextureObject(GetRenderObjectIndex());
    // Puts the frame count back to 0, so Tick does nothing until a later GPULoad reads the
    // description again.
    DestroyAnimatedTexture();
}

// Keys match by exact case, and sections other than "Main" are skipped. Nothing resets speed and
// mode first, so a missing or unreadable value leaves the one from an earlier load.
void CTextureRes::LoadAnimatedTexture(const String& path)
{
    CKeyValueSections sections;
    if (!GFileSystem.LoadData(path, sections))
        return;
    for (const auto& section : sections)
    {
        if (std::strcmp(section.first.c_str(), "Main") != 0)
            continue;
        for (const auto& entry : section.second)
        {
            const char* key = entry.first.c_str();
            if (std::strcmp(key, "Frames") == 0)
                ReadFrames(entry.second);
            else if (std::strcmp(key, "Speed") == 0)
                std::sscanf(entry.second.c_str(), "%f", &m_speed);
            else if (std::strcmp(key, "Mode") == 0)
                std::sscanf(entry.second.c_str(), "%u", &m_mode);
        }
    }
}

void CTextureRes::ReadFrames(const String& value)
{
    // The value is quoted: its first and last characters are not part of it.
    const int length = value.Length();
    // A value of five characters, "a b" with its quotes, gives the three characters a b and so two
    // pieces; a value of two characters or fewer has nothing between its ends and gives no frames.
    const String names = length > 2 ? value.SubString(1, length - 2) : StringEmpty;
    TDynArray<String> pieces;
    if (!names.IsEmpty())
        names.Split(StringSpace, pieces);
    // The count is 16-bit: a longer list is cut short.
    const uint32_t count = pieces.Count() < 0xFFFF ? pieces.Count() : 0xFFFF;
    // Drops the list of an earlier "Frames" entry, so the last one read counts.
    DestroyAnimatedTexture();
    if (count == 0)
        return;
    m_frames = static_cast<CTextureRes**>(GMallocTagged(sizeof(CTextureRes*) * count, MEMTAG_TEXTURE));
    // Lives on this stack frame and is linked in front of the chain while the frames are fetched;
    // it has to be unlinked before the function returns, or the thread's chain would point at dead
    // memory.
    const SReadingAnimation reading{&GetPath(), GReadingAnimations};
    GReadingAnimations = &reading;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (IsBeingRead(pieces[i]))
        {
            GLogSystem.PrintF(nullptr, LOG_ERROR, "Texture '%s': frame '%s' contains the texture itself\n",
                              GetPath().AsString().c_str(), pieces[i].c_str());
            // The default texture fills the slot, so the later frames keep their positions.
            m_frames[i] = GTexRes.GetDefaultRes();
        }
        else
        {
            m_frames[i] = GTexRes.GetRes(pieces[i], 0);
        }
        // Null only when even the default texture cannot be made.
        if (m_frames[i])
            AddDependency(m_frames[i]);
    }
    GReadingAnimations = reading.outer;
    // Set only once every slot is filled: until then the count is 0 and Tick does not touch the
    // array.
    m_frameCount = static_cast<uint16_t>(count);
}

// Frees the pointer array, not the textures it names. Clearing the pointer keeps a second call,
// such as the destructor's after GPUUnload, from freeing the array again.
void CTextureRes::DestroyAnimatedTexture()
{
    GFree(m_frames);
    m_frames = nullptr;
    m_frameCount = 0;
}

// Needs at least one frame, which Tick checks. With 4 frames at speed 2, time 2.75 gives 5.5,
// wrapped to 1.5, so frame 1; at speed -1, time 0.5 gives -0.5, moved up to 3.5, so frame 3.
uint16_t CTextureRes::ChooseFrame(float time)
{
    double step = std::fmod(double(time * m_speed), double(m_frameCount));
    // A negative speed plays backwards; a speed that is not a number stays on
    // the first frame. Either would otherwise index outside the frames.
    if (step < 0.0)
        step += m_frameCount;
    // Also catches a tiny negative step that rounds up to the full frame count when the count is
    // added. Written as a negated range test because comparisons with a NaN are false.
    if (!(step >= 0.0 && step < m_frameCount))
        step = 0.0;
    const uint16_t whole = static_cast<uint16_t>(step);
    if (m_mode != 1)
        return whole;
    // Draws once per step, not once per Tick, so the picture holds for the whole step. Both fields
    // start at 0, so frame 0 shows until the step first changes.
    if (whole != m_lastStep)
    {
        m_lastStep = whole;
        m_randomFrame = static_cast<uint16_t>(std::rand() * (1.0 / 2147483648.0) * m_frameCount);
    }
    return m_randomFrame;
}

void CTextureRes::Tick(float time)
{
    if (m_frameCount == 0 || GetRenderObjectIndex() == 0)
        return;
    const uint16_t frame = ChooseFrame(time);
    // Entries can be null; such a frame is shown as index 0, the value that stands for no texture
    // object.
    const CTextureRes* shown = m_frames[frame];
    ResourceRender().ShowTextureFrame(GetRenderObjectIndex(), shown ? shown->GetRenderObjectIndex() : uint16_t(0));
}

uint8_t CTextureRes::GetType() const
{
    // The lookup can give null, which this and the accessors below turn into 0 or false.
    const STextureInfo* info = TextureInfoOf(*this);
    return info ? info->type : 0;
}

unsigned CTextureRes::GetWidth() const
{
    const STextureInfo* info = TextureInfoOf(*this);
    return info ? info->width : 0;
}

unsigned CTextureRes::GetHeight() const
{
    const STextureInfo* info = TextureInfoOf(*this);
    return info ? info->height : 0;
}

bool CTextureRes::IsAlphaOnly() const
{
    const STextureInfo* info = TextureInfoOf(*this);
    return info && info->gpuFormat == GPU_FORMAT_A8_UNORM;
}

bool CTextureRes::IsLoaded() const
{
    const uint16_t slot = GetRenderObjectIndex();
    return slot != 0 && ResourceRender().IsTextureLoaded(slot);
}
