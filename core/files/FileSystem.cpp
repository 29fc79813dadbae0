/*
 * Opens, reads, writes and manages files by path. Opening for reading tries files held in memory,
 * then the disk, then the package layer. The constructor fixes the folder paths and mounts the
 * packages found in the data folder; IndexPackedFile fills two indexes, by file and by folder,
 * which answer questions about existence, size and search without opening a package. Whole-file
 * helpers are built on the open calls. Methods that hold m_lock call others that take it again, so
 * one thread must be able to lock it more than once.
 */
#include "core/files/FileSystem.h"

#include "core/base/Sort.h"
#include "core/files/FileSearch.h"
#include "core/files/FileStd.h"
#include "core/files/MD5.h"
#include "core/files/PackedFiles.h"
#include "core/files/ParentDirectories.h"
#include "core/log/Log.h"
#include "core/memory/Memory.h"
#include "core/system/DiskFile.h"
#include "core/system/SystemPaths.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace
{
// The text of bytes up to the first zero byte.
String TextOf(const char* bytes, uint32_t count)
{
    // The search is bounded by count, so the bytes need no terminator: 'a', 'b', 0, 'c' with a
    // count of 4 gives "ab". With a count of 0 the pointer is not touched.
    const void* zero = count ? std::memchr(bytes, 0, count) : nullptr;
    const uint32_t length = zero ? static_cast<uint32_t>(static_cast<const char*>(zero) - bytes) : count;
    return String(CStringBuffer(bytes, static_cast<int>(length)));
}

// A packed entry is checked as a whole only when its end is read (a
// compressed one's checksum closes its stream): a read of its front
// reads the last byte as well. A short read of a packed entry means
// damage, never a normal end.
bool IsPackedReadSound(CFileReaderContainer& reader, uint32_t read, uint32_t wanted, uint32_t size)
{
    if (read != wanted)
        return false;
    // A read of the whole entry has already passed its end, so there is nothing further to check.
    if (wanted == size)
        return true;
    char last;
    // For an entry of 100 bytes read up to 10, this seeks to 99 and reads one byte. It needs a
    // size above 0, which ReadFileToBuffer ensures, and it moves the reader's position.
    return reader.Seek(static_cast<int32_t>(size - 1), 0) && reader.Read(&last, 1) == 1;
}

// Index of the separator that starts a path's last component: the last '/',
// or the last '\' when the path has no '/'; -1 without either.
int LastSeparator(const String& path)
{
    if (path.IsEmpty())
        return -1;
    // One '/' anywhere decides the style: in "a/b\c" the last component is "b\c".
    const int slash = path.GetBuffer().ReverseFind('/', -1);
    return slash >= 0 ? slash : path.GetBuffer().ReverseFind('\\', -1);
}
} // namespace

// --- Construction ---

CFileSystem::CFileSystem()
    : CFileSystem(GetCurrentDirectory(), GPackedFiles.IsInstalled() ? &GPackedFiles.Get() : nullptr)
{
}

// The data folder is built from m_currentFolder, so that member must be declared, and thereby
// initialised, first.
CFileSystem::CFileSystem(const String& currentFolder, IPackedFiles* packedFiles)
    : m_currentFolder(currentFolder.ReplaceF(StringSlash, StringBackSlash, 0))
    , m_dataFolder(m_currentFolder + "\\data")
    , m_packedFiles(packedFiles)
{
    // Comes last because mounting searches m_dataFolder and uses m_packedFiles.
    InitializePacksSystem();
}

CFileSystem::~CFileSystem() { ClosePacksSystem(); }

// --- Opening ---

Ptr<CFileReaderContainer, PtrGuardianMultiThreadsSafe> CFileSystem::OpenFileForRead(String path, bool preload)
{
    return Ptr<CFileReaderContainer, PtrGuardianMultiThreadsSafe>(OpenFileForReadRaw(path, preload));
}

