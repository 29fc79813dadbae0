/*
 * Builds a lookup from short file names to paths out of one recursive search, then answers queries
 * from that map without touching the disk. Registering and looking up must shorten and lower-case
 * names alike, or entries would not be found.
 */
#include "core/files/FileSystem.h"
#include "core/log/Log.h"

void CFileSystem::RegisterGlobalRepo(EGlobalRepo repository, const char* const* extensions, String root)
{
    GLogSystem.PrintF(nullptr, LOG_INFO, "Register Global Repo: [%s]...\n", root.c_str());
    CRepository& map = m_repositories[repository];
    if (map.Count())
        map.Clear();

    // Each extension goes in front of the list built so far: "*.jpg;*.tga;"
    // for the list ".tga", ".jpg".
    String patterns;
    for (const char* const* extension = extensions; *extension; ++extension)
        patterns = String("*") + *extension + ";" + patterns;

    CFileList found;
    FindFiles(root, patterns, found, true);

    int registered = 0;
    for (const String& path : found)
    {
        // A substring test at any depth, so a folder whose name merely ends in "fonts" is skipped
        // too.
        if (path.GetBuffer().Find("fonts\\", 6, 0) >= 0)
            continue;
        const String key(FileName(path).GetBuffer().ToLower());
        CPath value;
        value.Set(path);
        if (auto* element = map.Find(key))
        {
            GLogSystem.PrintF(nullptr, LOG_INFO, "Texture %s with conflicting file names: '%s' '%s'\n", key.c_str(),
                              element->second.AsString().c_str(), path.c_str());
            // Replaces the path without counting it, so the total logged below is the number of
            // distinct names.
            element->second = value;
            continue;
        }
        map.Insert(key, value);
        ++registered;
    }
    GLogSystem.PrintF(nullptr, LOG_INFO, "Registered [%d] entries...\n", registered);
}

String CFileSystem::GetRepoPath(EGlobalRepo repository, String name)
{
    // Takes the name without folder or extension; only its letter case is adjusted here.
    const auto* element = m_repositories[repository].Find(String(name.GetBuffer().ToLower()));
    return element ? element->second.AsString() : String();
}
