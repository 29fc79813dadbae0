// The global constant buffer (slot 0) and the blink states that feed it.
//
// The 608-byte layout is shared with every shader program: offsets below
// are bytes, every value a 32-bit float, matrices stored transposed (the
// rows of the stored matrix are the columns of the source). The block keeps
// its bytes between calls; a pass that patches part of it (the Vuriviru
// matrix, the half-size position decoding) is overwritten by the next
// SetGlobalCB.

#include "engine/render/RenderLocal.h"

#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/RenderVars.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr float Pi = 3.14159265358979f;

void Write(uint8_t* cb, unsigned offset, const Vec4& v) { std::memcpy(cb + offset, &v, sizeof(v)); }
void Write(uint8_t* cb, unsigned offset, float v) { std::memcpy(cb + offset, &v, sizeof(v)); }

// The first rowCount rows of the transposed matrix: the columns of m.
void WriteTransposed(uint8_t* cb, unsigned offset, const Matrix& m, int rowCount = 4)
{
    for (int c = 0; c < rowCount; ++c)
        Write(cb, offset + 16 * static_cast<unsigned>(c), m.Column(c));
}

Vec4 Scaled(const Vec4& v, float k) { return {v.x * k, v.y * k, v.z * k, v.w * k}; }
} // namespace

void CRender::SetGlobalCB(EStereoEye eye, ERenderView view)
{
    const CRenderList& list = GetReadList();
    UpdateGlobalCBCamera(view, ESM_Center);
    UpdateGlobalCBFogMood(eye);
    UpdateGlobalCBPosDecoding(view, eye, 1);
    UpdateGlobalCBForwardLighting();
    UpdateGlobalCBBlink(eye);
    Write(m_globalCB, 0x0C0, Vec4(0.0f, 0.0f, 0.0f, 0.0f));
    Write(m_globalCB, 0x0D0, list.m_cameraFogVolume);
    Vec4 stereo(0.0f, 0.0f, 0.0f, 0.0f);
    if (list.m_stereo != 0)
        stereo.x = eye == ESE_Left ? -1.0f : 1.0f;
    Write(m_globalCB, 0x0B0, stereo);
    Write(m_globalCB, 0x250, GetVideoOutShaderGamma());
    Write(m_globalCB, 0x254, VOutlineOccludedMultiplier.GetFloat());
    Write(m_globalCB, 0x258, VOutlineOccludedSeparation.GetFloat());
    UploadGlobalCB();
}

void CRender::UpdateGlobalCBCamera(ERenderView view, EStereoMatrix m)
{
    const SRenderView& rv = m_frameState.m_views[view];
    WriteTransposed(m_globalCB, 0x000, rv.m_shaderViewProj[m]);
    WriteTransposed(m_globalCB, 0x040, rv.m_shaderProj[m]);
    WriteTransposed(m_globalCB, 0x080, rv.m_view, 3);
    const Vec4 position = rv.m_invView.Row(3);
    Write(m_globalCB, 0x0E0, Vec4(position.x, position.y, position.z, GetReadList().m_frameTime));
}

void CRender::UpdateGlobalCBFogMood(EStereoEye)
{
    const CRenderList& list = GetReadList();
    const SSceneRenderParams& p = list.m_sceneParams;
    Write(m_globalCB, 0x130, Vec4(p.m_fogColor.x, p.m_fogColor.y, p.m_fogColor.z, list.m_cameraFogVolumeScalar));
    const float k = -1.0f / (p.m_moodColorEnd - p.m_moodColorStart);
    Write(m_globalCB, 0x140, Vec4(-p.m_fogDensity, -p.m_fogDensity * p.m_fogStart, k, p.m_moodColorStart * k));
    Write(m_globalCB, 0x150,
          Vec4(-p.m_heightFogDensity, -p.m_heightFogDensity2, p.m_heightFogDensity * p.m_heightFogHeight,
               p.m_heightFogDensity2 * p.m_heightFogHeight2));
    Write(m_globalCB, 0x160, p.m_heightFogColor);
    Write(m_globalCB, 0x170, p.m_heightFogColor2);
    Write(m_globalCB, 0x180,
          Vec4(1.0f - p.m_fogMaxAmount, 1.0f - p.m_heightFogMaxAmount, list.m_fogVolumeFactor, 0.0f));
    // The two mood colours blended towards white by (1 - amount); the
    // shader interpolates from the first by B - A.
    const float keep = 1.0f - p.m_moodColorAmount;
    const Vec4 a = Scaled(p.m_moodColor, p.m_moodColorMultiplier * p.m_moodColorAmount);
    const Vec4 b = Scaled(p.m_moodColor2, p.m_moodColor2Multiplier * p.m_moodColorAmount);
    const Vec4 moodA(a.x + keep, a.y + keep, a.z + keep, a.w + keep);
    const Vec4 moodB(b.x + keep, b.y + keep, b.z + keep, b.w + keep);
    Write(m_globalCB, 0x190, moodA);
    Write(m_globalCB, 0x1A0, Vec4(moodB.x - moodA.x, moodB.y - moodA.y, moodB.z - moodA.z, moodB.w - moodA.w));
}

