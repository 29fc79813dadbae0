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
