#include "core/base/Map.h"
#include "core/base/Set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
// A set that exposes the tree to check the balance invariant and the
// height field after every change.
class CCheckedSet : public TSet<int>
{
public:
    // Fails the test when a node's balance or parent link is wrong.
    void CheckShape() const
    {
        const int height = HeightOf(m_root, nullptr);
        EXPECT_EQ(height, m_height);
    }

    int Insertions(int key) const
    {
        const AVLitem* item = m_root;
        while (item && item->element != key)
            item = key < item->element ? item->left : item->right;
        return item ? static_cast<int>(item->insertionNumber) : -1;
    }

private:
    static int HeightOf(const AVLitem* item, const AVLitem* parent)
    {
        if (!item)
            return 0;
        EXPECT_EQ(item->parent, parent);
        const int left = HeightOf(item->left, item);
        const int right = HeightOf(item->right, item);
        EXPECT_EQ(item->balance, right - left);
        EXPECT_LE(std::abs(right - left), 1);
        return 1 + std::max(left, right);
    }
};

template <class TTree>
std::vector<int> Walk(const TTree& tree)
{
    std::vector<int> keys;
    for (typename TTree::const_iterator it(tree); !it.IsEnd(); ++it)
    {
        if constexpr (std::is_same_v<std::decay_t<decltype(*it)>, int>)
            keys.push_back(*it);
        else
            keys.push_back(it->first);
    }
    return keys;
}

TSet<int> MakeSet(std::initializer_list<int> keys)
{
    TSet<int> set;
    for (int key : keys)
        set.Insert(key);
    return set;
}
} // namespace

TEST(AVLtree, StaysBalancedAgainstAnOrderedOracle)
{
    std::mt19937 random(7);
    CCheckedSet set;
    std::set<int> oracle;
    for (int step = 0; step < 4000; ++step)
    {
        const int key = static_cast<int>(random() % 300);
        if (random() % 3)
        {
            EXPECT_EQ(set.Insert(key), oracle.insert(key).second);
        }
        else
        {
            EXPECT_EQ(set.Erase(key), oracle.erase(key) == 1);
        }
        if (step % 97 == 0)
            set.CheckShape();
    }
    set.CheckShape();
    EXPECT_EQ(set.Count(), oracle.size());
    EXPECT_EQ(Walk(set), std::vector<int>(oracle.begin(), oracle.end()));
    // Ascending and descending runs are the rotation-heavy cases.
    CCheckedSet runs;
    for (int key = 0; key < 100; ++key)
        runs.Insert(key);
    for (int key = 200; key > 100; --key)
        runs.Insert(key);
    runs.CheckShape();
    for (int key = 0; key < 200; key += 2)
        runs.Erase(key);
    runs.CheckShape();
}

