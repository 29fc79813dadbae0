// Saving a template to its script files. The template scripts write the new
// files into a temporary folder; each target is then backed up and replaced,
// and checked against the new file. Backups stay until every target has been
// replaced and checked; any failure puts every recorded target back as it
// was, so a failed save leaves the previous files in place.
#include "core/base/StringBuffer.h"
#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/templates/ScriptTemplate.h"
#include "squirrel/templates/TemplateScript.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
const char* const kTemporaryFolder = "tmp/template/";
const char* const kBackupFolder = "tmp/template/tmp/";
// Backups of the secondary targets, which may share names with the first ones.
const char* const kSecondaryBackupFolder = "tmp/template/tmp/secondary/";

// Puts recorded targets back when a save fails. An entry without a backup
// stands for a target that did not exist before: restoring removes it.
class Guard
{
public:
    Guard() = default;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() { Restore(); }

    void Record(const String& backup, const String& target)
    {
        m_backupFiles.PushBack(backup);
        m_targetFiles.PushBack(target);
    }

    // Success: the backups are no longer needed.
    void Commit()
    {
        for (const String& backup : m_backupFiles)
            if (backup.Length() > 0 && !GFileSystem.RemoveFile(backup))
                GLogSystem.PrintF(nullptr, LOG_WARNING, "Problem when clearing temporary file '%s'.\n", backup.c_str());
        m_backupFiles.Clear();
        m_targetFiles.Clear();
    }

private:
    // In recording order. A backup whose copy back failed is kept, since it
    // is then the only copy of the old file.
    void Restore()
    {
        for (uint32_t i = 0; i < m_backupFiles.Count(); ++i)
        {
            const String& backup = m_backupFiles[i];
            const String& target = m_targetFiles[i];
            if (backup.Length() == 0)
            {
                if (GFileSystem.IsFileExisting(target) && !GFileSystem.RemoveFile(target))
                    GLogSystem.PrintF(nullptr, LOG_WARNING, "Error while restoring target file '%s'.\n",
                                      target.c_str());
                continue;
            }
            if (!GFileSystem.CopyFile(backup, target, true))
            {
                GLogSystem.PrintF(nullptr, LOG_WARNING, "Error while restoring target file '%s'.\n", target.c_str());
                continue;
            }
            if (!GFileSystem.RemoveFile(backup))
                GLogSystem.PrintF(nullptr, LOG_WARNING, "Problem when emergency removing temporary file '%s'.\n",
                                  backup.c_str());
        }
        m_backupFiles.Clear();
        m_targetFiles.Clear();
    }

    TDynArray<String> m_backupFiles;
    TDynArray<String> m_targetFiles;
};

// Index of the last '/' or '\'; -1 when there is none.
int LastSeparator(const String& path)
{
    for (int i = path.Length() - 1; i >= 0; --i)
        if (path.c_str()[i] == '/' || path.c_str()[i] == '\\')
            return i;
    return -1;
}

// A file the save may write: a relative path without ".." components, so
// that a name coming from the scripts cannot send the files out of the
// working folder. A ".." is refused wherever it stands, since through a
// linked folder even "a/../b" may lead elsewhere; a drive prefix is a full
// path in the game's own paths.
bool IsInsideWorkingFolder(const String& path)
{
    const char* text = path.c_str();
    if (path.Length() == 0 || CFileSystem::IsFullPath(path) || (path.Length() >= 2 && text[1] == ':'))
        return false;
    while (true)
    {
        const size_t length = std::strcspn(text, "/\\");
        if (length == 2 && text[0] == '.' && text[1] == '.')
            return false;
        if (text[length] == 0)
            return true;
        text += length + 1;
    }
}

// Every file below the folder removed (a read-only one made writable first).
bool EmptyTemporaryFolder()
{
    CFileSystem::CFileList files;
    GFileSystem.FindFiles(String(kTemporaryFolder), String("*"), files, true);
    for (const String& file : files)
        if (!GFileSystem.RemoveFile(file) &&
            (!GFileSystem.SetFileReadonly(file, false) || !GFileSystem.RemoveFile(file)))
            return false;
    return true;
}

// The whole content of a disk file; false when it cannot be read.
bool ReadWhole(const String& path, std::vector<char>& bytes)
{
    const int32_t size = GFileSystem.GetFileSize(path);
    if (size < 0)
        return false;
    bytes.resize(static_cast<size_t>(size));
    return size == 0 || GFileSystem.ReadFileToBuffer(path, bytes.data(), static_cast<uint32_t>(size)) == size;
}

bool SameContent(const String& a, const String& b)
{
    std::vector<char> first;
    std::vector<char> second;
    return ReadWhole(a, first) && ReadWhole(b, second) && first == second;
}

