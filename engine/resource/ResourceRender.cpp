#include "engine/resource/ResourceRender.h"

#include <atomic>

namespace
{
// What resources get while no renderer is installed: nothing is made and
// nothing is found.
class CResourceRenderNone final : public IResourceRender
{
public:
    void CreateTextureObject(CTextureRes&, const String&, int64_t, bool, const String&) override {}
    void ReleaseTextureObject(uint16_t) override {}
    const STextureInfo* FindTextureInfo(uint16_t) override { return nullptr; }
    void ShowTextureFrame(uint16_t, uint16_t) override {}

    bool FindShaderCode(const CPath&, bool& usable) override
    {
        usable = false;
        return false;
    }
    bool CreateShaderObject(CShaderRes&) override { return false; }
    void DiscardShader(uint16_t) override {}
    void DiscardShaderInstant(uint16_t) override {}
    const CShaderReflection* FindShaderReflection(uint16_t) override { return nullptr; }

    void CreateGeometry(CGeometryBaseRes&, const String&) override {}
    void DiscardGeometry(uint16_t) override {}
    bool IsGeometryGPULoaded(uint16_t) const override { return false; }

    uint16_t CreateConstantBufferObject(unsigned) override { return 0; }
    void DestroyConstantBufferObject(uint16_t) override {}
    void WriteConstantBuffer(uint16_t, const void*, uint32_t) override {}

    void UploadVertices(SAsyncGeometryOp&, const void*) override {}
    void UploadIndices(SAsyncGeometryOp&, const uint16_t*) override {}
    void UploadTexturePixels(SAsyncTextureOp&, unsigned, unsigned, const void*, unsigned) override {}
    void UploadTextureFile(SAsyncTextureOp&, const void*, unsigned) override {}
    void DestroyUploads(SAsyncGeometryOp&) override {}
    void DestroyUploads(SAsyncTextureOp&) override {}
    void OnGeometryOpCompleted(SAsyncGeometryOp&) override {}
    void OnTextureOpCompleted(SAsyncTextureOp&) override {}
};

constinit CResourceRenderNone GResourceRenderNone;
// Constant-initialised, so a render side installed during static
// initialisation is never overwritten.
std::atomic<IResourceRender*> GResourceRenderInstalled{nullptr};
} // namespace

IResourceRender& ResourceRender()
{
    IResourceRender* render = GResourceRenderInstalled.load(std::memory_order_acquire);
    return render ? *render : GResourceRenderNone;
}

void InstallResourceRender(IResourceRender* render)
{
    GResourceRenderInstalled.store(render, std::memory_order_release);
}

void UninstallResourceRender(IResourceRender* render)
{
    IResourceRender* expected = render;
    GResourceRenderInstalled.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}