TEST(AVLtree, InsertingAnExistingKeyChangesNothing)
{
    CCheckedSet set;
    set.Insert(5);
    set.Insert(6);
    const uint32_t counter = set.ModificationCounter();
    int* element = nullptr;
    bool found = false;
    EXPECT_EQ(set.search_and_insert_node(5, element, found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(*element, 5);
    EXPECT_EQ(set.Count(), 2u);
    EXPECT_EQ(set.ModificationCounter(), counter);
    EXPECT_EQ(set.search_and_remove_node(9), 0);
    EXPECT_EQ(set.ModificationCounter(), counter);
    EXPECT_EQ(set.Insertions(6), 2);
}

TEST(AVLtree, IteratorSurvivesChangesDuringTheWalk)
{
    struct SCase
    {
        const char* what;
        int at;                    // the change happens while standing on this key
        std::vector<int> erase;    // removed at that moment
        std::vector<int> insert;   // inserted at that moment
        std::vector<int> expected; // keys visited
    };
    const SCase cases[] = {
        {"current removed", 3, {3}, {}, {1, 3, 5, 7, 9}},
        {"removed ahead", 3, {5, 7}, {}, {1, 3, 9}},
        {"inserted ahead", 3, {}, {4, 6, 10}, {1, 3, 5, 7, 9}},
        {"current replaced by a newer successor", 3, {3, 5}, {4}, {1, 3, 7, 9}},
        {"everything removed", 5, {1, 3, 5, 7, 9}, {}, {1, 3, 5}},
        {"last removed", 9, {9}, {}, {1, 3, 5, 7, 9}},
    };
    for (const SCase& c : cases)
    {
        TSet<int> set = MakeSet({1, 3, 5, 7, 9});
        std::vector<int> visited;
        for (TSet<int>::iterator it(set); !it.IsEnd(); ++it)
        {
            visited.push_back(*it);
            if (*it != c.at)
                continue;
            for (int key : c.erase)
                set.Erase(key);
            for (int key : c.insert)
                set.Insert(key);
            EXPECT_EQ(*it, c.at) << c.what; // a removed node stays readable
        }
        EXPECT_EQ(visited, c.expected) << c.what;
    }
}

TEST(AVLtree, ClearingUnderAnIteratorEndsTheWalk)
{
    TSet<std::string> set;
    for (const char* key : {"alpha", "beta", "gamma"})
        set.Insert(std::string(key) + std::string(30, '.'));
    TSet<std::string>::iterator it(set);
    set.Clear();
    EXPECT_EQ(it->substr(0, 5), "alpha"); // still pinned
    ++it;
    EXPECT_TRUE(it.IsEnd());
    EXPECT_EQ(set.Count(), 0u);
}

TEST(AVLtree, CopyIsDeepAndWalksEverything)
{
    TSet<int> original = MakeSet({4, 2, 6, 1});
    TSet<int> copy(original);
    EXPECT_EQ(copy.ModificationCounter(), 1u);
    original.Erase(2);
    original.Insert(9);
    EXPECT_EQ(Walk(copy), (std::vector<int>{1, 2, 4, 6}));
    EXPECT_EQ(copy.Height(), 3);
    std::vector<int> visited;
    for (int key : copy)
        visited.push_back(key);
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 4, 6}));
    copy = original;
    EXPECT_EQ(Walk(copy), (std::vector<int>{1, 4, 6, 9}));
}

TEST(Map, InsertOverwritesAndIndexCreatesDefault)
{
    TMap<int, std::string> map;
    map.Insert(2, "two");
    map.Insert(2, "deux");
    EXPECT_EQ(map.Find(2)->second, "deux");
    EXPECT_EQ(map[7], "");
    EXPECT_EQ(map.Count(), 2u);
    EXPECT_EQ(map.Find(3), nullptr);
    EXPECT_TRUE(map.Erase(7));
    EXPECT_FALSE(map.Erase(7));
}

TEST(Map, EraseByValueRemovesEveryMatchInOneWalk)
{
    TMap<int, int> map;
    const int values[] = {1, 0, 1, 1, 2, 1, 0, 1};
    for (int key = 0; key < 8; ++key)
        map.Insert(key, values[key]);
    map.EraseByValue(1);
    EXPECT_EQ(Walk(map), (std::vector<int>{1, 4, 6}));
    map.EraseByValue(5);
    EXPECT_EQ(map.Count(), 3u);
}

TEST(Map, SumTakesRightValueForSharedKeys)
{
    TMap<int, std::string> left;
    left.Insert(1, "l1");
    left.Insert(2, "l2");
    TMap<int, std::string, TaggedAllocator<MEMTAG_UTILS>> right;
    right.Insert(2, "r2");
    right.Insert(3, "r3");
    const TMap<int, std::string> sum = left + right;
    std::map<int, std::string> seen;
    for (const auto& element : sum)
        seen[element.first] = element.second;
    EXPECT_EQ(seen, (std::map<int, std::string>{{1, "l1"}, {2, "r2"}, {3, "r3"}}));
}

