// The textures report over 5,000 files on disk (2,500 textures in three
// formats and 2,500 thumbnails, in ten folders each, 2,000 names shared):
// the scans of the file system, the name sets, the sorted lines and the two
// files written. The peer walks the same folders with
// std::filesystem::recursive_directory_iterator, keeps the base names in
// std::set, sorts the lines with std::sort and a case-blind comparison and
// writes the same two files. Both are checked to write the same files, then
// run interleaved (bench/support/PeerPair.h).
//
// The data folder is the file system's, beside the bench executable; the
// bench makes it and removes it, and refuses to run where one is already.

#include "bench/support/PeerPair.h"
#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "engine/devtools/TexturesReport.h"

#include <benchmark/benchmark.h>

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr int TextureCount = 2500;
constexpr int ThumbCount = 2500;
constexpr int SharedNames = 2000;
constexpr int Folders = 10;

// Takes the log's lines, so that the report's progress prints nowhere.
class CQuietLog : public CLog
{
public:
    CQuietLog() { GLogSystem.TraceLog(this); }
    ~CQuietLog() override { GLogSystem.UnTraceLog(this); }
    void Write(const char*, eLogSystemPriority, const char*, const char*) override {}
};

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct SReportFolder
{
    SReportFolder()
    {
        std::string current = GFileSystem.GetCurrentFolder().c_str();
        std::replace(current.begin(), current.end(), '\\', '/');
        m_folder = current;
        if (fs::exists(m_folder / "data"))
            return;
        m_made = true;
        const char* const extensions[] = {".dds", ".png", ".jpg"};
        for (int i = 0; i < TextureCount; ++i)
            Put("textures/set" + std::to_string(i % Folders) + "/Tex" + std::to_string(i) + extensions[i % 3]);
        for (int i = 0; i < ThumbCount; ++i)
        {
            // The first SharedNames thumbnails have their texture.
            const int name = i < SharedNames ? i : TextureCount + i;
            Put("thumbs/t" + std::to_string(i % Folders) + "/Tex" + std::to_string(name) + ".thumb");
        }
    }
    ~SReportFolder()
    {
        if (!m_made)
            return;
        std::error_code ignored;
        fs::remove_all(m_folder / "data", ignored);
        for (const char* name : {"textures_unused.txt", "textures_missing.txt"})
            fs::remove(m_folder / name, ignored);
    }
    void Put(const std::string& path) const
    {
        const fs::path full = m_folder / "data" / path;
        fs::create_directories(full.parent_path());
        std::ofstream(full) << 'x';
    }
    std::string Written() const
    {
        return ReadText(m_folder / "textures_unused.txt") + "|" + ReadText(m_folder / "textures_missing.txt");
    }

    fs::path m_folder;
    bool m_made = false;
};

// The peer: the same report by the standard library.
void PlainReport(const fs::path& folder)
{
    const auto scan = [](const fs::path& root, const std::vector<std::string>& extensions, auto&& found)
    {
        std::error_code error;
        for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
        {
            if (!it->is_regular_file())
                continue;
            std::string extension = it->path().extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
            if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end())
                found(it->path().stem().string());
        }
    };
    size_t resources = 0;
    scan(folder / "data" / "meshes", {".qzm", ".hkt"}, [&](const std::string&) { ++resources; });
    std::vector<std::string> textures;
    std::set<std::string> thumbNames, textureNames;
    scan(folder / "data" / "thumbs", {".thumb"}, [&](const std::string& name) { thumbNames.insert(name); });
    scan(folder / "data" / "textures", {".dds", ".png", ".jpg"},
         [&](const std::string& name)
         {
             textures.push_back(name);
             textureNames.insert(name);
         });
    std::vector<std::string> unused, missing;
    for (const std::string& name : textures)
        if (!thumbNames.count(name))
            unused.push_back("\\" + name + ".");
    for (const std::string& name : thumbNames)
        if (!textureNames.count(name))
            missing.push_back(name);
    const auto caseBlind = [](const std::string& a, const std::string& b)
    { return strcasecmp(a.c_str(), b.c_str()) < 0; };
    std::sort(unused.begin(), unused.end(), caseBlind);
    std::sort(missing.begin(), missing.end(), caseBlind);
    const auto write = [](const fs::path& path, const std::vector<std::string>& lines)
    {
        std::ofstream out(path, std::ios::binary);
        for (const std::string& line : lines)
            out << line << '\n';
    };
    write(folder / "textures_unused.txt", unused);
    write(folder / "textures_missing.txt", missing);
    benchmark::DoNotOptimize(resources);
}

void BM_TexturesReportVsFilesystemAndSet(benchmark::State& state)
{
    SReportFolder folder;
    if (!PeerPair::SameResult(state, folder.m_made, "a data folder was already there"))
        return;
    CQuietLog quiet;
    TexturesReport(String("meshes"), String());
    const std::string subject = folder.Written();
    PlainReport(folder.m_folder);
    const std::string peer = folder.Written();
    if (!PeerPair::SameResult(state, subject.size() > 2 && subject == peer, "the files written"))
        return;
    PeerPair::Run(
        state, [] { TexturesReport(String("meshes"), String()); }, [&] { PlainReport(folder.m_folder); });
    state.counters["files"] = TextureCount + ThumbCount;
}
BENCHMARK(BM_TexturesReportVsFilesystemAndSet)->Unit(benchmark::kMillisecond);
} // namespace
