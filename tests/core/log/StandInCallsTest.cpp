// The record of stand-in calls: it keeps names only between Start and Stop,
// and loses none when a job thread records beside the main thread.
#include "core/log/StandInCalls.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

TEST(StandInCalls, RecordsOnlyWhileStartedAndLosesNoCallOfAnotherThread)
{
    GStandInCalls.Record("before");
    GStandInCalls.Start();
    GStandInCalls.Record("first");
    GStandInCalls.Stop();
    GStandInCalls.Record("after");
    EXPECT_EQ(GStandInCalls.Calls(), std::vector<std::string>{"first"});

    constexpr int PerThread = 2000;
    GStandInCalls.Start();
    std::thread job(
        []
        {
            for (int i = 0; i < PerThread; ++i)
                GStandInCalls.Record("job");
        });
    for (int i = 0; i < PerThread; ++i)
        GStandInCalls.Record("main");
    job.join();
    GStandInCalls.Stop();

    int jobCalls = 0, mainCalls = 0;
    for (const std::string& name : GStandInCalls.Calls())
        (name == "job" ? jobCalls : mainCalls) += 1;
    EXPECT_EQ(jobCalls, PerThread);
    EXPECT_EQ(mainCalls, PerThread);
}
