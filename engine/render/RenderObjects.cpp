// SKELETON: the object tables are being written.
#include "engine/render/Render.h"

void CRender::InitObjectTables() {}

CGeometryObject* CRender::GetNewGeometryObject(CGeometryBaseRes&) { return nullptr; }
CTextureObject* CRender::GetNewTextureObject(CTextureRes&) { return nullptr; }
CShaderObject* CRender::GetNewShaderObject(CShaderRes&) { return nullptr; }
unsigned short CRender::GetNewConstantBufferObject() { return 0; }
void CRender::CreateSkinnedGeometry(CAnimSkinnedMeshRes&, String) {}
unsigned short CRender::CreateStream(EVertexFormat, unsigned, unsigned, const unsigned short*, bool, bool, const char*)
{
    return 0;
}
void CRender::UploadStream(CGeometryObject&, const void*, const unsigned short*) {}
bool CRender::IsTextureLoaded(CTextureRes*) const { return true; }
bool CRender::LoadTextureData(const char*, unsigned&, unsigned char*&, CTextureObject*) { return false; }
CShaderObject* CRender::UploadShader(CShaderRes&, CShaderBytecode&) { return nullptr; }
void CRender::InitFlareBuffer() {}
void CRender::DestroyFlareBuffer() {}
void CRender::CreateTextureObject(CTextureRes&, const String&, int64_t, bool, const String&) {}
void CRender::ReleaseTextureObject(uint16_t) {}
const STextureInfo* CRender::FindTextureInfo(uint16_t) { return nullptr; }
void CRender::ShowTextureFrame(uint16_t, uint16_t) {}
bool CRender::FindShaderCode(const CPath&, bool& usable)
{
    usable = false;
    return false;
}
bool CRender::CreateShaderObject(CShaderRes&) { return false; }
void CRender::DiscardShader(uint16_t) {}
void CRender::DiscardShaderInstant(uint16_t) {}
const CShaderReflection* CRender::FindShaderReflection(uint16_t) { return nullptr; }
void CRender::CreateGeometry(CGeometryBaseRes&, const String&) {}
void CRender::DiscardGeometry(uint16_t) {}
bool CRender::IsGeometryGPULoaded(uint16_t) const { return false; }
uint16_t CRender::CreateConstantBufferObject(unsigned) { return 0; }
void CRender::DestroyConstantBufferObject(uint16_t) {}
void CRender::WriteConstantBuffer(uint16_t, const void*, uint32_t) {}
void CRender::UploadVertices(SAsyncGeometryOp&, const void*) {}
void CRender::UploadIndices(SAsyncGeometryOp&, const uint16_t*) {}
void CRender::UploadTexturePixels(SAsyncTextureOp&, unsigned, unsigned, const void*, unsigned) {}
void CRender::UploadTextureFile(SAsyncTextureOp&, const void*, unsigned) {}
void CRender::DestroyUploads(SAsyncGeometryOp&) {}
void CRender::DestroyUploads(SAsyncTextureOp&) {}
void CRender::OnGeometryOpCompleted(SAsyncGeometryOp&) {}
void CRender::OnTextureOpCompleted(SAsyncTextureOp&) {}
