// The textures report over a data folder made on disk for each test: the
// texture and thumbnail names compared with case, the sorted lines, the
// folders scanned, the progress, the log lines in order, the resources
// opened and released, both files on every run, an output file that cannot
// be written, and folders that would leave the data folder.
#include "engine/devtools/TexturesReport.h"

#include "core/files/FileSystem.h"
#include "engine/resource/ResourceManagers.h"
#include "tests/engine/resource/FakeResourceRender.h"
#include "tests/engine/resource/ResourceTestSupport.h"
#include "tools/meshwriter/MeshWriter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The file system's data folder is the one beside the test executable,
// which every case of this executable shares: a case holds a lock on it for
// its whole length, and removes only a folder it made itself.
class TexturesReportTest : public TFakeRenderTest<CResourceTest>
{
protected:
    void SetUp() override
    {
        TFakeRenderTest::SetUp();
        std::string folder = GFileSystem.GetCurrentFolder().c_str();
        // The engine's path may hold backslashes, which are ordinary name characters to the file
        // system on this platform, so they are turned into slashes before the path is split or
        // joined.
        std::replace(folder.begin(), folder.end(), '\\', '/');
        m_folder = folder;
        // The lock file lies beside the data folder and not in it, because that folder is deleted
        // and made again while the lock is held.
        m_lock = open((m_folder / "textures_report_test.lock").c_str(), O_CREAT | O_RDWR, 0644);
        ASSERT_GE(m_lock, 0);
        // Waits until any other process running a case has let go of the lock.
        ASSERT_EQ(flock(m_lock, LOCK_EX), 0);
        const fs::path data = m_folder / "data";
        if (fs::exists(data))
        {
            // A data folder with the marker is left over from a run that did not finish and may be
            // deleted. Without the marker the case stops here, before m_madeData is set, so
            // TearDown leaves the folder alone as well.
            ASSERT_TRUE(fs::exists(data / Marker)) << data << " holds data of its own";
            fs::remove_all(data);
        }
        fs::create_directories(data);
        std::ofstream(data / Marker).put('x');
        // Set only once the folder is this case's own; TearDown deletes nothing without it.
        m_madeData = true;
        RemoveOutputs();
    }
    void TearDown() override
    {
        // The resource managers are global and keep a resource registered after its release, so
        // they are emptied here or the next case would find this one's meshes. This comes before
        // the base fixture, with its fake renderer, is torn down.
        GGeomRes.Shutdown();
        GAnimSkinneshMeshRes.Shutdown();
        GHavokRes.Shutdown();
        if (m_madeData)
        {
            std::error_code ignored;
            // The error code overload does not throw, so a failed deletion cannot keep the lock
            // from being released below.
            fs::remove_all(m_folder / "data", ignored);
            RemoveOutputs();
        }
        // Closing the descriptor releases the lock. It comes after the deletions, so the next
        // holder does not find this case's folder or see it vanish during its own run.
        if (m_lock >= 0)
            close(m_lock);
        TFakeRenderTest::TearDown();
    }

    void RemoveOutputs()
    {
        std::error_code ignored;
        // remove_all and not remove, because a case may have put a folder in the place of an
        // output file.
        for (const char* name : {"textures_unused.txt", "textures_missing.txt"})
            fs::remove_all(m_folder / name, ignored);
    }
    // A file under the data folder, made with its folders.
    void Put(const std::string& path, const std::string& bytes = "x")
    {
        // The content defaults to a single byte because the cases that use it depend on names and
        // counts alone; PutMesh writes a file that really loads.
        const fs::path full = m_folder / "data" / path;
        fs::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << bytes;
    }
    void PutMesh(const std::string& path)
    {
        const fs::path full = m_folder / "data" / path;
        fs::create_directories(full.parent_path());
        // The path is given without an extension, which the writer adds: "meshes/box" becomes
        // "meshes/box.qzm". A failed assertion leaves only this helper, not the case that called
        // it.
        ASSERT_TRUE(MeshWriter::WriteMeshFiles(MeshWriter::MakeBox("Box", 1.0f, "crate"), full.string()));
    }
    std::string Output(const char* name) const
    {
        std::ifstream in(m_folder / name, std::ios::binary);
        // A missing file would otherwise read as an empty text and pass wherever an empty output
        // is expected.
        EXPECT_TRUE(in.good()) << name << " was not written";
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The report's own lines (logged without a channel), with their
    // priorities.
    std::vector<std::string> ReportLines() const
    {
        std::vector<std::string> lines;
        for (const auto& message : m_recorder.m_messages)
        {
            // Lines with a channel come from other parts of the engine and are left out. A kept
            // line reads as its priority, a space and its text, with the line break still in it.
            if (message.m_channel.empty())
                lines.push_back(std::to_string(message.m_priority) + " " + message.m_text);
        }
        return lines;
    }
    std::vector<std::string> ProgressLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& text : m_recorder.Texts(LOG_INFO))
        {
            // A progress line ends in a percent sign and a line break, as "  41%\n" does. The size
            // is checked first so that the index of the second last character cannot run below
            // zero.
            if (text.size() > 1 && text.back() == '\n' && text[text.size() - 2] == '%')
                lines.push_back(text);
        }
        return lines;
    }

    static constexpr const char* Marker = ".textures-report-test";
    fs::path m_folder;
    // -1 means that no lock file was opened, since 0 is a valid descriptor.
    int m_lock = -1;
    bool m_madeData = false;
};

