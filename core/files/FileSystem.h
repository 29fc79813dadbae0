#pragma once
// CFileSystem: the one place through which the engine opens files. Its one
// instance, GFileSystem, is built during static initialisation.
//
// A file is opened from the first source that has it: an in-memory file
// registered under the path, then the file on disk, then the mounted package
// files. Writes go into the in-memory file of the path when there is one, else
// to disk. The file system also answers questions about files, reads and
// writes whole files, takes paths apart, manages folders, searches for files
// (cache, packages, disk) and keeps the global repositories of short names.
//
// Game paths separate folders with '\' (content also writes '/'); content
// paths are relative to the program's folder and begin with "data". Failure is
// a result (a container whose file is not valid, false, -1, the empty text);
// nothing here throws, and only the package and repository steps log. A
// whole-file read of a packed entry succeeds only once the entry's data has
// checked out whole; a damaged entry reads as -1 / the empty text.
//
// Thread safety: any thread may use the file system. The file-system lock
// (recursive) guards the in-memory files and is held for the whole of every
// open, in-memory change, existence test and whole-file read. The packed
// indexes change only while packages are mounted and closed (construction and
// destruction) and are read without a lock afterwards; so are the searches.
// The repository maps have no lock: registering must not overlap lookups.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Path.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/files/FileDataConvert.h"
#include "core/files/FileDataKeyValue.h"
#include "core/files/FileListCache.h"
#include "core/files/FileReaderContainer.h"
#include "core/files/FileVirtual.h"
#include "core/files/FileWriterContainer.h"
#include "core/system/Mutex.h"

#include <cstdint>

class CFileDataSimpleXMLNode;
class CFileStd;
class IPackedFiles;
namespace Packages
{
struct Package;
}

// The global repositories: short file names mapped to full paths.
enum EGlobalRepo
{
    GLOBAL_REPO_TEXTURE = 0,
    GLOBAL_REPO_COUNT = 1
};

class CFileSystem
{
public:
    // The value of the packed-file index: the package that holds a path and
    // the entry's size.
    struct CFilePackedInfo
    {
        Packages::Package* package;
        uint32_t size;
    };
    using CFileList = TDynArray<String>;
    // Packed path (lower case) to its info.
    using CPackedFileIndex = TMap<CPath, CFilePackedInfo*>;
    // Folder to the packed paths directly in it, in the order first mounted.
    using CPackedFolderIndex = TMap<CPath, TDynArray<CPath>>;
    // Short name (lower case, no folder, no extension) to full path.
    using CRepository = TMap<String, CPath>;

    // Over the process's current folder, with the package layer GPackedFiles.
    CFileSystem();
    // Over the given folder (game form, no trailing separator; '/' is taken as
    // '\'), with the given package layer (null: none, which is logged). The
    // folder stands for the program's folder: its "data" subfolder is the
    // data folder. Mounts the packages of the data folder.
    CFileSystem(const String& currentFolder, IPackedFiles* packedFiles);
    // Closes the packs system; package files themselves stay open.
    ~CFileSystem();
    CFileSystem(const CFileSystem&) = delete;
    CFileSystem& operator=(const CFileSystem&) = delete;

    const String& GetCurrentFolder() const { return m_currentFolder; }
    const String& GetDataFolder() const { return m_dataFolder; }

    // --- Opening; the containers are never null: ask GetFile()->IsValid() ---
    // The in-memory file, else the disk file (with preload, read whole into
    // memory before it is returned; a refused preload reads from disk), else
    // the packed file, valid or not. preload is ignored for in-memory and
    // packed files.
    Ptr<CFileReaderContainer, PtrGuardianMultiThreadsSafe> OpenFileForRead(String path, bool preload);
    // The same, unowned (reference count 0).
    CFileReaderContainer* OpenFileForReadRaw(String path, bool preload);
    // A new disk file opened for reading, open or not.
    CFileStd* OpenDiskFileForRead(String path);
    // The in-memory file from its first byte (its bytes are overwritten and
    // extended, never cleared), else the disk file, created or truncated, with
    // its missing folders made.
    Ptr<CFileWriterContainer, PtrGuardianMultiThreadsSafe> OpenFileForWrite(String path);
    // A new disk file opened for writing (created or truncated), open or not.
    CFileStd* OpenDiskFileForWrite(String path);

    // --- In-memory files, keyed by the path exactly as given ---
    // With data: the file becomes a copy of the size bytes. Without data, size
    // is a capacity to reserve and the file keeps one byte (its old first
    // byte, 0 for a new file), ready to be written through OpenFileForWrite.
    // Always true.
    bool SetVirtualFile(String path, const char* data, uint32_t size);
    // False when there is no in-memory file under path. No container over the
    // file may be alive.
    bool RemoveVirtualFile(String path);