// The result is a new container that the caller owns; OpenFileForRead hands it to a Ptr. It is not
// null even when the path is found nowhere, so callers ask GetFile()->IsValid() to learn whether
// the open succeeded.
CFileReaderContainer* CFileSystem::OpenFileForReadRaw(String path, bool preload)
{
    CMutex::CScopedLock lock(&m_lock);
    // Memory comes first, so an in-memory file hides a disk or packed file of the same path.
    if (Ptr<CVirtualFileBytes>* bytes = FindVirtualFile(path))
        return new CFileReaderContainer(new CFileVirtual(*bytes));

    // This object exists even when the open failed; until a container takes it over, it must be
    // deleted here.
    CFileStd* disk = OpenDiskFileForRead(path);
    if (disk->IsValid())
    {
        CFileReaderContainer* reader = new CFileReaderContainer(disk);
        // Only a disk file is preloaded; the flag has no effect on in-memory and packed files.
        if (preload)
            reader->Preload();
        return reader;
    }
    delete disk;
    return new CFileReaderContainer(m_packedFiles ? m_packedFiles->OpenFile(path) : new CFileAbsent);
}

CFileStd* CFileSystem::OpenDiskFileForRead(String path)
{
    CFileStd* file = new CFileStd;
    file->CreateReader(path);
    return file;
}

Ptr<CFileWriterContainer, PtrGuardianMultiThreadsSafe> CFileSystem::OpenFileForWrite(String path)
{
    CMutex::CScopedLock lock(&m_lock);
    if (Ptr<CVirtualFileBytes>* bytes = FindVirtualFile(path))
        return Ptr<CFileWriterContainer, PtrGuardianMultiThreadsSafe>(
            new CFileWriterContainer(new CFileVirtual(*bytes)));
    return Ptr<CFileWriterContainer, PtrGuardianMultiThreadsSafe>(new CFileWriterContainer(OpenDiskFileForWrite(path)));
}

CFileStd* CFileSystem::OpenDiskFileForWrite(String path)
{
    CFileStd* file = new CFileStd;
    // Opening truncates: an existing file loses its contents before the first write.
    // ReplaceFileWith avoids that by writing elsewhere first.
    file->CreateWriter(path, false);
    return file;
}

// --- In-memory files ---

Ptr<CVirtualFileBytes>* CFileSystem::FindVirtualFile(const String& path)
{
    // The pointer leads into the table, so callers hold m_lock for as long as they use it.
    auto* element = m_virtualFiles.Find(path);
    return element ? &element->second : nullptr;
}

bool CFileSystem::SetVirtualFile(String path, const char* data, uint32_t size)
{
    CMutex::CScopedLock lock(&m_lock);
    // The index operator adds an empty entry for a new path, which the test below then fills.
    Ptr<CVirtualFileBytes>& bytes = m_virtualFiles[path];
    // New contents go into new bytes: a file still open over the old ones
    // reads on what it opened.
    if (!bytes || data)
        bytes = Ptr<CVirtualFileBytes>(new CVirtualFileBytes);
    CVirtualFileStorage& storage = bytes->m_storage;
    if (data)
    {
        storage.Resize(size);
        if (size)
            std::memcpy(storage.Data(), data, size);
    }
    else
    {
        // Without data, size is only room to grow into: a size of 4096 reserves that much, yet the
        // file's count is 1.
        storage.Reserve(size);
        // A file of count 0 is not valid; one byte (the old first one, or 0)
        // makes it ready to be opened for writing.
        storage.Resize(1);
    }
    return true;
}

bool CFileSystem::RemoveVirtualFile(String path)
{
    CMutex::CScopedLock lock(&m_lock);
    return m_virtualFiles.Erase(path);
}

// --- Questions and whole files ---

bool CFileSystem::IsFileExisting(String path)
{
    CMutex::CScopedLock lock(&m_lock);
    if (FindVirtualFile(path))
        return true;

    // The program folder comes off first: a "data" in its own path is not
    // the data folder.
    const String relative = ConvertPackedPath(path);
    // With the current folder "\home\data\game", the path "\home\data\game\mods\data\a.txt" is
    // first cut to "mods\data\a.txt"; "data" is then found at 5, and "data\a.txt" is looked up.
    const int data = relative.GetBuffer().Find("data", 4, 0);
    const String packedText = data >= 0 ? relative.SubString(data, -1) : relative;
    CPath key;
    key.Set(packedText);
    if (m_packedFileIndex.Find(key))
        return true;

    // The disk is asked last, after the two lookups in memory.
    return QZSys::IsFileExisting(path.c_str());
}

