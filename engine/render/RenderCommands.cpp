// SKELETON: the command pipes are being written.
#include "engine/render/Render.h"

CPipe& CRender::BeginPreDrawCmd(EPreDrawCmd id, unsigned size)
{
    m_preDrawMutex.Lock();
    CPipe& pipe = GetCurrentRenderList().m_preDrawPipe;
    pipe.BeginWritingMessage(id, size);
    return pipe;
}
void CRender::EndPreDrawCmd() { m_preDrawMutex.Unlock(); }
CPipe& CRender::BeginPostDrawCmd(EPostDrawCmd id, unsigned size)
{
    m_postDrawMutex.Lock();
    CPipe& pipe = GetCurrentRenderList().m_postDrawPipe;
    pipe.BeginWritingMessage(id, size);
    return pipe;
}
void CRender::EndPostDrawCmd() { m_postDrawMutex.Unlock(); }
void CRender::CmdCreateTexture(unsigned short) {}
void CRender::CmdCreateGeometry(unsigned short) {}
void CRender::CmdCreateConstantBuffer(unsigned short, unsigned) {}
void CRender::CmdReleaseTexture(unsigned short) {}
void CRender::CmdReleaseGeometry(unsigned short) {}
void CRender::CmdReleaseShader(unsigned short) {}
void CRender::CmdReleaseConstantBuffer(unsigned short) {}
void CRender::ProcessPreDrawCmdBuf() {}
void CRender::ProcessPostDrawCmdBuf() {}