    // --- Questions and whole files ---
    // In memory, then in the packages, then on disk (a folder counts).
    bool IsFileExisting(String path);
    // The disk file's size, else the packed entry's size, else -1. In-memory
    // files are not consulted.
    int32_t GetFileSize(const String& path);
    // Reads up to capacity bytes of the file from its start; the number read,
    // or -1 for a missing or empty file.
    int32_t ReadFileToBuffer(String path, void* buffer, uint32_t capacity);
    // The file's text up to its first zero byte; the empty text when it cannot
    // be read whole.
    String ReadFileToString(String path);
    // The same into buffer, whose last byte is always the terminator.
    void ReadFileToStringBuffer(String path, CStringBuffer& buffer);
    // True when all size bytes were written and the file closed without an
    // error (the last buffered bytes fail only at the close on a full disk).
    bool WriteBufferToFile(String path, const void* data, uint32_t size);
    // Writes a disk file's new content beside it (path + ".tmp") through
    // write, forces it to the disk, then moves it over path and syncs the
    // folder: path holds the whole old or the whole new content at every
    // moment, also after a kill or a power cut. False, path untouched and the
    // temporary file gone, when write answers false or any step fails, and at
    // once (logged) when path names a FIFO, a device or a folder. An
    // in-memory file under path is written in place.
    using FileWriteFunction = bool (*)(CFileWriterContainer& writer, const void* context);
    bool ReplaceFileWith(String path, FileWriteFunction write, const void* context);
    // ReplaceFileWith for the size bytes of data.
    bool ReplaceFileWithBuffer(String path, const void* data, uint32_t size);
    // The text's bytes without terminator.
    bool WriteStringToFile(String path, String text);
    // The 32 lower-case hexadecimal digits of the MD5 digest of the file's
    // content; the empty text when the file has no size (GetFileSize).
    String Md5(String path);

    // --- Key-value files, value converters and XML (FileDataKeyValue.h,
    // FileDataConvert.h, FileDataXML.h hold the formats) ---
    bool LoadData(String path, CKeyValueData& data);
    bool SaveData(String path, const CKeyValueData& data);
    bool LoadData(String path, CKeyValueSections& sections);
    bool SaveData(String path, const CKeyValueSections& sections);
    // Reads the flat form and converts every key that a descriptor names.
    bool LoadData(String path, const TMap<String, CFileDataConvert>& descriptors);
    void ConvertData(const TMap<String, String>& values, const TArrayMap<String, CFileDataConvert>& descriptors);
    void ConvertData(const TMap<String, String>& values, const TArrayMap<String, CFileDataConvert>& descriptors,
                     TMap<String, String>* remaining);
    void RegisterConvertData(CFileDataConvert::EFileDataConvertType type, FileDataConvertFunction function);
    static String txt2xml(String text);
    static String xml2txt(String text);
    // The root of the document, or null when the file is missing or not XML.
    Ptr<CFileDataSimpleXMLNode, PtrGuardianMultiThreadsUnsafe> LoadSimpleXML(String path);

    // --- Paths; these touch no file ---
    // Components start after the last '/', or after the last '\' only when
    // the path has no '/' at all.
    // The last component without its extension (a.tar.gz gives a.tar).
    static String FileName(String path);
    // Everything after the last '.' of the whole path; empty without one.
    static String FileExtension(String path);
    // The text before the last separator (with it when withSeparator); empty
    // without one.
    static String GetPathDirectory(String path, bool withSeparator);
    // The last component; the whole path without a separator.
    static String GetFullFileName(String path);
    // Not empty and beginning with '/' or '\'.
    static bool IsFullPath(String path);

    // --- Folders and disk files ---
    // Creates the folder and every missing parent.
    bool CreateDirectory(String path);
    // Deletes everything inside the folder, files first, then folders deepest
    // first; the folder itself stays. Stops with false at the first entry that
    // cannot be deleted. Symbolic links are deleted, never followed.
    bool ClearDirectory(String path);
    // ClearDirectory, then the folder itself.
    bool RemoveDirectory(String path);
    bool RemoveFile(String path);
    bool CopyFile(String source, String target, bool overwrite);
    bool MoveFile(String source, String target);
    // Moves source over an existing target in one step and syncs the folder
    // (QZSys::ReplaceFile); the source should be on the disk already.
    bool ReplaceFile(String source, String target);
    bool IsFileReadonly(String path);
    bool SetFileReadonly(String path, bool readonly);
    // chdir to the path's text, unconverted.
    static bool SetCurrentDirectory(String path);
    // The process's current folder with '\' separators; empty when unreadable.
    static String GetCurrentDirectory();
    // The operating system's text for the last error.
    static String GetLastError();