TEST_F(TexturesReportTest, NamesMatchOnlyWithTheirCase)
{
    // Sky and sky differ only in case, so they do not pair up: the texture is listed as unused and
    // the thumbnail as missing. apple pairs although its texture lies in a subfolder and its
    // thumbnail does not, as only the file name counts.
    Put("textures/a/Sky.png");
    Put("textures/b/apple.dds");
    Put("thumbs/sky.thumb");
    Put("thumbs/apple.thumb");
    TexturesReport(String("meshes"), String());
    EXPECT_EQ(Output("textures_unused.txt"), "\\Sky.\n");
    EXPECT_EQ(Output("textures_missing.txt"), "sky\n");
}

TEST_F(TexturesReportTest, LinesSortIgnoringCaseAndKeepEveryTextureFile)
{
    Put("textures/cherry.png");
    Put("textures/Banana.jpg");
    Put("textures/apple.dds");
    // A second apple in another folder. Textures are listed per file and not per name, so it gives
    // a second, equal line.
    Put("textures/sub/apple.png");
    Put("textures/note.txt"); // not a texture
    Put("thumbs/zeta.thumb");
    Put("thumbs/Delta.thumb");
    Put("thumbs/sub/beta.thumb");
    TexturesReport(String("meshes"), String());
    // A comparison of plain character codes would put Banana before apple, since capitals come
    // first; here it stands between apple and cherry. The missing list holds to the same rule with
    // Delta after beta.
    EXPECT_EQ(Output("textures_unused.txt"), "\\apple.\n\\apple.\n\\Banana.\n\\cherry.\n");
    EXPECT_EQ(Output("textures_missing.txt"), "beta\nDelta\nzeta\n");
}

TEST_F(TexturesReportTest, TheSecondArgumentChoosesTheTextureFolders)
{
    // This file lies directly in the textures folder, so a run limited to named subfolders must
    // not list it.
    Put("textures/top.dds");
    Put("textures/a/one.dds");
    Put("textures/b/two.dds");
    Put("textures/c/three.dds");
    struct SCase
    {
        const char* folders;
        const char* unused;
    };
    const SCase cases[] = {
        {"", "\\one.\n\\three.\n\\top.\n\\two.\n"},
        {"a,b", "\\one.\n\\two.\n"},
        {"c", "\\three.\n"},
        {"missing", ""},
    };
    // Every run uses the same data and writes over the outputs of the run before. A folder that
    // does not exist simply adds no textures.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.folders);
        TexturesReport(String("meshes"), String(c.folders));
        EXPECT_EQ(Output("textures_unused.txt"), c.unused);
        EXPECT_EQ(Output("textures_missing.txt"), "");
    }
}

TEST_F(TexturesReportTest, ProgressEveryFiftyResourcesOfBothKinds)
{
    // These files are not valid meshes, but they count as found and take part in the progress all
    // the same.
    for (int i = 0; i < 100; ++i)
        Put("meshes/m" + std::to_string(i) + ".qzm");
    for (int i = 0; i < 20; ++i)
        Put("levels/s" + std::to_string(i) + ".hkt");
    TexturesReport(String("meshes,levels"), String());
    // Of 120 resources, 50 make 41.67 percent and 100 make 83.33, both cut down to whole numbers.
    // The last 20 do not fill another fifty, so there is no line at the end.
    EXPECT_EQ(ProgressLines(), (std::vector<std::string>{"  41%\n", "  83%\n"}));
    EXPECT_TRUE(m_recorder.Texts(LOG_WARNING).size() >= 2);
    EXPECT_EQ(m_recorder.Texts(LOG_WARNING)[1], "Scannig resources...done (found 120)\nOpening resources...\n");
}

TEST_F(TexturesReportTest, TheLogRunsInOrderWithItsPriorities)
{
    // One mesh is found and the levels folder does not exist, which counts as 0 found. grass has
    // both files, rock has no thumbnail and old has no texture, hence one unused and one missing.
    PutMesh("meshes/box");
    Put("textures/rock.dds");
    Put("textures/grass.png");
    Put("thumbs/grass.thumb");
    Put("thumbs/old.thumb");
    TexturesReport(String("meshes,levels"), String());
    // The leading number is the message's priority: 4 is what the other cases read as LOG_WARNING
    // and 8 as LOG_ERROR. Texts are compared to the letter, including where a line break falls
    // within one message.
    EXPECT_EQ(ReportLines(), (std::vector<std::string>{
                                 "8 CreateTexturesReport --begin\n",
                                 "4 Scannig resources...\n",
                                 "2   meshes...",
                                 "2 1 found\n",
                                 "2   levels...",
                                 "2 0 found\n",
                                 "4 Scannig resources...done (found 1)\nOpening resources...\n",
                                 "4 done\nScaning thumbs...",
                                 "4 done\nScaning textures...\n",
                                 "2   ...",
                                 "2 2 found\n",
                                 "4 Scaning textures...done (found 2)\nWriting output...\n",
                                 "2   unused: 1\n",
                                 "2   missing: 1\n",
                                 "4 Writing output...done\n",
                                 "8 CreateTexturesReport --end\n",
                             }));
    // A single resource is far below the fifty that the first progress line takes.
    EXPECT_TRUE(ProgressLines().empty());
}

