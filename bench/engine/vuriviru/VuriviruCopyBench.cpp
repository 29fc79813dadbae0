// Deep copy of a Vuriviru tree: CVuriviruObject::Copy of a 1,000-node tree
// with three curves per node (subject) against copying the same settings
// and curve keys into plain structs, a vector of children per node (peer),
// interleaved. Both sides first give the same node and key counts and the
// same settings; the subject's copy also compares equal to its source.

#include "engine/vuriviru/VuriviruObject.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int TopChildren = 37;
constexpr int LeavesEach = 26; // 1 + 37 + 37 * 26 = 1,000 nodes
// With three curves on each of the 1,000 nodes, each side should count 12,000 keys.
constexpr int KeysPerCurve = 4;

// The plain form of one node: its settings, three curves' keys, children.
struct SPlainKey
{
    Vec2 m_value;
    bool m_isBezier, m_isSmooth, m_isBreak;
    Vec2 m_bezier[2];
    float m_positionTime;
};
struct SPlainCurve
{
    std::vector<SPlainKey> m_keys;
    bool m_useXAsTime;
    float m_valueYMin, m_valueYMax;
};
struct SPlainNode
{
    String m_id;
    SVuriviruSettings m_settings;
    SPlainCurve m_curves[3];
    // A vector of the struct's own, still incomplete type, which the standard allows since C++17.
    // The children live by value, so destroying the root frees the whole plain tree.
    std::vector<SPlainNode> m_children;
};

// Seed 2 gives the keys (0, 2), (1, 3), (2, 4) and (3, 5).
CVuriviruCurvePtr MakeCurve(float seed)
{
    CVuriviruCurvePtr curve(new CCurve2D());
    for (int k = 0; k < KeysPerCurve; ++k)
        curve->AddNode(Vec2(float(k), seed + float(k)), false, -1.0f);
    return curve;
}

// Sets all three curves that Plain and Count dereference without a null check, so each node of the
// tree has to pass through here.
void Decorate(CVuriviruObject& node, float seed)
{
    node.alpha = MakeCurve(seed);
    node.scale = MakeCurve(seed + 1.0f);
    node.position = MakeCurve(seed + 2.0f);
    node.base_size = Vec2(seed, seed);
}

// The caller ends the tree with Destroy, as BM_TreeCopy does on both of its ways out.
CVuriviruObjectPtr BuildTree()
{
    CVuriviruObjectPtr root(new CVuriviruObject(String("root")));
    Decorate(*root, 0.0f);
    for (int i = 0; i < TopChildren; ++i)
    {
        const CVuriviruObjectPtr child = root->CreateItem(String::PrintfToString("child%d", i));
        Decorate(*child, float(i));
        for (int j = 0; j < LeavesEach; ++j)
            Decorate(*child->CreateItem(String::PrintfToString("leaf%d", j)), float(j));
    }
    return root;
}

SPlainCurve PlainCurve(const CCurve2D& curve)
{
    // Filled by position: the order here has to follow the fields of SPlainCurve, with the keys
    // empty at first.
    SPlainCurve plain{{}, curve.m_useXAsTime, curve.m_valueYMin, curve.m_valueYMax};
    for (const auto& node : curve.m_nodes)
        plain.m_keys.push_back({node.m_value,
                                node.m_isBezier,
                                node.m_isSmooth,
                                node.m_isBreak,
                                {node.m_bezier[0], node.m_bezier[1]},
                                node.m_positionTime});
    return plain;
}

// Copies depth first. The second initializer takes only the SVuriviruSettings part of the node.
SPlainNode Plain(const CVuriviruObject& node)
{
    SPlainNode plain{node.id, node, {PlainCurve(*node.alpha), PlainCurve(*node.scale), PlainCurve(*node.position)}, {}};
    // Going by m_childOrder puts child i of the plain node at the source's m_childOrder[i], which
    // Count relies on to pair the two. Each number in the order must be a key of m_children, since
    // the result of Find is used unchecked.
    for (int32_t number : node.m_childOrder)
        plain.m_children.push_back(Plain(*node.m_children.Find(number)->second));
    return plain;
}

// Counts nodes and keys, and checks every copied setting against its source.
struct SCount
{
    int m_nodes = 0;
    int m_keys = 0;
    bool m_settingsSame = true;
};

void Count(const SPlainNode& node, const CVuriviruObject& source, SCount& count)
{
    ++count.m_nodes;
    for (const SPlainCurve& curve : node.m_curves)
        count.m_keys += int(curve.m_keys.size());
    // Once false it stays false, so one differing node anywhere in the tree fails the whole check.
    count.m_settingsSame = count.m_settingsSame && node.m_settings == source;
    for (size_t i = 0; i < node.m_children.size(); ++i)
        Count(node.m_children[i], *source.m_children.Find(source.m_childOrder[uint32_t(i)])->second, count);
}

void Count(const CVuriviruObject& node, const CVuriviruObject& source, SCount& count)
{
    ++count.m_nodes;
    // Goes over pointers to the members, so that no curve pointer is copied.
    for (const CVuriviruCurvePtr* curve : {&node.alpha, &node.scale, &node.position})
        count.m_keys += int((*curve)->m_nodes.Count());
    // The cast limits the comparison to the settings; children and key counts are handled
    // separately by the recursion and the sums.
    count.m_settingsSame = count.m_settingsSame && static_cast<const SVuriviruSettings&>(node) == source;
    for (uint32_t i = 0; i < node.m_childOrder.Count(); ++i)
        Count(*node.m_children.Find(node.m_childOrder[i])->second,
              *source.m_children.Find(source.m_childOrder[i])->second, count);
}

void BM_TreeCopy(benchmark::State& state)
{
    const CVuriviruObjectPtr source = BuildTree();
    {
        const CVuriviruObjectPtr copy = source->Copy();
        const SPlainNode plain = Plain(*source);
        SCount subject, peer;
        Count(*copy, *source, subject);
        Count(plain, *source, peer);
        // 1 + 37 + 962 = 1,000: the literal has to change along with TopChildren or LeavesEach.
        const bool same = *copy == *source && subject.m_nodes == 1000 && subject.m_nodes == peer.m_nodes &&
                          subject.m_keys == peer.m_keys && subject.m_settingsSame && peer.m_settingsSame;
        // Done before the result is looked at, so that the early return needs to destroy only the
        // source.
        copy->Destroy();
        if (!PeerPair::SameResult(state, same, "nodes, keys or settings of the copies"))
        {
            source->Destroy();
            return;
        }
    }
    PeerPair::Run(
        state,
        [&]
        {
            const CVuriviruObjectPtr copy = source->Copy();
            benchmark::DoNotOptimize(copy.Get());
            // Taking the copy down is part of the subject's time, just as the peer's plain tree is
            // destroyed at the end of its lambda.
            copy->Destroy();
        },
        [&]
        {
            const SPlainNode plain = Plain(*source);
            benchmark::DoNotOptimize(&plain);
        });
    source->Destroy();
}
BENCHMARK(BM_TreeCopy)->Unit(benchmark::kMicrosecond);
} // namespace