namespace
{
using TextMap = TMap<int, std::string>;
using Contents = std::vector<std::pair<int, std::string>>;

TextMap MakeMap(const Contents& contents)
{
    TextMap map;
    for (const auto& [key, value] : contents)
        map.Insert(key, value);
    return map;
}

// The elements met by a walk, in walk order.
Contents WalkContents(const TextMap& map)
{
    Contents seen;
    for (const auto& element : map)
        seen.emplace_back(element.first, element.second);
    return seen;
}

// Fails the test unless map holds exactly contents, walked in key order and
// found by key.
void ExpectHolds(const TextMap& map, const Contents& contents, const char* what)
{
    EXPECT_EQ(WalkContents(map), contents) << what;
    EXPECT_EQ(map.Count(), contents.size()) << what;
    for (const auto& [key, value] : contents)
    {
        const auto* element = map.Find(key);
        ASSERT_NE(element, nullptr) << what << " key " << key;
        EXPECT_EQ(element->second, value) << what << " key " << key;
    }
}
} // namespace

TEST(Map, SwapAndMoveKeepEveryElement)
{
    enum class EOperation
    {
        Swap,
        DoubleSwap,
        MoveConstruct,
        MoveAssign,
    };
    struct SCase
    {
        const char* what;
        EOperation operation;
        Contents left;
        Contents right;
        Contents leftAfter;
        Contents rightAfter;
    };
    const Contents three = {{1, "level"}, {2, "checkpoint"}, {3, "difficulty"}};
    const Contents two = {{4, "four"}, {9, "nine"}};
    const SCase cases[] = {
        {"swap of two filled maps", EOperation::Swap, three, two, two, three},
        {"swap of a filled and an empty map", EOperation::Swap, three, {}, {}, three},
        {"swap of an empty and a filled map", EOperation::Swap, {}, three, three, {}},
        {"double swap", EOperation::DoubleSwap, three, two, three, two},
        {"double swap with an empty map", EOperation::DoubleSwap, {}, three, {}, three},
        {"move construction", EOperation::MoveConstruct, three, {}, {}, three},
        {"move assignment over a filled map", EOperation::MoveAssign, three, two, {}, three},
        {"move assignment over an empty map", EOperation::MoveAssign, two, {}, {}, two},
        {"move assignment of an empty map", EOperation::MoveAssign, {}, three, {}, {}},
    };
    for (const SCase& c : cases)
    {
        TextMap left = MakeMap(c.left);
        TextMap right = MakeMap(c.right);
        // Give the right map a higher modification counter than the left.
        for (int round = 0; round < 3; ++round)
        {
            right.Insert(100, "scratch");
            right.Erase(100);
        }
        if (c.operation == EOperation::Swap)
            std::swap(left, right);
        else if (c.operation == EOperation::DoubleSwap)
        {
            std::swap(left, right);
            std::swap(left, right);
        }
        else if (c.operation == EOperation::MoveConstruct)
        {
            TextMap moved(std::move(left));
            right = std::move(moved);
        }
        else
            right = std::move(left);
        ExpectHolds(left, c.leftAfter, c.what);
        ExpectHolds(right, c.rightAfter, c.what);

        // Both maps stay usable: an insertion joins the walk in key order, a
        // removal leaves it.
        const std::pair<TextMap*, const Contents*> afterwards[] = {{&left, &c.leftAfter}, {&right, &c.rightAfter}};
        for (const auto& [map, contents] : afterwards)
        {
            Contents expected = *contents;
            map->Insert(6, "six");
            expected.insert(std::lower_bound(expected.begin(), expected.end(), std::make_pair(6, std::string())),
                            {6, "six"});
            ExpectHolds(*map, expected, c.what);
            EXPECT_TRUE(map->Erase(6)) << c.what;
            expected.erase(std::find(expected.begin(), expected.end(), std::make_pair(6, std::string("six"))));
            if (!expected.empty())
            {
                EXPECT_TRUE(map->Erase(expected.front().first)) << c.what;
                expected.erase(expected.begin());
            }
            ExpectHolds(*map, expected, c.what);
        }
    }
}
