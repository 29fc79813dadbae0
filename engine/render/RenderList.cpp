#include "engine/render/RenderList.h"

#include "engine/resource/ShaderBind.h"

#include <cstring>

// --- CFragmentListMT ---

CFragmentListMT::ShaderLookup CFragmentListMT::s_shaderLookup = nullptr;

CFragmentListMT::~CFragmentListMT()
{
    if (m_constMemory)
        TaggedAllocator<MEMTAG_RENDER_LIST>::Free(m_constMemory);
}

void CFragmentListMT::SetShaderLookup(ShaderLookup lookup) { s_shaderLookup = lookup; }

void CFragmentListMT::Reset()
{
    m_fragments.Clear();
    m_constUsed = 0;
}

// Copied rather than built in place: value-initialising a temporary clears
// it with a slow string store first.
static constexpr SFragmentObject DefaultFragment = {};

SFragmentObject* CFragmentListMT::CreateFragment()
{
    m_fragments.PushBack(DefaultFragment);
    return &m_fragments.Back();
}

void CFragmentListMT::ReserveAdditionalFragments(unsigned n) { m_fragments.Reserve(m_fragments.Count() + n); }

uint32_t CFragmentListMT::BeginConstBlock(unsigned short shaderId)
{
    const CShaderReflection* shader = s_shaderLookup ? s_shaderLookup(shaderId) : nullptr;
    return shader ? BeginConstBlock(*shader) : OpenBlock(nullptr, 0);
}

uint32_t CFragmentListMT::BeginConstBlock(const CShaderReflection& shader)
{
    return OpenBlock(&shader, shader.m_constantBufferSize);
}

// Grows the constant memory to 2 x (capacity + size) when the block does not
// fit; the blocks written so far move with it.
uint32_t CFragmentListMT::OpenBlock(const CShaderReflection* shader, uint32_t size)
{
    if (m_constUsed + size > m_constCapacity)
    {
        const uint32_t capacity = 2 * (m_constCapacity + size);
        auto* memory = static_cast<uint8_t*>(TaggedAllocator<MEMTAG_RENDER_LIST>::Alloc(capacity));
        if (m_constUsed)
            std::memcpy(memory, m_constMemory, m_constUsed);
        if (m_constMemory)
            TaggedAllocator<MEMTAG_RENDER_LIST>::Free(m_constMemory);
        m_constMemory = memory;
        m_constCapacity = capacity;
    }
    const uint32_t offset = m_constUsed;
    m_constUsed += size;
    m_currentBlock = static_cast<int32_t>(offset);
    m_currentShader = shader;
    return offset;
}

void CFragmentListMT::SetConst(const CBParam& value)
{
    // The value holds 16 bytes; larger parameters (matrices) are set through
    // the byte form.
    const unsigned size = ShaderParam::GetDesc(value.m_param).m_size;
    const unsigned bytes = size < sizeof(value.m_value) ? size : sizeof(value.m_value);
    SetConstInternal(value.m_param, &value.m_value, static_cast<unsigned short>(bytes));
}

void CFragmentListMT::SetConstInternal(EShaderParam param, const void* data, unsigned short bytes)
{
    if (!m_currentShader)
        return;
    const uint16_t offset = m_currentShader->GetParamOffset(param);
    const uint32_t blockSize = m_currentShader->m_constantBufferSize;
    if (offset == CShaderReflection::NoOffset || offset >= blockSize)
        return;
    // Bytes past the block would land in the next fragment's block or past
    // the memory.
    const uint32_t count = bytes < blockSize - offset ? bytes : blockSize - offset;
    std::memcpy(m_constMemory + m_currentBlock + offset, data, count);
}

void CFragmentListMT::EndConstBlock()
{
    m_currentBlock = -1;
    m_currentShader = nullptr;
}

// --- CRenderList ---

CRenderList::CRenderList()
{
    for (unsigned i = 0; i < FragmentListCount; ++i)
        m_fragmentLists[i].Init(i);
    m_fragListInUse[0] = 1;
    m_fragListSemaphore.TryAcquire();
}