int32_t CFileSystem::GetFileSize(const String& path)
{
    // A negative size means the disk has no answer, and the packed index is asked instead. An
    // empty disk file answers 0 and ends the search here.
    const int32_t size = QZSys::GetFileSize(path.c_str());
    if (size >= 0)
        return size;
    CPath key;
    key.Set(ConvertPackedPath(path));
    const auto* element = m_packedFileIndex.Find(key);
    return element ? static_cast<int32_t>(element->second->size) : -1;
}

// Returns the number of bytes read, at most capacity, or -1 when the file cannot be opened, is
// empty, or is a packed entry that fails its check.
int32_t CFileSystem::ReadFileToBuffer(String path, void* buffer, uint32_t capacity)
{
    CMutex::CScopedLock lock(&m_lock);
    Ptr<CFileReaderContainer, PtrGuardianMultiThreadsSafe> reader = OpenFileForRead(path, false);
    if (!reader->GetFile()->IsValid())
        return -1;
    const int32_t size = reader->GetFile()->GetSize();
    // An empty file gets the same answer as a missing one; callers that must tell them apart ask
    // GetFileSize, as Md5 does.
    if (size <= 0)
        return -1;
    // The smaller of the two: a file of 100 bytes and a capacity of 64 give 64.
    const uint32_t wanted = static_cast<uint32_t>(size) < capacity ? static_cast<uint32_t>(size) : capacity;
    const uint32_t read = reader->Read(buffer, wanted);
    // Only packed entries are held to the full count; a short read from disk or memory is returned
    // as it is.
    if (reader->GetFile()->IsPacked() && !IsPackedReadSound(*reader, read, wanted, static_cast<uint32_t>(size)))
        return -1;
    return static_cast<int32_t>(read);
}

String CFileSystem::ReadFileToString(String path)
{
    CMutex::CScopedLock lock(&m_lock);
    String result;
    if (const Ptr<CVirtualFileBytes>* bytes = FindVirtualFile(path))
        result = TextOf((*bytes)->m_storage.Data(), (*bytes)->m_storage.Count());

    const int32_t size = GetFileSize(path);
    if (size > 0)
    {
        char* block = static_cast<char*>(GMallocTagged(static_cast<size_t>(size) + 1, MEMTAG_FILESYSTEM));
        // A partial read is not turned into text: the result then stays as it was before this
        // block.
        if (ReadFileToBuffer(path, block, static_cast<uint32_t>(size)) == size)
            result = TextOf(block, static_cast<uint32_t>(size));
        GFree(block);
    }
    return result;
}

// Unlike ReadFileToString, this keeps zero bytes within the contents. When the path is not in
// memory and its size is not above 0, the caller's buffer keeps its old contents.
void CFileSystem::ReadFileToStringBuffer(String path, CStringBuffer& buffer)
{
    CMutex::CScopedLock lock(&m_lock);
    if (const Ptr<CVirtualFileBytes>* bytes = FindVirtualFile(path))
        buffer = CStringBuffer((*bytes)->m_storage.Data(), static_cast<int>((*bytes)->m_storage.Count()));

    const int32_t size = GetFileSize(path);
    if (size > 0)
    {
        // Zeroed, so that a short read leaves zeros up to the terminator.
        char* block = static_cast<char*>(GMallocTagged(static_cast<size_t>(size), MEMTAG_FILESYSTEM));
        std::memset(block, 0, static_cast<size_t>(size));
        ReadFileToBuffer(path, block, static_cast<uint32_t>(size));
        buffer = CStringBuffer(block, size);
        GFree(block);
    }
}

bool CFileSystem::WriteBufferToFile(String path, const void* data, uint32_t size)
{
    Ptr<CFileWriterContainer, PtrGuardianMultiThreadsSafe> writer = OpenFileForWrite(path);
    IFile* file = writer->GetFile();
    const bool written = file->IsValid() && file->Write(data, size) == size;
    // Closed whether or not the write succeeded. The result counts as well, because buffered bytes
    // may reach the file only at the close, and a full disk may show up only then.
    const bool closed = file->Close();
    return written && closed;
}

