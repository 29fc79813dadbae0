/*
 * Checks that TDynQueue stays first in, first out when its ring buffer wraps and when it grows, on
 * one hand-built case and one long run.
 */
#include "core/base/DynQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DynQueue, GrowthMovesElementsToTheFrontInQueueOrder)
{
    TDynQueue<std::string> queue;
    queue.Push("x");
    queue.Push("a");
    EXPECT_EQ(queue.Capacity(), 2u);
    EXPECT_EQ(queue.Pop(), "x");
    queue.Push("b"); // wraps: head 1, tail 1, full
    // Memory now holds b, a with the head at a; copying it straight across would put b first.
    queue.Push("c"); // grows
    EXPECT_EQ(queue.Capacity(), 6u);
    std::vector<std::string> order;
    while (!queue.Empty())
        order.push_back(queue.Pop());
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(DynQueue, KeepsOrderAcrossManyWrapsAndGrowths)
{
    TDynQueue<int> queue;
    int next = 0;
    int expected = 0;
    for (int round = 0; round < 200; ++round)
    {
        for (int i = 0; i < round % 7 + 1; ++i)
            queue.Push(next++);
        for (int i = 0; i < round % 5 && !queue.Empty(); ++i)
            EXPECT_EQ(queue.Pop(), expected++);
    }
    while (!queue.Empty())
        EXPECT_EQ(queue.Pop(), expected++);
    EXPECT_EQ(expected, next);
}