void CRenderList::Reset()
{
    m_particleLightCount.exchange(0);
    m_flareVertexCount = 0;
    m_vuriviruFragmentCount = 0;
    m_vuriviruTextFragmentCount = 0;
    m_backBufferCopyMode = 0;
    m_shadowCasterCount = 0;
    m_menuFrame = 0;
    m_clearSurroundMonitors = 0;
    m_clearBorders = 0;
    m_videoRestart = 0;
    m_loadFrame = 0;
    m_reactivated = 0;
    m_lights.Clear();
    m_rainBoxes.Clear();
    m_fogVolumes.Clear();
    m_flares.Clear();
    m_lensFlares.Clear();
    m_lensFlarePartsGlowSource.Clear();
    m_lensFlarePartsGlowMask.Clear();
    m_lensFlarePartsOverlay.Clear();
    m_preDrawPipe.Reset();
    m_postDrawPipe.Reset();
    m_vuriviruTextGroups.Clear();
    m_vuriviruGroups.Clear();
    m_flareState[0] = -1;
    m_flareState[1] = -1;
    m_sceneParams.m_sunShadows = 0;
    for (CFragmentListMT& list : m_fragmentLists)
        list.Reset();
}

CFragmentListMT* CRenderList::LockFragmentList()
{
    m_fragListSemaphore.Acquire();
    CMutex::CScopedLock lock(&m_fragListMutex);
    unsigned i = 0;
    while (m_fragListInUse[i])
        ++i; // the semaphore guarantees a free list
    m_fragListInUse[i] = 1;
    return &m_fragmentLists[i];
}

void CRenderList::UnlockFragmentList(const CFragmentListMT& list)
{
    {
        CMutex::CScopedLock lock(&m_fragListMutex);
        // A list given back twice would leave the semaphore counting a list
        // that is not free.
        if (list.m_index >= FragmentListCount || !m_fragListInUse[list.m_index])
            return;
        m_fragListInUse[list.m_index] = 0;
    }
    m_fragListSemaphore.Release(1);
}

CRainBoxObject* CRenderList::CreateRainBox()
{
    // Made in place (a record holds two matrices), the array growing as PushBack
    // grows it.
    const uint32_t count = m_rainBoxes.Count();
    if (count == m_rainBoxes.Capacity())
        m_rainBoxes.Reserve(2 * count + 2);
    m_rainBoxes.Resize(count + 1);
    return &m_rainBoxes.Back();
}

CFogVolumeObject* CRenderList::CreateFogVolume()
{
    m_fogVolumes.PushBack(CFogVolumeObject());
    return &m_fogVolumes.Back();
}

namespace
{
// Appends a record built in place, growing as PushBack does: copying a
// built temporary in stalls on its narrow stores, a cost a frame of many
// flares and lens-flare parts feels.
template <class T>
T* AppendRecord(CRenderList::TRecordArray<T>& records)
{
    if (records.Count() == records.Capacity())
        records.Reserve(2 * records.Count() + 2);
    records.Resize(records.Count() + 1);
    return &records.Back();
}
} // namespace

CFlareObject* CRenderList::CreateFlare() { return AppendRecord(m_flares); }

CLensFlareObject* CRenderList::CreateLensFlare(int& index)
{
    index = static_cast<int>(m_lensFlares.Count());
    return AppendRecord(m_lensFlares);
}

CLensFlarePart* CRenderList::CreateLensFlarePartGlowSource() { return AppendRecord(m_lensFlarePartsGlowSource); }

CLensFlarePart* CRenderList::CreateLensFlarePartGlowMask() { return AppendRecord(m_lensFlarePartsGlowMask); }

CLensFlarePart* CRenderList::CreateLensFlarePartOverlay() { return AppendRecord(m_lensFlarePartsOverlay); }

CVuriviruFragmentGroup* CRenderList::CreateVuriviruFragmentGroup(unsigned& index)
{
    m_vuriviruGroups.PushBack(CVuriviruFragmentGroup());
    index = m_vuriviruGroups.Count(); // 1-based: 0 in a fragment is no group
    CVuriviruFragmentGroup& group = m_vuriviruGroups.Back();
    group.m_first = 0;
    group.m_count = 0;
    group.m_uvBox = Box::Empty();
    group.m_clipBox = Box::Empty();
    return &group;
}

CVuriviruTextFragmentGroup* CRenderList::CreateVuriviruTextFragmentGroup(unsigned& index)
{
    m_vuriviruTextGroups.PushBack(CVuriviruTextFragmentGroup());
    index = m_vuriviruTextGroups.Count();
    CVuriviruTextFragmentGroup& group = m_vuriviruTextGroups.Back();
    group.m_first = 0;
    group.m_count = 0;
    return &group;
}
