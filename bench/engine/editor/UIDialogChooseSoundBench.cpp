// The sound choice dialog built over 5,000 event names of three to five
// levels (one project, groups ten wide) and torn down, against a plain
// build of the same rows and folder rows from the same names in two
// std::maps (path to row, row to path). Checked to give the same paths for
// the same number of rows, then run interleaved (bench/support/PeerPair.h).
// No device is opened (driver facts).

#include "bench/engine/editor/UIGridPairBench.h"
#include "bench/support/PeerPair.h"
#include "engine/editor/UIDialogChooseSound.h"
#include "engine/sound/SoundEngine.h"
#include "platform/soundevent/SoundEvents.h"
#include "tests/support/SoundProjectFiles.h"
#include "tools/soundwriter/SoundWriter.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int Events = 5000;
constexpr int Wide = 10;

// "bench/g<a>/e<i>", "bench/g<a>/h<b>/e<i>" or "bench/g<a>/h<b>/k<c>/e<i>".
void InstallEvents()
{
    SoundProjectFile::SProject project = SoundWriter::MakeProject("bench", "bench");
    const int sound = static_cast<int>(SoundWriter::AddSound(project, "s.ogg"));
    std::map<std::string, uint32_t> groups;
    const auto group = [&](const std::string& path, int32_t parent)
    {
        const auto found = groups.find(path);
        if (found != groups.end())
            return found->second;
        const uint32_t made =
            SoundWriter::AddGroup(project, path.substr(path.rfind('/') + 1).c_str(), static_cast<uint32_t>(parent));
        groups[path] = made;
        return made;
    };
    for (int i = 0; i < Events; ++i)
    {
        std::string path = "g" + std::to_string(i % Wide);
        uint32_t parent = group(path, -1);
        for (int level = 0; level < i % 3; ++level)
        {
            path += "/" + std::string(1, char('h' + level)) + std::to_string(i / Wide % Wide);
            parent = group(path, static_cast<int32_t>(parent));
        }
        SoundWriter::AddEvent(project, ("e" + std::to_string(i)).c_str(), parent, 0, sound);
    }
    SoundProjectFiles::Install(project, {SoundWriter::Silence(64)}, "bench.fev");
}

// The plain build: every name and every prefix of it at "/" one row.
struct SPlainTree
{
    std::map<std::string, int> m_pathToRow;
    std::map<int, std::string> m_rowToPath;

    int Add(const std::string& path)
    {
        const auto found = m_pathToRow.find(path);
        if (found != m_pathToRow.end())
            return found->second;
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            Add(path.substr(0, slash));
        const int row = static_cast<int>(m_pathToRow.size());
        m_pathToRow[path] = row;
        m_rowToPath[row] = path;
        return row;
    }
};

void DialogOver5000Names(benchmark::State& state)
{
    SGridPairBench frame(Vec2(300.0f, 500.0f));
    SoundEventsTesting::SDriverFacts facts;
    SoundEventsTesting::SetDriverFacts(&facts);
    InstallEvents();
    GSoundEngine = new CSoundEngine;
    GSoundEngine->Init();
    GSoundEngine->LoadBank(String("data/sound/bench.fev"), false);
    TDynArray<String> listed;
    GSoundEngine->GetAllEventList(listed);
    std::vector<std::string> names;
    for (const String& name : listed)
        names.push_back(name.c_str());

    const auto open = []
    { return CUIDialogs::ChooseSound(Ptr<CUIWindow>(), CHOOSE_SOUND_EVENT, String(), false, nullptr); };
    const auto close = [](const Ptr<CUIDialogChooseSound>& dialog)
    {
        dialog->Destroy();
        CUIItem::PerformDestroy();
    };
    SPlainTree plain;
    const auto peer = [&]
    {
        plain = SPlainTree();
        for (const std::string& name : names)
            plain.Add(name);
    };
    const auto subject = [&] { close(open()); };

    peer();
    Ptr<CUIDialogChooseSound> checked = open();
    bool same = names.size() == size_t(Events) && checked->m_nameToIndex.Count() == plain.m_pathToRow.size();
    for (const auto& entry : plain.m_pathToRow)
        same = same && checked->m_nameToIndex.Find(String(entry.first.c_str()));
    close(checked);
    checked = nullptr;
    if (PeerPair::SameResult(state, same, "the rows or their paths"))
        PeerPair::Run(state, subject, peer, 2);
    DeleteSoundEngine();
    SoundEventsTesting::SetDriverFacts(nullptr);
}
} // namespace

BENCHMARK(DialogOver5000Names)->Unit(benchmark::kMillisecond);
