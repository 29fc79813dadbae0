#pragma once
// Shared helpers of the shell tests: SDL's video part on the dummy driver
// (so events can be pushed without a display), and putting the parts of
// GSystem that a test touches back to their start.

#include "engine/shell/System.h"

#include <SDL.h>

#include <gtest/gtest.h>

class CShellSDLTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override
    {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        ResetSystemEvents();
    }

    // An empty ring, nothing blocked or pressed, the SDL handler installed.
    static void ResetSystemEvents();
    // Every event now in the ring (SDL pumped first), oldest first.
    static std::vector<CSystemEvent> Drain();
};

// Same as ESET_KEY events only: type, value, pressed, scancode.
inline bool operator==(const CSystemEvent& a, const CSystemEvent& b)
{
    return a.type == b.type && a.value == b.value && a.pressed == b.pressed && a.scancode == b.scancode;
}
inline std::ostream& operator<<(std::ostream& out, const CSystemEvent& event) { return out << event.Dump(); }
