// The textures report: the scan of the folders, the resources opened and
// released, the name sets and the two output files.
#include "engine/devtools/TexturesReport.h"

#include "core/base/CharArray.h"
#include "core/base/DynArray.h"
#include "core/base/Set.h"
#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "engine/resource/ResourceManagers.h"

#include <algorithm>
#include <cstring>

namespace
{
using CFileList = CFileSystem::CFileList;

const char* const UnusedFileName = "textures_unused.txt";
const char* const MissingFileName = "textures_missing.txt";
const char* const TextureMasks = "*.dds;*.png;*.jpg";
// Counted in opened files: one progress line for every 50, and none at all when fewer than 50 are
// found.
constexpr int ProgressStep = 50;

// Absolute, or climbing out through a ".." component.
bool LeavesItsFolder(const String& folder)
{
    // An absolute path has to be caught here, because the caller glues each name onto the data
    // folder's path.
    if (CFileSystem::IsFullPath(folder))
        return true;
    TDynArray<String> components;
    // Slashes become backslashes first, so "a/../b" also splits into "a", ".." and "b". Whole
    // components are compared, so a folder named "a..b" is accepted.
    folder.ReplaceF(StringSlash, StringBackSlash, 0).Split(StringBackSlash, components);
    return components.Contains(String(".."));
}

// The folders of a comma-separated list that stay inside their parent; the
// others are named in a warning.
TDynArray<String> SplitFolders(const String& list)
{
    TDynArray<String> all, kept;
    list.Split(StringComma, all);
    for (const String& folder : all)
    {
        if (LeavesItsFolder(folder))
            GLogSystem.PrintF(nullptr, LOG_WARNING,
                              "CreateTexturesReport: skipping folder %s outside the data folder\n", folder.c_str());
        else
            kept.PushBack(folder);
    }
    return kept;
}

// A found path as the resource managers name it: without its extension and,
// inside the program's folder, relative to it ("data\...").
String ResourceName(const String& path)
{
    // Four characters are the length of ".qzm" and ".hkt", the only extensions passed in; another
    // length would need a change here. The max keeps a shorter path from giving a negative length.
    String name = path.SubString(0, std::max(0, path.Length() - 4));
    // The trailing backslash makes the match end at a folder boundary. With the current folder
    // "C:\game", "C:\game\data\a.qzm" becomes "data\a", while a path under "C:\game2" stays
    // absolute. The comparison is by exact letter case.
    const String prefix = GFileSystem.GetCurrentFolder() + "\\";
    if (!GFileSystem.GetCurrentFolder().IsEmpty() && std::strncmp(name.c_str(), prefix.c_str(), prefix.Length()) == 0)
        name = name.SubString(prefix.Length(), -1);
    return name;
}

// GetRes makes the manager open the resource, and RemoveRef gives the reference back at once, so
// the report holds no more than one resource at a time. A null result is passed over and the run
// goes on.
template <class TResource>
void OpenAndRelease(CResourceManager<TResource>& manager, const String& path)
{
    if (TResource* resource = manager.GetRes(ResourceName(path), 0))
        resource->RemoveRef(0);
}

void SortIgnoringCase(TDynArray<String>& lines)
{
    // The strict "less than 0" gives std::sort the ordering it requires. Names that differ only in
    // case count as equal, and their order among themselves is not fixed.
    std::sort(lines.begin(), lines.end(),
              [](const String& a, const String& b) { return CompareStrings(a.c_str(), b.c_str(), false) < 0; });
}

void WriteLines(const char* fileName, const TDynArray<String>& lines)
{
    auto writer = GFileSystem.OpenFileForWrite(String(fileName));
    // A failure ends only this file; the caller carries on, so the other list is still written.
    // With no lines the file is opened all the same and stays empty.
    if (!writer->GetFile()->IsValid())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CreateTexturesReport: cannot write %s\n", fileName);
        return;
    }
    for (const String& line : lines)
    {
        writer->GetFile()->Write(line.c_str(), static_cast<uint32_t>(line.Length()));
        writer->GetFile()->Write("\n", 1);
    }
}
} // namespace

