/*
 * Checks that GLContext nests grabs on one thread, shuts other threads out until the last release,
 * and can be handed from thread to thread. The tests share the context of the one started driver,
 * so each must end with its grabs released. A second thread serves as the rival, and
 * IsContextCurrent is asked on the thread whose state is in question.
 */
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "tests/engine/render/GLDeviceFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST(GLContext, NestedGrabsHoldTheContextUntilTheOutermostRelease)
{
    REQUIRE_GL_DEVICE();
    GLContext& context = *GGFXDriver.GetContext();
    EXPECT_FALSE(context.IsContextCurrent());
    context.GrabContext();
    context.GrabContext();
    context.GrabContext();
    EXPECT_TRUE(context.IsContextCurrent());
    context.ReleaseContext(false);
    context.ReleaseContext(false);
    EXPECT_TRUE(context.IsContextCurrent());

    std::atomic<bool> grabbed{false};
    std::atomic<bool> wasCurrent{false};
    std::thread other(
        [&]
        {
            context.GrabContext();
            wasCurrent = context.IsContextCurrent();
            grabbed = true;
            context.ReleaseContext(false);
            SDL_TLSCleanup(); // SDL keeps the current context per thread
        });
    // Gives the other thread time to try its grab; two of the three grabs here are released, so
    // one still shuts it out.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(grabbed) << "another thread took the context during a nested grab";
    // The third release matches the first grab. It must come before the join, since the other
    // thread can't finish until it gets the context.
    context.ReleaseContext(false);
    EXPECT_FALSE(context.IsContextCurrent());
    other.join();
    EXPECT_TRUE(grabbed);
    EXPECT_TRUE(wasCurrent) << "the context was not made current on the thread that took it";
}

TEST(GLContext, ContextPassesBackAndForthBetweenThreads)
{
    REQUIRE_GL_DEVICE();
    GLContext& context = *GGFXDriver.GetContext();
    for (int round = 0; round < 3; ++round)
    {
        std::thread worker(
            [&]
            {
                {
                    CGLContextGrab grab;
                    EXPECT_TRUE(context.IsContextCurrent());
                }
                SDL_TLSCleanup(); // SDL keeps the current context per thread
            });
        worker.join();
        CGLContextGrab grab;
        EXPECT_TRUE(context.IsContextCurrent());
    }
}

TEST(GLContext, KeptReleaseHoldsTheContextWhileNobodyWaits)
{
    REQUIRE_GL_DEVICE();
    GLContext& context = *GGFXDriver.GetContext();
    context.GrabContext();
    context.ReleaseContext(true);
    EXPECT_TRUE(context.IsContextCurrent()) << "a kept release with no waiter gave the context up";
    // The context is grabbed again so that a plain release can give it up and leave none current
    // for later tests.
    context.GrabContext();
    context.ReleaseContext(false);
    EXPECT_FALSE(context.IsContextCurrent());
}
