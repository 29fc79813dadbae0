/*
 * Maps the file operations onto one disk stream handle of the system layer, which is null exactly
 * while no file is open. Both create calls close an open file first and go through Open, which
 * sets the handle and the name together; the other operations test the handle before they use it.
 */
#include "core/files/FileStd.h"

#include "core/files/ParentDirectories.h"
#include "core/log/Log.h"

bool CFileStd::Open(const String& path, QZSys::EFileMode mode, bool& notRegular)
{
    m_handle = QZSys::OpenFile(path.c_str(), mode, &notRegular);
    if (notRegular)
        GLogSystem.PrintF(nullptr, LOG_WARNING, "CFileStd: '%s' is not a regular file; it is not opened\n",
                          path.c_str());
    m_name = m_handle ? path : String();
    return IsValid();
}

bool CFileStd::CreateReader(String path)
{
    if (IsValid())
        Close();
    bool notRegular = false;
    return Open(path, QZSys::EFileMode::Read, notRegular);
}

bool CFileStd::CreateWriter(String path, bool append)
{
    if (IsValid())
        Close();
    const QZSys::EFileMode mode = append ? QZSys::EFileMode::Append : QZSys::EFileMode::Write;
    bool notRegular = false;
    if (Open(path, mode, notRegular))
        return true;
    // A path that names something other than a regular file would fail again, so only other
    // failures earn the second try.
    if (notRegular || !CreateParentDirectories(path.c_str()))
        return false;
    return Open(path, mode, notRegular);
}

bool CFileStd::Close()
{
    if (!IsValid())
        return false;
    const bool closed = QZSys::CloseFile(m_handle);
    // Dropped even when the close failed, so the same handle is not closed twice.
    m_handle = nullptr;
    m_name = String();
    return closed;
}

uint32_t CFileStd::Read(void* buffer, uint32_t count)
{
    return IsValid() ? QZSys::ReadFile(m_handle, buffer, count) : 0;
}

uint32_t CFileStd::Write(const void* data, uint32_t count)
{
    return IsValid() ? QZSys::WriteFile(m_handle, data, count) : 0;
}

bool CFileStd::FlushBuffers() const { return IsValid() && QZSys::FlushFile(m_handle); }

bool CFileStd::Sync() const { return IsValid() && QZSys::SyncFile(m_handle); }

int32_t CFileStd::GetSize() const { return IsValid() ? QZSys::GetFileSize(m_handle) : -1; }

uint64_t CFileStd::GetCreationTime() const { return IsValid() ? QZSys::GetFileCreationTime(m_handle) : 0; }

uint64_t CFileStd::GetLastAccessTime() const { return IsValid() ? QZSys::GetFileLastAccessTime(m_handle) : 0; }

uint64_t CFileStd::GetLastWriteTime() const { return IsValid() ? QZSys::GetFileLastWriteTime(m_handle) : 0; }

bool CFileStd::Seek(int64_t offset, QZSys::EFileSeekMethod method)
{
    return IsValid() && QZSys::SeekFile(m_handle, offset, method) >= 0;
}

bool CFileStd::SetPositionToEnd() { return Seek(0, QZSys::EFileSeekMethod::End); }

bool CFileStd::SetPositionToBegin(int32_t offset) { return Seek(offset, QZSys::EFileSeekMethod::Begin); }

// Relative to the current position: at 20, an offset of 10 leads to 30.
bool CFileStd::SetPosition(int32_t offset) { return Seek(offset, QZSys::EFileSeekMethod::Current); }

int32_t CFileStd::GetPosition() const
{
    if (!IsValid())
        return -1;
    // A move by 0 only reports the position.
    return static_cast<int32_t>(QZSys::SeekFile(m_handle, 0, QZSys::EFileSeekMethod::Current));
}

bool CFileStd::Eof() const
{
    const int32_t position = GetPosition();
    // Without the first test a closed file would count as at its end, as position and size are
    // both -1.
    return position >= 0 && position == GetSize();
}
