#pragma once
// CTestDrawable: fragments of a test's own, placed into the world as an
// entity. It is an always-visible renderable, so the world's gather writes
// its fragments into every game frame as it does any entity's: through the
// render scene's always-visible list at r_vis 2, over the attached entities
// below it. Each fragment gets a constant block laid out by its shader, zero
// but for the constants given.
//
// Thread-safety: set the fragments on the main thread between frames; the
// gather job reads them.
#include "engine/render/RenderList.h"
#include "engine/resource/ShaderParams.h"
#include "engine/visibility/VisGrid.h"
#include "engine/world/EntityRenderable.h"

#include <cstring>
#include <vector>

struct STestConstant
{
    EShaderParam m_param;
    std::vector<float> m_values;
};

struct STestFragment
{
    SFragmentObject m_fragment{}; // written as it stands, with its constant block
    std::vector<STestConstant> m_constants;
};

inline void WriteTestFragment(CFragmentListMT& list, const STestFragment& drawn)
{
    const uint32_t block = list.BeginConstBlock(drawn.m_fragment.m_shader);
    if (list.m_currentShader)
        std::memset(list.m_constMemory + block, 0, list.m_currentShader->m_constantBufferSize);
    for (const STestConstant& constant : drawn.m_constants)
        list.SetConst(constant.m_param, constant.m_values.data(),
                      static_cast<unsigned short>(constant.m_values.size() * sizeof(float)));
    list.EndConstBlock();
    SFragmentObject& fragment = *list.CreateFragment();
    fragment = drawn.m_fragment;
    fragment.m_constBlock = block;
}

class CTestDrawable final : public CEntityRenderable
{
public:
    CTestDrawable()
        : CEntityRenderable(TYPE_DUMMY)
    {
        m_alwaysVisibleLevel = EAVL_Normal;
    }

    // The camera pass only: the mirror pass gathers the always-visible
    // objects once more.
    void GatherRenderListPerChunkMT(CFragmentListMT& list, unsigned short, unsigned short passFlags,
                                    const Box&) const override
    {
        if (!(passFlags & 1))
            return;
        for (const STestFragment& fragment : m_fragments)
            WriteTestFragment(list, fragment);
    }

    std::vector<STestFragment> m_fragments;
};
