/*
 * Every hook except the fullscreen draw boils its arguments down to one SCall through Note, which
 * appends it to m_calls, so the vector's order is the call order. Fullscreen draws go to their own
 * record and counter and leave m_calls alone. Tests read the public fields directly, or take the
 * newest call with Last.
 */
#pragma once
// A video player render side that records what the renderer calls, in
// order, installed as the renderer's player for its lifetime. Draw calls
// answer false (nothing drawn); the fullscreen ones are counted and the last
// kept.

#include "engine/render/VideoPlayerRender.h"

#include <cstdint>
#include <vector>

class CRecordingVideoPlayer : public IVideoPlayerRender
{
public:
    enum ECall
    {
        None,
        NewInstance,
        DestroyInstance,
        Play,
        Stop,
        Pause,
        Resume,
        GoTo,
        SetAlpha,
        SetTimeMultiplier,
    };
    struct SCall
    {
        ECall m_call = None;
        // Stays 0 for SetTimeMultiplier, which has no instance, so a 0 there is not an id.
        int m_instance = 0;
        uint64_t m_value = 0;  // the instance pointer of NewInstance
        float m_number = 0.0f; // fade, seconds, alpha, multiplier
        SVideoOptionsPlay m_options;
    };
    struct SFullscreenDraw
    {
        unsigned m_x = 0;
        unsigned m_y = 0;
        unsigned m_width = 0;
        unsigned m_height = 0;
        unsigned m_renderWidth = 0;
        unsigned m_renderHeight = 0;
        float m_time = 0.0f;
        bool m_background = false;
        unsigned m_eye = 0;
    };

    // Install hands back the player it displaces; only its address is kept, so that player must
    // outlive this object.
    CRecordingVideoPlayer() { m_replaced = &GVideoPlayerRender.Install(*this); }
    // Nested recorders must go in reverse order of construction, or a player that is already
    // destroyed gets installed again.
    ~CRecordingVideoPlayer() override { GVideoPlayerRender.Install(*m_replaced); }
    CRecordingVideoPlayer(const CRecordingVideoPlayer&) = delete;
    CRecordingVideoPlayer& operator=(const CRecordingVideoPlayer&) = delete;

    void Renderer_OnNewInstance(int id, CVideoPlayerInstance* instance) override
    {
        // The pointer is kept as a number for comparing identity and is not dereferenced here.
        Note(NewInstance, id, reinterpret_cast<uintptr_t>(instance), 0.0f);
    }
    void Renderer_OnDestroyInstance(int id) override { Note(DestroyInstance, id, 0, 0.0f); }
    void Renderer_OnPlay(int id, SVideoOptionsPlay* options) override
    {
        Note(Play, id, 0, 0.0f);
        // Note has to run first, since back() is the record it just appended. The options are
        // copied through the pointer, so it must not be null.
        m_calls.back().m_options = *options;
    }
    void Renderer_OnStop(int id, float fade) override { Note(Stop, id, 0, fade); }
    void Renderer_OnPause(int id) override { Note(Pause, id, 0, 0.0f); }
    void Renderer_OnResume(int id) override { Note(Resume, id, 0, 0.0f); }
    void Renderer_OnGoTo(int id, float seconds) override { Note(GoTo, id, 0, seconds); }
    void Renderer_OnSetAlpha(int id, float alpha) override { Note(SetAlpha, id, 0, alpha); }
    void Renderer_OnSetTimeMultiplier(float multiplier) override { Note(SetTimeMultiplier, 0, 0, multiplier); }
    bool Renderer_DrawFullscreen(unsigned x, unsigned y, unsigned w, unsigned h, unsigned screenW, unsigned screenH,
                                 float dt, bool dim, unsigned eye) override
    {
        // The values fill SFullscreenDraw by position, with dt landing in m_time and dim in
        // m_background; reordering its unsigned fields would still compile but mix them up.
        m_lastFullscreenDraw = {x, y, w, h, screenW, screenH, dt, dim, eye};
        ++m_fullscreenDrawCount;
        return false;
    }

    // The last call; an empty record without one.
    SCall Last() const { return m_calls.empty() ? SCall() : m_calls.back(); }

    std::vector<SCall> m_calls;
    SFullscreenDraw m_lastFullscreenDraw;
    unsigned m_fullscreenDrawCount = 0;

private:
    void Note(ECall call, int id, uint64_t value, float number)
    {
        SCall record;
        record.m_call = call;
        record.m_instance = id;
        record.m_value = value;
        record.m_number = number;
        m_calls.push_back(record);
    }

    IVideoPlayerRender* m_replaced = nullptr;
};