// Writes the new contents to a temporary file beside the target and swaps it in only when every
// step succeeded, so a failed write leaves the old file in place. An in-memory file is written
// directly, without a temporary.
bool CFileSystem::ReplaceFileWith(String path, FileWriteFunction write, const void* context)
{
    {
        // The inner block limits the lock to the in-memory case; for a disk file, write runs
        // without this lock being held.
        CMutex::CScopedLock lock(&m_lock);
        if (FindVirtualFile(path))
        {
            Ptr<CFileWriterContainer, PtrGuardianMultiThreadsSafe> writer = OpenFileForWrite(path);
            return write(*writer, context);
        }
    }
    // A FIFO or a device where the file should be is not replaced by a file
    // (a device such as /dev/null would be gone for the whole system).
    if (QZSys::IsSpecialFile(path.c_str()))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "CFileSystem: '%s' is not a regular file; it is not replaced\n",
                          path.c_str());
        return false;
    }
    const String temporary = path + ".tmp";
    // The writer container below owns this file; the plain pointer is kept to reach Sync, which
    // CFileStd adds.
    CFileStd* file = OpenDiskFileForWrite(temporary);
    Ptr<CFileWriterContainer, PtrGuardianMultiThreadsSafe> writer(new CFileWriterContainer(file));
    if (!file->IsValid())
        return false;
    // The bytes are forced to the disk before the swap. Otherwise a power loss could leave the new
    // name on a file whose contents had not arrived.
    bool replaced = write(*writer, context) && file->Sync();
    // Close stands first so that it runs even after a failed write: the stream must be shut before
    // the temporary is moved or deleted.
    replaced = file->Close() && replaced;
    replaced = replaced && QZSys::ReplaceFile(temporary.c_str(), path.c_str());
    if (!replaced)
        QZSys::DeleteFile(temporary.c_str());
    return replaced;
}

bool CFileSystem::ReplaceFileWithBuffer(String path, const void* data, uint32_t size)
{
    // The callback captures nothing so that it can convert to a plain function pointer; pointer
    // and size travel through context instead. The struct lives on this stack frame, which
    // outlasts the call.
    struct SBuffer
    {
        const void* data;
        uint32_t size;
    } buffer{data, size};
    return ReplaceFileWith(
        path,
        [](CFileWriterContainer& writer, const void* context)
        {
            const SBuffer& bytes = *static_cast<const SBuffer*>(context);
            return writer.Write(bytes.data, bytes.size) == bytes.size;
        },
        &buffer);
}

bool CFileSystem::WriteStringToFile(String path, String text)
{
    // Writes the characters only, without a terminating zero.
    return WriteBufferToFile(path, text.c_str(), static_cast<uint32_t>(text.Length()));
}

String CFileSystem::Md5(String path)
{
    const int32_t size = GetFileSize(path);
    if (size < 0)
        return String();
    // The extra byte keeps the request above zero for an empty file.
    char* block = static_cast<char*>(GMalloc(static_cast<size_t>(size) + 1));
    const int32_t read = ReadFileToBuffer(path, block, static_cast<uint32_t>(size));
    // For an empty file the read answers -1 too, but that is no failure: the digest is then taken
    // over 0 bytes.
    if (read < 0 && size > 0)
    {
        GFree(block);
        return String(); // unreadable or damaged: no digest of bytes it does not hold
    }
    const uint32_t digested = read < 0 ? 0 : static_cast<uint32_t>(read < size ? read : size);
    // An MD5 digest is 16 bytes, so 32 hexadecimal digits and the terminator.
    char hex[33];
    GCalculateMd5(block, digested, hex);
    GFree(block);
    return String(hex);
}

// --- Paths ---

String CFileSystem::FileName(String path)
{
    // Without a separator the index is -1, and -1 + 1 = 0 takes the whole path.
    const String component = path.SubString(LastSeparator(path) + 1, -1);
    if (component.IsEmpty())
        return component;
    // Only the last dot counts: "a\b.tar.gz" gives "b.tar".
    const int dot = component.GetBuffer().ReverseFind('.', -1);
    return dot >= 0 ? component.SubString(0, dot) : component;
}

