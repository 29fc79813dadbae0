#pragma once
// IResourceRender: the render side as resources see it. Textures, shaders,
// geometry and the material buffer table keep their GPU data in render-side
// objects; the loader thread uploads the data it reads and hands the results
// over at completion. Resources reach all of that through this interface, so
// that the resource layer sits below the renderer: the renderer implements it
// and installs itself (GResourceRender) when it is set up.
//
// Without a render side every request gets the neutral answer: no object is
// made (render object index 0), lookups find nothing, no shader code is
// cached, uploads make nothing and completions are dropped.
//
// Thread-safety: the installed render side is read atomically; install it
// before resources are used and take it away after. Each member keeps the
// threading of the renderer operation it stands for (noted per group).

#include "core/base/InstalledService.h"
#include "core/base/Path.h"
#include "core/base/String.h"

#include <cstdint>

class CAnimSkinnedMeshRes;
class CGeometryBaseRes;
class CShaderReflection;
class CShaderRes;
class CTextureRes;
struct SAsyncGeometryOp;
struct SAsyncTextureOp;
struct STextureInfo;

class IResourceRender
{
public:
    virtual ~IResourceRender() = default;

    // --- Texture objects: taken, described and released by the thread that
    // holds a texture's first or last reference; frames are chosen on the
    // main thread ---
    // Takes an object for the texture (its slot written into the texture's
    // render object index, 0 when none) and describes it from the path, the
    // user image or the name.
    virtual void CreateTextureObject(CTextureRes& texture, const String& path, int64_t userImageHandle, bool animated,
                                     const String& name) = 0;
    // Releases the object's textures and frees its slot.
    virtual void ReleaseTextureObject(uint16_t slot) = 0;
    // Size, levels, kind and format of the object in the slot; null without one.
    virtual const STextureInfo* FindTextureInfo(uint16_t slot) = 0;
    // Whether the object in the slot holds its full texture, loaded and
    // uploaded; false without an object.
    virtual bool IsTextureLoaded(uint16_t slot) = 0;
    // Before the next frame is drawn, the animated texture's object shows the
    // image of the frame texture's object.
    virtual void ShowTextureFrame(uint16_t slot, uint16_t frameSlot) = 0;

    // --- Shader objects: made by the thread that loads the shader, discarded
    // on the render job (or at once around a re-creation of the device) ---
    // Whether the shader cache holds the path; usable tells whether both of
    // its stages are there and well formed (damage is logged).
    virtual bool FindShaderCode(const CPath& path, bool& usable) = 0;
    // Makes the shader's object from the cached code: program and reflection
    // of both stages. False when the cache lacks it or no slot is free.
    virtual bool CreateShaderObject(CShaderRes& shader) = 0;
    virtual void DiscardShader(uint16_t slot) = 0;
    virtual void DiscardShaderInstant(uint16_t slot) = 0;
    // What the shader in the slot declares; null without an object.
    virtual const CShaderReflection* FindShaderReflection(uint16_t slot) = 0;

    // --- Geometry objects: made and discarded by the thread that loads the
    // geometry ---
    // Takes an object for the geometry, whose vertices and indices load from
    // the raw file.
    virtual void CreateGeometry(CGeometryBaseRes& geometry, const String& rawFile) = 0;
    // The same for a skinned mesh: 32-byte skinned vertices and 16-bit
    // indices, read from the skin file's first byte.
    virtual void CreateSkinnedGeometry(CAnimSkinnedMeshRes& mesh, const String& skinFile) = 0;
    virtual void DiscardGeometry(uint16_t slot) = 0;
    virtual bool IsGeometryGPULoaded(uint16_t slot) const = 0;

    // --- Constant buffer objects (main thread) ---
    // The new object's index; 0 when none was made.
    virtual uint16_t CreateConstantBufferObject(unsigned size) = 0;
    virtual void DestroyConstantBufferObject(uint16_t object) = 0;
    // Before the next frame is drawn, size bytes go into the object.
    virtual void WriteConstantBuffer(uint16_t object, const void* data, uint32_t size) = 0;

    // --- The loader: uploads on the "AsyncIO" thread, into the operation's
    // render-side result; completion and disposal on the render job ---
    // op.m_vertexBytes bytes of op.m_vertexFormat at op.m_vertexStride.
    virtual void UploadVertices(SAsyncGeometryOp& op, const void* vertices) = 0;
    // op.m_indexBytes bytes of 16-bit indices.
    virtual void UploadIndices(SAsyncGeometryOp& op, const uint16_t* indices) = 0;
    // Tightly packed RGBA rows of 8-bit components.
    virtual void UploadTexturePixels(SAsyncTextureOp& op, unsigned width, unsigned height, const void* pixels,
                                     unsigned size) = 0;
    // A texture file read whole, without op.m_mipSkip of its largest levels.
    virtual void UploadTextureFile(SAsyncTextureOp& op, const void* file, unsigned size) = 0;
    // The end of one round of the loader's uploads: the uploads of a round
    // may share what they need of the render side (its context) until here.
    virtual void EndUploadRound() = 0;
    // Destroys what was uploaded for the operation (a cancelled load, half a
    // mesh) and leaves op.m_upload null.
    virtual void DestroyUploads(SAsyncGeometryOp& op) = 0;
    virtual void DestroyUploads(SAsyncTextureOp& op) = 0;
    // Moves a finished load's result into the object at the operation's
    // index, leaving op.m_upload null.
    virtual void OnGeometryOpCompleted(SAsyncGeometryOp& op) = 0;
    virtual void OnTextureOpCompleted(SAsyncTextureOp& op) = 0;
};

// The neutral render side, what resources get while no renderer is
// installed: nothing is made and nothing is found. A fake render side
// (tests) derives from it and overrides what it watches.
class CResourceRenderNone : public IResourceRender
{
public:
    void CreateTextureObject(CTextureRes&, const String&, int64_t, bool, const String&) override {}
    void ReleaseTextureObject(uint16_t) override {}
    const STextureInfo* FindTextureInfo(uint16_t) override { return nullptr; }
    bool IsTextureLoaded(uint16_t) override { return false; }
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
    void CreateSkinnedGeometry(CAnimSkinnedMeshRes&, const String&) override {}
    void DiscardGeometry(uint16_t) override {}
    bool IsGeometryGPULoaded(uint16_t) const override { return false; }

    uint16_t CreateConstantBufferObject(unsigned) override { return 0; }
    void DestroyConstantBufferObject(uint16_t) override {}
    void WriteConstantBuffer(uint16_t, const void*, uint32_t) override {}

    void UploadVertices(SAsyncGeometryOp&, const void*) override {}
    void UploadIndices(SAsyncGeometryOp&, const uint16_t*) override {}
    void UploadTexturePixels(SAsyncTextureOp&, unsigned, unsigned, const void*, unsigned) override {}
    void UploadTextureFile(SAsyncTextureOp&, const void*, unsigned) override {}
    void EndUploadRound() override {}
    void DestroyUploads(SAsyncGeometryOp&) override {}
    void DestroyUploads(SAsyncTextureOp&) override {}
    void OnGeometryOpCompleted(SAsyncGeometryOp&) override {}
    void OnTextureOpCompleted(SAsyncTextureOp&) override {}
};

// The render side resources call: the installed one, else the neutral one.
// A render side being destroyed takes itself away (Uninstall).
extern constinit TInstalledService<IResourceRender> GResourceRender;
inline IResourceRender& ResourceRender() { return GResourceRender.Get(); }