void CRender::UpdateGlobalCBForwardLighting()
{
    const SSceneRenderParams& p = GetReadList().m_sceneParams;
    const float aspect =
        static_cast<float>(m_frameState.m_renderWidth) / static_cast<float>(m_frameState.m_renderHeight);
    Write(m_globalCB, 0x1B0, Vec4(p.m_ambientColor.x, p.m_ambientColor.y, p.m_ambientColor.z, aspect));
    Write(m_globalCB, 0x1C0, p.m_sunColor);
    Write(m_globalCB, 0x1D0, Scaled(p.m_sunColor, p.m_sunColor.w));
    Write(m_globalCB, 0x1E0, Vec4(p.m_sunDirection.x, p.m_sunDirection.y, p.m_sunDirection.z, 0.0f));
    Write(m_globalCB, 0x1F0, p.m_ambientCubeParams);
}

void CRender::UpdateGlobalCBPosDecoding(ERenderView view, EStereoEye eye, unsigned divisor)
{
    const CFrameState& fs = m_frameState;
    const Matrix& inv = fs.m_views[view].m_invProj[eye];
    const float rw = static_cast<float>(fs.m_renderWidth / divisor);
    const float rh = static_cast<float>(fs.m_renderHeight / divisor);
    const float ow = static_cast<float>(fs.m_outputWidth / divisor);
    const float oh = static_cast<float>(fs.m_outputHeight / divisor);
    Write(m_globalCB, 0x0F0, Vec4(1.0f / rw, 1.0f / rh, 0.0f, 0.0f));
    Write(m_globalCB, 0x100, Vec4(1.0f / ow, 1.0f / oh, -2.0f * inv(0, 0) / rw, 2.0f * inv(1, 1) / rh));
    Write(m_globalCB, 0x110, Vec4(0.0f, 0.0f, inv(0, 0), -inv(1, 1)));
    Write(m_globalCB, 0x120, Vec4(-inv(2, 3), -inv(2, 0), -inv(3, 3), -inv(3, 0)));
}

void CRender::UpdateGlobalCBBlink(EStereoEye eye)
{
    // The states advance once per frame, on the first eye.
    if (eye == ESE_Left)
    {
        UpdateBlinkState(m_blinkStates[0], VBlinkDelay1.GetFloat(), VBlinkDuration1.GetFloat(),
                         VBlinkFrequency1.GetFloat(), VBlinkPeaks1.GetInt());
        UpdateBlinkState(m_blinkStates[1], VBlinkDelay2.GetFloat(), VBlinkDuration2.GetFloat(),
                         VBlinkFrequency2.GetFloat(), VBlinkPeaks2.GetInt());
    }
    const CVar* frequency[2] = {&VBlinkFrequency1, &VBlinkFrequency2};
    const CVar* amplitude[2] = {&VBlinkAmplitude1, &VBlinkAmplitude2};
    const CVar* peaks[2] = {&VBlinkPeaks1, &VBlinkPeaks2};
    for (unsigned c = 0; c < 2; ++c)
    {
        const SBlinkState& s = m_blinkStates[c];
        Write(m_globalCB, 0x210 + 16 * c,
              Vec4(s.m_phase * s.m_rate, frequency[c]->GetFloat(), amplitude[c]->GetFloat() * s.m_weight,
                   peaks[c]->GetInt() <= 0 ? -1.0f : s.m_peakTerm));
    }
    const SSceneRenderParams& p = GetReadList().m_sceneParams;
    Write(m_globalCB, 0x230, p.m_blinkColor1);
    Write(m_globalCB, 0x240, p.m_blinkColor2);
}

void CRender::UploadGlobalCB() { GGFXDriver.SetConstantBuffer(CB_GLOBAL, m_globalCB, GlobalCBSize); }

// A channel alternates between blinking for duration seconds and a pause of
// delay seconds; negative peaks blink without pause.
void CRender::UpdateBlinkState(SBlinkState& s, float delay, float duration, float frequency, int peaks)
{
    const float now = GetReadList().m_realTime;
    duration = std::max(duration, 0.01f);
    float p = 1.0f;
    bool blinking = true;
    if (peaks < 0)
    {
        s.m_active = 0;
        s.m_phase = now;
    }
    else
    {
        if (s.m_active == 1 && now > s.m_next)
        {
            s.m_active = 0;
            s.m_next = now + duration;
            s.m_start = now;
        }
        if (s.m_active == 0 && now > s.m_next)
        {
            s.m_active = 1;
            s.m_next = now + delay;
            s.m_start = now;
        }
        blinking = s.m_active == 0;
        if (peaks > 1)
            p = static_cast<float>(peaks);
        // The rate of the previous call; before the first there is none, and
        // a zero rate adds no phase (no inf or NaN reaches the buffer).
        const float offset = s.m_rate != 0.0f ? Pi * p / s.m_rate : 0.0f;
        s.m_phase = (now - s.m_start) + offset;
    }
    s.m_weight = blinking ? 1.0f : 0.0f;
    const float f = frequency / Pi;
    s.m_rate = -((2.0f * p + f) / f * frequency) / duration;
    s.m_peakTerm = p * Pi;
    if (VBlinkEnabled.GetInt() == 0)
        s.m_weight = 0.0f;
}
