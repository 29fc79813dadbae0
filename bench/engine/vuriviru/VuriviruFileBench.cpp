// The .aix file: SetXML of a 500-node file (parse and read, subject) against
// the XML parse alone (peer); and Load from the manager's cache, a deep copy
// (subject), against reading the same file again (peer). Each pair first
// gives the same trees; interleaved.

#include "core/files/FileDataXML.h"
#include "core/files/FileSystem.h"
#include "engine/vuriviru/VuriviruObject.h"
#include "engine/vuriviru/VuriviruManager.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// Saves one generated tree to a temporary file and times two pairs of ways to turn that file back
// into nodes. SFile does the saving once per benchmark call and keeps both the path and the text:
// the first pair works from the text in memory, the second from the path. Before any timing, each
// benchmark builds the tree once and checks it, and returns without running if the check fails.
// The timed lambdas destroy what they build, so that cost is part of the measured time.
constexpr int TopChildren = 24;
constexpr int LeavesEach = 20; // 1 + 24 + 24 * 20 = 505 nodes

// Gives a node two curves of four keys each, so that the file holds more than bare elements. With
// seed 3 the alpha keys are (0, 3), (1, 4), (2, 5), (3, 6); the scale keys are (0, 1) to (3, 4)
// whatever the seed. CheckCurve comes first because the loop goes through both curve pointers.
void Decorate(CVuriviruObject& node, float seed)
{
    node.CheckCurve(node.alpha);
    node.CheckCurve(node.scale);
    for (int k = 0; k < 4; ++k)
    {
        node.alpha->AddNode(Vec2(float(k), seed + float(k)), false, -1.0f);
        node.scale->AddNode(Vec2(float(k), 1.0f + float(k)), false, -1.0f);
    }
    node.base_size = Vec2(seed, 0.5f);
    node.sprite = String("blank_d");
    node.text_max_lines = 0;
}

// Leaf ids repeat from one child to the next and are distinct only among siblings. The caller
// destroys the returned root.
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

// Descends into every element but counts only those named "object", so that the result can be
// compared with CountNodes.
int CountElements(const CFileDataSimpleXMLNode& element)
{
    int count = element.m_name == String("object") ? 1 : 0;
    for (const CFileDataSimpleXMLNodePtr& child : element.m_children)
        count += CountElements(*child);
    return count;
}

// Counts the node itself plus its subtrees: a leaf gives 1, a child 1 + 20 = 21, the root 1 + 24 *
// 21 = 505.
int CountNodes(const CVuriviruObject& node)
{
    int count = 1;
    for (const auto& child : node.m_children)
        count += CountNodes(*child.second);
    return count;
}

// The sample tree saved once into a file of the benchmark's own.
struct SFile
{
    SFile()
    {
        // The process id keeps two runs at the same time from sharing a file.
        const std::string path = "/tmp/vuriviru_bench_" + std::to_string(getpid()) + ".aix";
        m_path = String(path.c_str());
        const CVuriviruObjectPtr tree = BuildTree();
        tree->Save(m_path);
        tree->Destroy();
        m_text = GFileSystem.ReadFileToString(m_path);
    }
    ~SFile()
    {
        GFileSystem.RemoveFile(m_path);
        GFileSystem.RemoveFile(m_path + ".backup");
    }
    String m_path;
    String m_text;
};

void BM_SetXMLAgainstParse(benchmark::State& state)
{
    const SFile file;
    {
        CFileDataXML reader;
        const CFileDataSimpleXMLNodePtr element = reader.Parse(file.m_text);
        CVuriviruObjectPtr tree(new CVuriviruObject());
        const bool read = element && tree->SetXML(element, file.m_path);
        // The fixed 505 is needed besides the comparison: two equal counts alone would also accept
        // a file that lost nodes. The test of read keeps a null element from being dereferenced.
        const bool same = read && CountNodes(*tree) == CountElements(*element) && CountNodes(*tree) == 505;
        tree->Destroy();
        if (!PeerPair::SameResult(state, same, "node count of the file"))
            return;
    }
    PeerPair::Run(
        state,
        [&]
        {
            // Does all of the peer's work plus creating, filling and destroying the tree, so the
            // gap between the two times is the cost of the nodes.
            CFileDataXML reader;
            const CFileDataSimpleXMLNodePtr element = reader.Parse(file.m_text);
            CVuriviruObjectPtr tree(new CVuriviruObject());
            benchmark::DoNotOptimize(tree->SetXML(element, file.m_path));
            tree->Destroy();
            element->Destroy();
        },
        [&]
        {
            CFileDataXML reader;
            const CFileDataSimpleXMLNodePtr element = reader.Parse(file.m_text);
            benchmark::DoNotOptimize(element.Get());
            element->Destroy();
        });
}
BENCHMARK(BM_SetXMLAgainstParse)->Unit(benchmark::kMicrosecond);

// The file read afresh, as the manager reads it on a cache miss.
CVuriviruObjectPtr ReadAgain(const String& path)
{
    const CFileDataSimpleXMLNodePtr element = GFileSystem.LoadSimpleXML(path);
    CVuriviruObjectPtr tree(new CVuriviruObject());
    tree->SetXML(element, path);
    // The element is released before the return; the caller gets only the tree and destroys it.
    element->Destroy();
    return tree;
}

void BM_CachedLoadAgainstReadingAgain(benchmark::State& state)
{
    const SFile file;
    {
        CVuriviruObjectPtr cached(new CVuriviruObject());
        // This first Load of the path comes before the timing, so that the timed ones find the
        // file in the cache.
        const bool loaded = cached->Load(file.m_path);
        const CVuriviruObjectPtr again = ReadAgain(file.m_path);
        const bool same = loaded && *cached == *again && CountNodes(*cached) == 505;
        cached->Destroy();
        again->Destroy();
        if (!PeerPair::SameResult(state, same, "the loaded trees"))
            return;
    }
    PeerPair::Run(
        state,
        [&]
        {
            CVuriviruObjectPtr tree(new CVuriviruObject());
            benchmark::DoNotOptimize(tree->Load(file.m_path));
            tree->Destroy();
        },
        [&]
        {
            const CVuriviruObjectPtr tree = ReadAgain(file.m_path);
            benchmark::DoNotOptimize(tree.Get());
            tree->Destroy();
        });
    // Must stay after the last timed Load, which relies on the manager's cache.
    GVuriviruManager.Shutdown();
}
BENCHMARK(BM_CachedLoadAgainstReadingAgain)->Unit(benchmark::kMicrosecond);
} // namespace