    // --- Search (FileSearch.cpp); results are appended, never sorted ---
    // A pattern list holds patterns separated by ';' (empty items ignored).
    // Each pattern is searched in the cache, then in the packed files, then,
    // when the packages added nothing, on disk. Entry forms by source:
    // cache: "data\..." relative paths; packages: current folder + "\" + the
    // packed path (folders without a trailing separator); disk: normalised
    // folder + subfolders + name (folders followed by "/").
    // Each returns the number of entries in files afterwards.
    uint32_t FindFiles(String folder, String patternList, CFileList& files, bool recursive);
    uint32_t FindFiles(String folder, String patternList, CFileList& files, CFileList& folders, bool recursive);
    // folders may be null. The patterns run in the order of a TSet of String
    // (the interned order, not alphabetical).
    uint32_t FindFilesA(String folder, String patternList, CFileList& files, CFileList* folders, bool recursive);
    // The search for one pattern (no ';' splitting); folders may be null.
    void FindFiles(String folder, String pattern, CFileList& files, CFileList* folders, bool recursive);
    // The subfolders on disk only (FindDirectoriesSys).
    uint32_t FindDirectories(String folder, CFileList& folders, bool recursive);
    // The path with a trailing separator: '/' when it holds a '/', else '\';
    // the empty path becomes "\".
    static String CheckDirectoryPath(String path);
    // The file-list cache that every search asks first (LoadCache at start-up).
    CFileListCache& GetFileListCache() { return m_fileListCache; }

    // --- Global repositories (GlobalRepo.cpp) ---
    // Searches root recursively for the extensions (a null-ended list such as
    // ".dds") and maps each found file's lower-case short name to its path;
    // paths holding "fonts\" are skipped, and of two files with one short name
    // the later one wins (the conflict is logged). Starts from an empty map.
    void RegisterGlobalRepo(EGlobalRepo repository, const char* const* extensions, String root);
    // The path registered for the lower-cased name; empty when there is none.
    String GetRepoPath(EGlobalRepo repository, String name);
    // The map itself, for the parts that add, remove and walk entries.
    CRepository& GetRepo(EGlobalRepo repository) { return m_repositories[repository]; }

    // --- Packed files ---
    // Mounts the data folder's packages ("data*.bin", letter case ignored) in
    // the order of their lower-cased names, so that of two packages holding a
    // path the one whose name sorts highest wins. Always true.
    bool InitializePacksSystem();
    // Mounts one package file through the package layer.
    void MountPackage(const String& path);
    // Empties the packed-file index. Logs.
    void ClosePacksSystem();
    // Enters one mounted entry: a new path is added to both indexes; a known
    // one is pointed at this package and size (the later mount wins).
    void IndexPackedFile(const CPath& path, Packages::Package* package, uint32_t size);
    const CPackedFileIndex& GetPackedFileIndex() const { return m_packedFileIndex; }
    const CPackedFolderIndex& GetPackedFolderIndex() const { return m_packedFolderIndex; }
    // The key text of the packed-file index for a path: a full path loses
    // every occurrence of the current folder followed by '\', then of the
    // current folder; the result is lower-cased.
    String ConvertPackedPath(String path) const;

private:
    // The package step of the one-pattern search (FileSearch.cpp): packed
    // files of the folder (and, recursive, of every packed folder below it)
    // whose extension is the pattern's, each appended once.
    void FindPackedFiles(const String& folder, const String& pattern, CFileList& files, CFileList* folders,
                         bool recursive);
    void AddPackedMatches(const TDynArray<CPath>& packed, const String& extension, const String& prefix,
                          CFileList& files) const;

    Ptr<CVirtualFileBytes>* FindVirtualFile(const String& path);

    CPackedFileIndex m_packedFileIndex;
    CPackedFolderIndex m_packedFolderIndex;
    CRepository m_repositories[GLOBAL_REPO_COUNT];
    // In-memory files by the interned path; guarded by m_lock.
    TMap<String, Ptr<CVirtualFileBytes>> m_virtualFiles;
    mutable CMutex m_lock; // the file-system lock (recursive)
    String m_currentFolder;
    String m_dataFolder;
    CFileListCache m_fileListCache;
    IPackedFiles* m_packedFiles;
};

// Makes the program's folder the process's current folder when it is built.
// Its one instance, __GSetDirectory, is built immediately before GFileSystem.
class CSetDirectory
{
public:
    CSetDirectory();
};

extern CSetDirectory __GSetDirectory;
extern CFileSystem GFileSystem;

// The suffix is not longer than the text and the text ends with it, byte for
// byte.
bool StringEndsWith(const String& text, const String& suffix);