// Replaces target by source, recording the old target in the guard first.
// failMessage names the target when the copy fails or does not check out.
bool ReplaceFile(const String& source, const String& target, const String& backup, const char* failMessage,
                 Guard& guard)
{
    if (!GFileSystem.IsFileExisting(target))
        guard.Record(String(), target);
    else
    {
        if (!GFileSystem.CopyFile(target, backup, true))
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Error when making backup copy of destination file '%s'.\n",
                              target.c_str());
            return false;
        }
        if (!GFileSystem.SetFileReadonly(backup, false))
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Error when clearing read-only flag of backup file '%s'.\n",
                              backup.c_str());
            return false;
        }
        guard.Record(backup, target);
    }
    // A failed copy may have truncated the target: it stays recorded.
    if (!GFileSystem.CopyFile(source, target, true) || !SameContent(source, target))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, failMessage, target.c_str());
        return false;
    }
    return true;
}

// The target folder inside the source-scripts folder when it lies inside the
// compiled-scripts folder; the folder unchanged otherwise.
String SourceFolderOf(const String& folder)
{
    const String compiled(CScriptInterface::GetScriptsPath());
    const auto starred = [](const String& text)
    {
        std::string result(text.c_str());
        for (char& c : result)
            c = (c == '/' || c == '\\') ? '*' : c;
        return result;
    };
    const std::string haystack = starred(folder);
    const std::string needle = starred(compiled);
    const size_t at = needle.empty() ? std::string::npos : haystack.find(needle);
    if (at == std::string::npos)
        return folder;
    return folder.SubString(0, static_cast<int>(at)) + CScriptInterface::GetScriptsPathText() +
           folder.SubString(static_cast<int>(at + needle.size()), -1);
}

// Whether the copy's editor properties hold anything worth an editor file.
bool NeedsEditorFile(const CScriptTemplate& source, const CScriptObject& copy)
{
    if (!source.IsEditorPropertiesInitialized() || !copy.RawExist("EditorProperties"))
        return false;
    CScriptObjectIteration slot(copy.GetSubElement("EditorProperties"));
    while (slot.Next())
    {
        const char* key = slot.m_key.GetString();
        const bool layerTable = key && (std::strcmp(key, "Layers") == 0 || std::strcmp(key, "ObjectToLayer") == 0);
        if (!layerTable || slot.m_value.GetSize() > 0)
            return true;
    }
    return false;
}
} // namespace

bool CScriptTemplate::SaveTemplate()
{
    if (!EmptyTemporaryFolder())
        return false;
    GFileSystem.CreateDirectory(String(kSecondaryBackupFolder));

    const String file =
        ScriptText(CallTemplateScript("q_Templates", "GetTemplateFile").Argument(GetTemplateName()).ReturnValue());
    const int separator = LastSeparator(file);
    String folder = file.SubString(0, separator + 1);
    const String name = file.SubString(separator + 1, -1);
    const String temporaryFile = String(kTemporaryFolder) + name;
    String secondFolder;
    if (CScriptInterface::IsUsingBinaryScripts())
    {
        const String moved = SourceFolderOf(folder);
        if (!(moved == folder))
        {
            secondFolder = folder;
            folder = moved;
        }
    }
    if (!IsInsideWorkingFolder(folder + name) ||
        (secondFolder.Length() > 0 && !IsInsideWorkingFolder(secondFolder + name)))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Template file '%s' is outside the working folder; not saved.\n",
                          file.c_str());
        return false;
    }

    CScriptObject copy = CallTemplateScript("q_Templates", "CloneTemplate").Argument(m_table).ReturnValue();
    CallTemplateScript("q_Templates", "SimplifyTemplate").Argument(copy).Argument(true);
    CallTemplateScript("q_Templates", "TemplateToRaw").Argument(copy).Argument(true);
    if (!CallTemplateScript("q_Editor", "SerializeTemplate")
             .Argument(copy)
             .Argument(temporaryFile.c_str())
             .ReturnValue()
             .GetBool())
        return false;
    if (NeedsEditorFile(*this, copy))
    {
        const char* lastDot = std::strrchr(temporaryFile.c_str(), '.');
        const int from = lastDot ? static_cast<int>(lastDot - temporaryFile.c_str()) : 0;
        String temporaryEditorFile = temporaryFile;
        temporaryEditorFile.Replace(String(".nut"), String(".editor"), from);
        // Another extension would make both files one: no editor file then.
        if (!(temporaryEditorFile == temporaryFile) && !CallTemplateScript("q_Editor", "SerializeEditorProperties")
                                                            .Argument(copy)
                                                            .Argument(temporaryEditorFile.c_str())
                                                            .ReturnValue()
                                                            .GetBool())
            return false;
    }

    CFileSystem::CFileList written;
    GFileSystem.FindFiles(String(kTemporaryFolder), String("*"), written, false);
    Guard guard;
    for (const String& source : written)
    {
        const String fileName = source.SubString(LastSeparator(source) + 1, -1);
        if (!ReplaceFile(source, folder + fileName, String(kBackupFolder) + fileName,
                         "Problem when accessing target file '%s'.\n", guard))
            return false;
        if (secondFolder.Length() > 0 &&
            !ReplaceFile(source, secondFolder + fileName, String(kSecondaryBackupFolder) + fileName,
                         "Problem when accessing secondary target file '%s'.\n", guard))
            return false;
        if (!GFileSystem.RemoveFile(source))
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Problem when removing temporary file '%s'.\n", source.c_str());
            return false;
        }
    }
    guard.Commit();
    return true;
}