String CFileSystem::FileExtension(String path)
{
    if (path.IsEmpty())
        return path;
    const int dot = path.GetBuffer().ReverseFind('.', -1);
    // The dot itself is left out: "*.dds" gives "dds", the form AddPackedMatches compares.
    return dot >= 0 ? path.SubString(dot + 1, -1) : String();
}

String CFileSystem::GetPathDirectory(String path, bool withSeparator)
{
    const int separator = LastSeparator(path);
    if (separator < 0)
        return String();
    // For "a\b\c.txt" the separator is at 3: the result is "a\b\" with it and "a\b" without.
    return path.SubString(0, withSeparator ? separator + 1 : separator);
}

String CFileSystem::GetFullFileName(String path)
{
    const int separator = LastSeparator(path);
    return separator < 0 ? path : path.SubString(separator + 1, -1);
}

bool CFileSystem::IsFullPath(String path)
{
    // Only a leading separator makes a path full; a drive letter does not count.
    return !path.IsEmpty() && (path.c_str()[0] == '/' || path.c_str()[0] == '\\');
}

bool StringEndsWith(const String& text, const String& suffix)
{
    const int textLength = text.Length();
    const int suffixLength = suffix.Length();
    // The length test must come first, or the comparison would start before the text. Bytes are
    // compared, so letter case matters, and an empty suffix fits any text.
    return suffixLength <= textLength && std::memcmp(text.c_str() + textLength - suffixLength, suffix.c_str(),
                                                     static_cast<size_t>(suffixLength)) == 0;
}

// --- Folders and disk files ---

bool CFileSystem::CreateDirectory(String path)
{
    return CreateParentDirectories(path.c_str()) && QZSys::CreateDirectory(path.c_str());
}

// Empties the folder but keeps it: files go first, then subfolders, since a folder must be empty
// to be deleted. The first failure ends the work and leaves the rest in place.
bool CFileSystem::ClearDirectory(String path)
{
    CFileList files;
    CFileList folders;
    FindFiles(path, StringStar, files, folders, true);

    for (const String& file : files)
    {
        if (!QZSys::DeleteFile(file.c_str()))
            return false;
    }

    // Deepest first: longer paths first, equal lengths in listing order.
    TDynArray<uint32_t> order;
    // Indices are sorted in place of the texts, so that the listing position is at hand to settle
    // equal lengths; a heap sort does not keep equal elements in order by itself.
    order.Resize(folders.Count());
    for (uint32_t i = 0; i < folders.Count(); ++i)
        order[i] = i;
    HeapSort(order.begin(), order.end(),
             [&folders](uint32_t a, uint32_t b)
             {
                 const int lengthA = folders[a].Length();
                 const int lengthB = folders[b].Length();
                 return lengthA != lengthB ? lengthA > lengthB : a < b;
             });
    for (uint32_t index : order)
    {
        // RemoveDirectory clears the folder again before deleting it, so the two methods call each
        // other. A subfolder's path is longer than its parent's, so it is removed before the
        // parent's turn comes.
        if (!RemoveDirectory(folders[index]))
            return false;
    }
    return true;
}

bool CFileSystem::RemoveDirectory(String path) { return ClearDirectory(path) && QZSys::DeleteDirectory(path.c_str()); }

bool CFileSystem::RemoveFile(String path) { return QZSys::DeleteFile(path.c_str()); }

bool CFileSystem::CopyFile(String source, String target, bool overwrite)
{
    return QZSys::CopyFile(source.c_str(), target.c_str(), overwrite);
}

bool CFileSystem::MoveFile(String source, String target) { return QZSys::MoveFile(source.c_str(), target.c_str()); }

bool CFileSystem::ReplaceFile(String source, String target)
{
    return QZSys::ReplaceFile(source.c_str(), target.c_str());
}

bool CFileSystem::IsFileReadonly(String path)
{
    return QZSys::GetFileAccessRights(path.c_str()) == QZSys::EFileAccessRights::ReadOnly;
}

bool CFileSystem::SetFileReadonly(String path, bool readonly)
{
    return QZSys::SetFileAccessRights(path.c_str(), readonly ? QZSys::EFileAccessRights::ReadOnly
                                                             : QZSys::EFileAccessRights::ReadWrite);
}

