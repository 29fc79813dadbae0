#include "core/base/Heap.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
// Ordered by key only, so the tag shows where equal keys go.
struct SHeapRecord
{
    int key;
    int tag;
};
struct SHeapRecordKey
{
    bool operator()(const SHeapRecord& a, const SHeapRecord& b) const { return a.key < b.key; }
};
using CRecordHeap = THeap<SHeapRecord, SHeapRecordKey>;

// Every element is not strictly before its parent.
template <class THeapType, class TCompare>
bool IsHeap(const THeapType& heap, TCompare compare)
{
    for (uint32_t i = 1; i < heap.Count(); ++i)
        if (compare(heap[i], heap[(i - 1) / 2]))
            return false;
    return true;
}

std::vector<int> PopTags(CRecordHeap& heap)
{
    std::vector<int> tags;
    while (!heap.Empty())
        tags.push_back(heap.PopHeap().tag);
    return tags;
}
} // namespace

TEST(Heap, PopsInOrderThroughRandomPushesPopsAndDecreases)
{
    std::mt19937 random(75);
    CRecordHeap heap;
    std::multiset<int> model;
    for (int step = 0; step < 400; ++step)
    {
        const unsigned action = random() % 10;
        if (action < 5 || model.empty())
        {
            const int key = int(random() % 12); // few keys: many ties
            heap.PushHeap(SHeapRecord{key, step});
            model.insert(key);
        }
        else if (action < 8)
        {
            ASSERT_EQ(heap.Top().key, *model.begin());
            EXPECT_EQ(heap.PopHeap().key, *model.begin());
            model.erase(model.begin());
        }
        else
        {
            const uint32_t at = random() % heap.Count();
            const int key = heap[at].key;
            model.erase(model.find(key));
            heap[at].key = key - int(random() % 6);
            model.insert(heap[at].key);
            heap.UpdateHeapElement(at);
        }
        ASSERT_EQ(heap.Count(), model.size());
        ASSERT_TRUE(IsHeap(heap, SHeapRecordKey()));
    }
    std::vector<int> rest;
    while (!heap.Empty())
        rest.push_back(heap.PopHeap().key);
    EXPECT_EQ(rest, std::vector<int>(model.begin(), model.end()));
}

// A pushed element rises above a parent it equals; a sinking element goes to
// the left of two equal children and stops at a child it equals.
TEST(Heap, EqualKeysComeOutInTheOrderOfTheSiftRules)
{
    struct SCase
    {
        std::vector<int> keys; // pushed in order, tagged 0, 1, ...
        std::vector<int> tags; // in pop order
    };
    const SCase cases[] = {
        {{1, 1}, {1, 0}},       {{1, 1, 1}, {2, 1, 0}}, {{1, 1, 1, 1}, {3, 0, 1, 2}}, {{0, 1, 1, 5}, {0, 1, 2, 3}},
        {{2, 1, 1}, {2, 1, 0}},
    };
    for (const SCase& c : cases)
    {
        CRecordHeap heap;
        for (size_t i = 0; i < c.keys.size(); ++i)
            heap.PushHeap(SHeapRecord{c.keys[i], int(i)});
        EXPECT_EQ(PopTags(heap), c.tags) << "case of " << c.keys.size() << " keys starting " << c.keys[0];
    }
}

// Search nodes held by pointer, as an open list holds them: the caller changes
// a node's cost and puts it back in place.
TEST(Heap, UpdateHeapElementPutsAChangedElementBackInPlace)
{
    struct SNode
    {
        float f;
    };
    struct SCompareNodes
    {
        bool operator()(const SNode* a, const SNode* b) const { return a->f < b->f; }
    };
    struct SCase
    {
        float node; // the node's cost before the change
        float f;    // after
        int at;     // its position afterwards
    };
    // The heap array is 1, 3, 5, 7, 9: 9 sits below 3, below 1.
    const SCase cases[] = {
        {9, 3, 4},  // equal to its parent: stays (unlike a push)
        {9, 2, 1},  // rises above 3, not above 1
        {9, 1, 1},  // equal to the top after rising once
        {9, 0, 0},  // to the top
        {5, 5, 2},  // unchanged
        {3, 10, 3}, // a rise of cost sinks it below its smaller child, 7
    };
    for (const SCase& c : cases)
    {
        SNode nodes[] = {{1}, {3}, {5}, {7}, {9}};
        THeap<SNode*, SCompareNodes> heap;
        for (SNode& node : nodes)
            heap.PushHeap(&node);
        SNode* changed = nullptr;
        for (SNode& node : nodes)
            if (node.f == c.node)
                changed = &node;
        changed->f = c.f;
        heap.UpdateHeapElement(uint32_t(heap.FindIndex(changed)));
        EXPECT_EQ(heap.FindIndex(changed), c.at) << c.node << " to " << c.f;
        EXPECT_TRUE(IsHeap(heap, SCompareNodes())) << c.node << " to " << c.f;
    }
}

TEST(Heap, GrowsToTwiceTheCountPlusTwoKeepingTheElements)
{
    THeap<std::string> heap;
    std::vector<uint32_t> capacities;
    auto push = [&](const std::string& value)
    {
        heap.PushHeap(value);
        if (capacities.empty() || capacities.back() != heap.Capacity())
            capacities.push_back(heap.Capacity());
    };
    for (int i = 5; i >= 0; --i)
        push(std::string(20, char('a' + i))); // long enough to live outside the string
    push(heap.Top());                         // an element of the full heap itself
    EXPECT_EQ(capacities, (std::vector<uint32_t>{2, 6, 14}));
    for (char c : std::string("aabcdef"))
    {
        ASSERT_FALSE(heap.Empty());
        EXPECT_EQ(heap.PopHeap(), std::string(20, c));
    }
    EXPECT_TRUE(heap.Empty());
}

TEST(Heap, ClearKeepsTheStorageForTheNextFill)
{
    THeap<int> heap;
    for (int i = 0; i < 6; ++i)
        heap.PushHeap(5 - i);
    const uint32_t capacity = heap.Capacity();
    const int* block = heap.begin();
    heap.Clear();
    EXPECT_TRUE(heap.Empty());
    EXPECT_EQ(heap.Capacity(), capacity);
    for (int i = 0; i < 6; ++i)
        heap.PushHeap(i * 7 % 6);
    EXPECT_EQ(heap.begin(), block);
    EXPECT_EQ(heap.PopHeap(), 0);
    EXPECT_EQ(heap.Top(), 1);
}