// Works in a fixed order: open the resources, list the thumbnails, list the textures, compare the
// two sets of names, write the files. Both folder lists are filtered before any path is built from
// them.
void TexturesReport(const String& resourcesPaths, const String& texturesPaths)
{
    GLogSystem.PrintF(nullptr, LOG_ERROR, "CreateTexturesReport --begin\n");
    const String dataRoot = GFileSystem.GetDataFolder();
    const String thumbsFolder = dataRoot + "\\thumbs";
    const TDynArray<String> resourceFolders = SplitFolders(resourcesPaths);
    const TDynArray<String> textureFolders = SplitFolders(texturesPaths);

    GLogSystem.PrintF(nullptr, LOG_WARNING, "Scannig resources...\n");
    CFileList meshFiles, skinnedFiles;
    for (const String& folder : resourceFolders)
    {
        const String path = dataRoot + "\\" + folder;
        GLogSystem.PrintF(nullptr, LOG_INFO, "  %s...", folder.c_str());
        // The lists grow from folder to folder, so the count for one folder is a difference: 120
        // before and 150 after logs "30 found".
        const uint32_t before = meshFiles.Count() + skinnedFiles.Count();
        GFileSystem.FindFiles(path, String("*.qzm"), meshFiles, true);
        GFileSystem.FindFiles(path, String("*.hkt"), skinnedFiles, true);
        GLogSystem.PrintF(nullptr, LOG_INFO, "%i found\n",
                          static_cast<int>(meshFiles.Count() + skinnedFiles.Count() - before));
    }
    const int total = static_cast<int>(meshFiles.Count() + skinnedFiles.Count());
    GLogSystem.PrintF(nullptr, LOG_WARNING, "Scannig resources...done (found %i)\nOpening resources...\n", total);

    int opened = 0;
    // Runs only after a file was opened, so total is at least 1 and the division cannot be by
    // zero. With 200 files, the 50th logs 25%.
    const auto progress = [&opened, total]
    {
        ++opened;
        if (opened % ProgressStep == 0)
            GLogSystem.PrintF(nullptr, LOG_INFO, "  %i%%\n", 100 * opened / total);
    };
    for (const String& path : meshFiles)
    {
        OpenAndRelease(GGeomRes, path);
        progress();
    }
    // Skinned meshes go through their own manager, which is why the two kinds were gathered in
    // separate lists; the progress count runs on across both.
    for (const String& path : skinnedFiles)
    {
        OpenAndRelease(GAnimSkinneshMeshRes, path);
        progress();
    }

    GLogSystem.PrintF(nullptr, LOG_WARNING, "done\nScaning thumbs...");
    CFileList thumbFiles, textureFiles;
    // Listed only after all resources were opened, so a thumbnail that appears during that step is
    // counted too.
    GFileSystem.FindFiles(thumbsFolder, String("*.thumb"), thumbFiles, true);

    GLogSystem.PrintF(nullptr, LOG_WARNING, "done\nScaning textures...\n");
    for (const String& folder : textureFolders)
    {
        // An empty folder name leaves the path at the textures folder itself, which scans all of
        // it.
        const String path = dataRoot + "\\textures\\" + folder;
        GLogSystem.PrintF(nullptr, LOG_INFO, "  %s...", folder.c_str());
        const uint32_t before = textureFiles.Count();
        GFileSystem.FindFiles(path, String(TextureMasks), textureFiles, true);
        GLogSystem.PrintF(nullptr, LOG_INFO, "%i found\n", static_cast<int>(textureFiles.Count() - before));
    }

    // Folder and extension are dropped, so "wall\brick.dds" matches a "brick.thumb" in any folder
    // below thumbs.
    TSet<String> thumbNames, textureNames;
    for (const String& path : thumbFiles)
        thumbNames.Insert(CFileSystem::FileName(path));
    for (const String& path : textureFiles)
        textureNames.Insert(CFileSystem::FileName(path));

    TDynArray<String> unused, missing;
    // Goes over the files, not the set, so two texture files that share a name and lack a
    // thumbnail give two entries. A file "wall\brick.dds" is listed as "\brick.".
    for (const String& path : textureFiles)
    {
        const String name = CFileSystem::FileName(path);
        if (!thumbNames.Contains(name))
            unused.PushBack(String::PrintfToString("\\%s.", name.c_str()));
    }
    // Goes over the set, so a name is listed once however many thumbnails bear it.
    for (const String& name : thumbNames)
    {
        if (!textureNames.Contains(name))
            missing.PushBack(name);
    }
    // Sorted so that the output depends neither on the order of the file scan nor on that of the
    // set.
    SortIgnoringCase(unused);
    SortIgnoringCase(missing);

    GLogSystem.PrintF(nullptr, LOG_WARNING, "Scaning textures...done (found %i)\nWriting output...\n",
                      static_cast<int>(textureFiles.Count()));
    GLogSystem.PrintF(nullptr, LOG_INFO, "  unused: %i\n", static_cast<int>(unused.Count()));
    WriteLines(UnusedFileName, unused);
    GLogSystem.PrintF(nullptr, LOG_INFO, "  missing: %i\n", static_cast<int>(missing.Count()));
    WriteLines(MissingFileName, missing);
    GLogSystem.PrintF(nullptr, LOG_WARNING, "Writing output...done\n");
    GLogSystem.PrintF(nullptr, LOG_ERROR, "CreateTexturesReport --end\n");
}