TEST_F(TexturesReportTest, NoResourcesGiveATotalOfZeroAndNoProgress)
{
    TexturesReport(String("meshes"), String());
    const std::vector<std::string> warnings = m_recorder.Texts(LOG_WARNING);
    // The percentage is a share of the total, so a total of zero must get through the opening step
    // without one being worked out.
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), "Scannig resources...done (found 0)\nOpening resources...\n"),
              warnings.end());
    EXPECT_TRUE(ProgressLines().empty());
}

TEST_F(TexturesReportTest, BothFilesAreWrittenOnEveryRunEmptyWhenThereIsNothing)
{
    // Old contents are put in place first, so the case also fails if a run with nothing to report
    // leaves the earlier files as they were.
    std::ofstream(m_folder / "textures_unused.txt") << "\\stale.\n";
    std::ofstream(m_folder / "textures_missing.txt") << "stale\n";
    TexturesReport(String("meshes"), String());
    EXPECT_EQ(Output("textures_unused.txt"), "");
    EXPECT_EQ(Output("textures_missing.txt"), "");
}

// The mesh is found on disk under the program's folder and loaded under
// the name the rest of the engine gives it ("data\meshes\..."): the renderer
// is asked for its geometry, which goes again with the release.
TEST_F(TexturesReportTest, EachResourceIsLoadedAndReleased)
{
    PutMesh("meshes/props/crate");
    TexturesReport(String("meshes"), String());
    CPath path;
    path.Set("data\\meshes\\props\\crate");
    // The resource stays registered after the report has released it, which is why it can still be
    // looked up here, with a count of 0. The name is the data path with backslashes and no
    // extension.
    const CGeometryRes* crate = GGeomRes.FindRes(path);
    ASSERT_NE(crate, nullptr) << "registered under its data path";
    EXPECT_EQ(crate->GetRefCount(), 0) << "released again";
    ASSERT_EQ(m_render.m_geometryCreated.size(), 1u);
    EXPECT_EQ(m_render.m_geometryCreated[0].m_rawFile, "data\\meshes\\props\\crate.qzm");
    // Created once and discarded once: no geometry stays behind in the renderer although the
    // resource is still registered.
    EXPECT_EQ(m_render.m_geometryDiscarded.size(), 1u);
    // The report logs its begin and end with the error priority, so a mesh that failed to load
    // would show as a third line.
    EXPECT_TRUE(m_recorder.Texts(LOG_ERROR).size() == 2) << "only the report's begin and end";
}

TEST_F(TexturesReportTest, AnOutputThatCannotBeCreatedIsLoggedAndTheOtherStillWritten)
{
    Put("thumbs/lonely.thumb");
    // A folder that has the output's name makes opening the file for writing fail, whatever rights
    // the user running the test has.
    fs::create_directories(m_folder / "textures_unused.txt");
    TexturesReport(String("meshes"), String());
    const std::vector<std::string> errors = m_recorder.Texts(LOG_ERROR);
    EXPECT_NE(std::find(errors.begin(), errors.end(), "CreateTexturesReport: cannot write textures_unused.txt\n"),
              errors.end());
    EXPECT_EQ(Output("textures_missing.txt"), "lonely\n");
}

TEST_F(TexturesReportTest, FoldersThatWouldLeaveTheDataFolderAreSkippedWithAWarning)
{
    Put("textures/inside/kept.dds");
    Put("meshes/m.qzm");
    // Covers absolute paths, a path that climbs out after first going down (a/../..), a backslash
    // as the separator, and a bare "..". One good folder stands among the bad ones in each list,
    // to show that only the bad entries are dropped.
    TexturesReport(String("/tmp,meshes,a/../..,..\\up"), String("inside,..,/etc"));
    const std::vector<std::string> warnings = m_recorder.Texts(LOG_WARNING);
    for (const char* folder : {"/tmp", "a/../..", "..\\up", "..", "/etc"})
    {
        SCOPED_TRACE(folder);
        const std::string line =
            std::string("CreateTexturesReport: skipping folder ") + folder + " outside the data folder\n";
        EXPECT_NE(std::find(warnings.begin(), warnings.end(), line), warnings.end());
    }
    // The textures come from "inside" alone, and the total of 1 below comes from "meshes" alone.
    EXPECT_EQ(Output("textures_unused.txt"), "\\kept.\n");
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), "Scannig resources...done (found 1)\nOpening resources...\n"),
              warnings.end());
}
} // namespace
