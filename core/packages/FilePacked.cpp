/*
 * Turns a path into an entry index of a mounted package and serves sequential reads from it.
 * CreateReader records the package, the index and, for a compressed entry, a read slot; from then
 * on a slot of 0 or more sends reads and the close to the asynchronous reader, and -1 sends them
 * to the package's own functions. An entry index of -1 means closed.
 */
#include "core/packages/FilePacked.h"

#include "core/files/FileSystem.h"
#include "core/packages/AsyncReader.h"

CFilePacked::CFilePacked(CFileSystem* fileSystem)
    : m_fileSystem(fileSystem ? fileSystem : &GFileSystem)
{
}

CFilePacked::~CFilePacked() { Close(); }

String CFilePacked::ConvertPath(String path) { return GFileSystem.ConvertPackedPath(path); }

bool CFilePacked::CreateReader(String path)
{
    // The previous file is released first, so a failed open leaves this object closed rather than
    // on its old entry.
    Close();
    CPath key;
    key.Set(m_fileSystem->ConvertPackedPath(path));
    const auto* element = m_fileSystem->GetPackedFileIndex().Find(key);
    if (!element || !element->second->package)
        return false;
    Packages::Package* package = element->second->package;
    const uint32_t index = Packages::OpenFile(*package, key);
    if (index == Packages::InvalidEntry)
        return false;
    if (package->entries[index].IsCompressed())
    {
        const int slot = Packages::Async::OpenFile(*package, index);
        if (slot < 0)
            return false;
        // Members are set only once nothing can fail any more; the early returns above therefore
        // leave nothing for Close to undo.
        m_readSlot = slot;
    }
    m_package = package;
    m_entryIndex = static_cast<int32_t>(index);
    m_position = 0;
    return true;
}

bool CFilePacked::Close()
{
    // Closing twice is harmless, which lets CreateReader and the destructor call this
    // unconditionally.
    if (m_entryIndex == -1)
        return true;
    const uint32_t index = static_cast<uint32_t>(m_entryIndex);
    if (m_readSlot >= 0)
        Packages::Async::CloseFile(m_readSlot, *m_package, index);
    Packages::CloseFile(*m_package, index);
    m_readSlot = -1;
    m_entryIndex = -1;
    m_package = nullptr;
    return true;
}

uint32_t CFilePacked::Read(void* buffer, uint32_t count)
{
    if (m_entryIndex == -1)
        return 0;
    const uint32_t index = static_cast<uint32_t>(m_entryIndex);
    unsigned char* target = static_cast<unsigned char*>(buffer);
    const uint32_t read = m_readSlot >= 0
                              ? Packages::Async::ReadFile(m_readSlot, *m_package, index, target, count, m_position)
                              : Packages::ReadFile(*m_package, index, target, count, m_position);
    // Advances by the bytes delivered, not by those requested, so a read that returns 0 leaves the
    // position where it was.
    m_position += read;
    return read;
}

int32_t CFilePacked::GetSize() const
{
    if (m_entryIndex == -1)
        return -1;
    return static_cast<int32_t>(Packages::GetFileSize(*m_package, static_cast<uint32_t>(m_entryIndex)));
}

uint64_t CFilePacked::GetLastWriteTime() const
{
    if (m_entryIndex == -1)
        return 0;
    return Packages::GetFileLastWriteTime(*m_package, static_cast<uint32_t>(m_entryIndex));
}

bool CFilePacked::SetPositionToEnd()
{
    m_position = static_cast<uint32_t>(GetSize());
    return true;
}

bool CFilePacked::SetPositionToBegin(int32_t offset)
{
    m_position = static_cast<uint32_t>(offset);
    return true;
}

bool CFilePacked::SetPosition(int32_t offset)
{
    // Negative offsets work through unsigned wraparound: from position 10, an offset of -4 adds
    // 4294967292 and gives 6.
    m_position += static_cast<uint32_t>(offset);
    return true;
}

bool CFilePacked::Eof() const
{
    // A damaged entry never reaches a normal end: its reads fail instead.
    if (m_readSlot >= 0 && Packages::Async::IsFailed(m_readSlot))
        return false;
    return m_position == static_cast<uint32_t>(GetSize());
}