// Changes the process's folder only; m_currentFolder keeps the value given at construction.
bool CFileSystem::SetCurrentDirectory(String path) { return chdir(path.c_str()) == 0; }

String CFileSystem::GetCurrentDirectory()
{
    char folder[1024];
    // getcwd fails when the path and its terminator do not fit the array, and the answer is then
    // empty. Code that strips m_currentFolder tests for an empty one first.
    if (!getcwd(folder, sizeof(folder)))
        return String();
    for (char* c = folder; *c; ++c)
        *c = *c == '/' ? '\\' : *c;
    return String(folder);
}

// errno belongs to the calling thread and later calls may overwrite it, so ask directly after the
// failure.
String CFileSystem::GetLastError() { return String(std::strerror(errno)); }

// --- Packed files ---

bool CFileSystem::InitializePacksSystem()
{
    GLogSystem.PrintF(nullptr, LOG_INFO, "Initializing Packs System...\n");
    // A missing layer does not stop the start: the search below still runs, and each package found
    // is logged as not mounted.
    if (!m_packedFiles)
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Packs System: no package layer is installed; no package is mounted\n");

    CFileList found;
    FindFiles(m_dataFolder, String("data") + "*" + ".bin", found, false);

    // Keys: the lower-cased path before its last ".bin", less its first six
    // characters; all paths share the data folder, so this orders by name.
    TDynArray<TPair<String, String>> packages;
    for (const String& path : found)
    {
        const int extension = path.GetBuffer().ReverseFind(".bin", 4, -1);
        const String stem = extension >= 0 ? path.SubString(0, extension) : path;
        // With "\g\data" as the data folder, "\g\data\Data1.bin" gives the key "a\data1". Lower
        // case makes the order independent of how the files are spelled.
        packages.PushBack({String(stem.SubString(6, -1).GetBuffer().ToLower()), path});
    }
    // Sorts in descending order, and the loop below walks backwards: data3, data2, data1 are
    // mounted as data1, data2, data3.
    HeapSort(packages.begin(), packages.end(), GCompareStringPairFirstGreater);

    // Smallest name first, so that the highest-named package is mounted last.
    for (uint32_t i = packages.Count(); i-- > 0;)
        MountPackage(packages[i].second);
    return true;
}

void CFileSystem::MountPackage(const String& path)
{
    if (!m_packedFiles)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Package %s not mounted: no package layer is installed\n", path.c_str());
        return;
    }
    m_packedFiles->MountPackage(*this, path);
}

void CFileSystem::ClosePacksSystem()
{
    GLogSystem.PrintF(nullptr, LOG_INFO, "Closing Packs System...\n");
    // The records were allocated by IndexPackedFile and belong to this index. The packages they
    // point to are not deleted here.
    for (auto& element : m_packedFileIndex)
        delete element.second;
    m_packedFileIndex.Clear();
}

void CFileSystem::IndexPackedFile(const CPath& path, Packages::Package* package, uint32_t size)
{
    // A path that is already indexed is taken over by the package mounted later, so the
    // highest-named package wins. The folder index is left alone, which keeps each path in it
    // once.
    if (auto* element = m_packedFileIndex.Find(path))
    {
        element->second->package = package;
        element->second->size = size;
        return;
    }
    m_packedFileIndex.Insert(path, new CFilePackedInfo{package, size});
    // Filed under its own folder as well, for FindPackedFiles; both indexes must gain a path
    // together.
    m_packedFolderIndex[path.GetDirectory()].PushBack(path);
}

String CFileSystem::ConvertPackedPath(String path) const
{
    if (IsFullPath(path) && !m_currentFolder.IsEmpty())
    {
        // The folder is removed with its separator first: with "\g", the path "\g\data\A.txt" ends
        // as "data\a.txt". Removing "\g" alone first would leave a leading '\'. The second call
        // handles a path that is the folder itself.
        path = path.ReplaceF(m_currentFolder + "\\", StringEmpty, 0);
        path = path.ReplaceF(m_currentFolder, StringEmpty, 0);
    }
    return String(path.GetBuffer().ToLower());
}

// --- The global file system ---

CSetDirectory::CSetDirectory() { QZSys::SetProgramDir(); }
