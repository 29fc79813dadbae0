#include "tests/engine/visibility/LineRenderFixture.h"

#include "core/base/Path.h"
#include "core/base/String.h"
#include "engine/render/Render.h"
#include "engine/render/ShaderCache.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ShaderParams.h"
#include "engine/resource/ShaderRes.h"
#include "game/GlobalNames.h"
#include "tests/support/RenderPipes.h"

#include <cstring>
#include <filesystem>
#include <utility>

namespace
{
// The build's sample shader cache, loaded once: without a device the shader
// objects keep their reflection (ids and constant layouts) but no program.
// A program built without the cache (no path given) runs without variants:
// every shader id is 0.
bool LoadSampleShaderCache()
{
    static const bool loaded = []
    {
        const std::filesystem::path file(IRONVALE_SAMPLE_SHADER_CACHE);
        if (file.empty())
            return true;
        if (!std::filesystem::exists(file))
            return false;
        GDirectoryLocalCache = String(file.parent_path().c_str());
        GShaderCache.Load(nullptr, nullptr);
        return true;
    }();
    return loaded;
}

// The shader resources of the variants stay registered with their manager
// for the whole program (a test's Shutdown only drops its references); the
// manager destroys them at the end.
class CShaderResEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { GShaderRes.Shutdown(); }
};
const bool GShaderResRegistered = (::testing::AddGlobalTestEnvironment(new CShaderResEnvironment), true);

CFragmentListMT& ListZero() { return GRender.GetCurrentRenderList().m_fragmentLists[0]; }
} // namespace

void LineRenderFixture::SetUp()
{
    ASSERT_TRUE(LoadSampleShaderCache()) << "no sample shader cache at " << IRONVALE_SAMPLE_SHADER_CACHE;
    GLineRender = CLineRender();
    // Each call's batch is read back as its own fragment; the tests of the
    // merging turn it on.
    GLineRender.m_mergeBatches = false;
    GLineRender.Init(Capacity);
    ASSERT_NE(GLineRender.GetGeometry(), nullptr);
    NewFrame();
}

void LineRenderFixture::TearDown()
{
    NewFrame();
    // The releases of the stream and the shader objects.
    ShutdownLineRender();
}

unsigned LineRenderFixture::FragmentCount() const { return ListZero().m_fragments.Count(); }

const SFragmentObject& LineRenderFixture::Fragment(unsigned i) const { return ListZero().m_fragments[i]; }

const UtilVertex* LineRenderFixture::Vertices(const SFragmentObject& fragment) const
{
    const CGeometryObject* stream = GLineRender.GetGeometry();
    return reinterpret_cast<const UtilVertex*>(stream->m_backData->Data()) + fragment.m_baseVertex;
}

std::string LineRenderFixture::ShaderPath(uint16_t shaderId) const
{
    if (shaderId == 0)
        return {};
    for (const auto& entry : GShaderRes.GetResources())
    {
        if (entry.second->GetRenderObjectIndex() != shaderId)
            continue;
        const CPath& path = entry.second->GetPath();
        std::string text;
        for (uint32_t i = 0; i < path.GetComponentCount(); ++i)
            text += (i ? "//" : "") + std::string(path.GetComponent(i).c_str());
        return text;
    }
    return {};
}

const float* LineRenderFixture::Constant(const SFragmentObject& fragment, const char* name) const
{
    const CShaderReflection* shader = GRender.FindShaderReflection(fragment.m_shader);
    if (!shader)
        return nullptr;
    for (unsigned p = 0; p < SP_MAX; ++p)
    {
        const EShaderParam param = static_cast<EShaderParam>(p);
        if (std::strcmp(ShaderParam::GetDesc(param).m_name.c_str(), name) != 0)
            continue;
        const uint16_t offset = shader->GetParamOffset(param);
        if (offset == CShaderReflection::NoOffset)
            return nullptr;
        return reinterpret_cast<const float*>(ListZero().m_constMemory + fragment.m_constBlock + offset);
    }
    return nullptr;
}

void LineRenderFixture::NewFrame()
{
    ListZero().Reset();
    if (CGeometryObject* stream = GLineRender.GetGeometry())
        stream->Restart();
}
