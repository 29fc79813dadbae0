#pragma once
// CSystem, the application object, and its global GSystem. Until the shell is
// built, only what the job system and the script host use exists, under its
// real names: PumpMessages handles pending window-system events so that the
// window stays responsive while the main thread waits for jobs (the stand-in
// pumps nothing), and the frame's game delta.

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
