#pragma once
// Stand-in for the application shell's system object until the shell is
// built: only what the job system and the script host use of it.
// CSystem::PumpMessages handles pending window-system events so the window
// stays responsive while the main thread waits for jobs; here it pumps nothing.
// The shell's CSystem and GSystem replace this file and its source.

class CSystem
{
public:
    void PumpMessages();

    // The game time of the current frame in seconds (0 while paused); the
    // shell's timer sets it once per frame, the script host passes it to the
    // world script.
    float GetGameDelta() const { return m_gameDelta; }
    void SetGameDelta(float delta) { m_gameDelta = delta; }

private:
    float m_gameDelta = 0.0f;
};

extern CSystem GSystem;
