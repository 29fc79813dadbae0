/*
 * Puts itself in place of the engine's video player from construction to destruction and writes
 * the calls that change an instance as text lines in m_calls, which tests compare whole. The two
 * queries, IsVideoPlaying and IsVideoPaused, return fixed answers and leave no line.
 */
#pragma once
// A video player for the node tests: every call is kept as a line, in
// order; instances count up from 41 and report as playing (not paused).

#include "engine/vuriviru/VuriviruVideo.h"

#include <string>
#include <vector>

class CRecordedVideo : public IVuriviruVideo
{
public:
    CRecordedVideo() { GVuriviruVideo.Install(*this); }
    ~CRecordedVideo() override { GVuriviruVideo.Uninstall(*this); }

    int CreateInstance(const char* name, bool flag, int value) override
    {
        m_calls.push_back(std::string("create ") + name + (flag ? " true " : " false ") + std::to_string(value));
        return ++m_last;
    }
    void Play(int id, const SVideoOptionsPlay& options) override
    {
        m_calls.push_back("play " + std::to_string(id));
        m_options = options;
    }
    void Pause(int id) override { m_calls.push_back("pause " + std::to_string(id)); }
    void DestroyInstance(int id) override { m_calls.push_back("destroy " + std::to_string(id)); }
    bool IsVideoPlaying(int) override { return true; }
    bool IsVideoPaused(int) override { return false; }
    void Resume(int id) override { m_calls.push_back("resume " + std::to_string(id)); }
    void Stop(int id, float fade) override
    {
        // The cast drops the fraction, so a fade of 0.75 is written as 0.
        m_calls.push_back("stop " + std::to_string(id) + " " + std::to_string(static_cast<int>(fade)));
    }
    void GoTo(int id, float seconds) override
    {
        // std::to_string prints six decimals: 1.5 becomes "1.500000".
        m_calls.push_back("goto " + std::to_string(id) + " " + std::to_string(seconds));
    }

    std::vector<std::string> m_calls;
    // Overwritten by the next Play, so check it before another video starts.
    SVideoOptionsPlay m_options;
    // One below the first id, because CreateInstance increments before it returns.
    int m_last = 40;
};
