/*
 * Moves bytes between the kit's stream interface and the engine's files and log, keeping a running
 * position beside the file's own. The reader chooses its source on each position call: the
 * container's cursor for a preloaded block, the open file otherwise. Marks and peeks hold
 * positions of that source, so they must be restored through the same one. The writer moves
 * m_position along with the file in write and seek, so tell need not ask the file.
 */
#include "engine/physics/PhysicsStreams.h"

#include "core/log/Log.h"

// --- Reader ---

CPhysicsStreamReader::CPhysicsStreamReader(Ptr<CFileReaderContainer>& file)
    : m_file(&file)
    , m_position(GetPosition())
{
}

int32_t CPhysicsStreamReader::GetPosition() const
{
    return IsPreloaded() ? (*m_file)->Tell() : (*m_file)->GetFile()->GetPosition();
}

hkBool CPhysicsStreamReader::isOk() const { return (*m_file)->GetFile()->IsValid(); }

int CPhysicsStreamReader::read(void* buffer, int numBytes)
{
    if (numBytes <= 0)
        return 0;
    // The container copies from its block, or reads its file, and answers the
    // bytes it got.
    const int copied = static_cast<int>((*m_file)->Read(buffer, static_cast<uint32_t>(numBytes)));
    m_position += copied;
    return copied;
}

// Notes the start before reading, then seeks back and undoes what read added to m_position. With 3
// bytes left, a peek of 8 adds 3, takes 3 off again and answers 3.
int CPhysicsStreamReader::peek(void* buffer, int numBytes)
{
    const int32_t start = GetPosition();
    const int copied = read(buffer, numBytes);
    // Seeking from the start clamps to a preloaded block's end.
    if (IsPreloaded())
        (*m_file)->Seek(start, 0);
    else
        (*m_file)->GetFile()->SetPositionToBegin(start);
    m_position -= copied;
    return copied;
}

int CPhysicsStreamReader::skip(int numBytes)
{
    if (IsPreloaded())
        (*m_file)->Seek(numBytes, 1);
    else
        (*m_file)->GetFile()->SetPosition(numBytes);
    m_position += numBytes;
    return numBytes;
}

hkResult CPhysicsStreamReader::setMark(int)
{
    m_mark = GetPosition();
    return HK_SUCCESS;
}

hkResult CPhysicsStreamReader::rewindToMark()
{
    // No mark is -1 because 0 is a valid position; the call then succeeds without moving. A mark
    // stays set after a rewind and can be used again.
    if (m_mark == -1)
        return HK_SUCCESS;
    if (IsPreloaded())
        (*m_file)->Seek(m_mark, 0);
    else
        (*m_file)->GetFile()->SetPositionToBegin(m_mark);
    return HK_SUCCESS;
}

// --- Writer ---

CPhysicsStreamWriter::CPhysicsStreamWriter(Ptr<CFileWriterContainer>& file)
    : m_file(&file)
    , m_position(file->GetFile()->GetPosition())
{
}

int CPhysicsStreamWriter::write(const void* buffer, int numBytes)
{
    if (numBytes <= 0)
        return 0;
    const int written = static_cast<int>((*m_file)->Write(buffer, static_cast<uint32_t>(numBytes)));
    m_position += written;
    return written;
}

hkResult CPhysicsStreamWriter::seek(int offset, SeekWhence whence)
{
    IFile* file = (*m_file)->GetFile();
    switch (whence)
    {
        case STREAM_CUR:
            file->SetPosition(offset);
            m_position += offset;
            return HK_SUCCESS;
        case STREAM_SET:
            file->SetPositionToBegin(offset);
            m_position = offset;
            return HK_SUCCESS;
        default: return HK_FAILURE;
    }
}

// --- Log writer ---

int CPhysicsStreamWriterToLog::write(const void* buffer, int numBytes)
{
    if (numBytes <= 0)
        return 0;
    // The precision bounds the text, so the buffer needs no terminating zero.
    GLogSystem.PrintF(nullptr, LOG_INFO, "%.*s", numBytes, static_cast<const char*>(buffer));
    return numBytes;
}
