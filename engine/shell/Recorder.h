#pragma once
// CRecorder: the gameplay recorder, a member of the application object. While
// recording it asks the game scripts for a line of recording data at a fixed
// game-time interval (s_recorder_freq) and appends it, with the game time, to
// a text file per level and start time, "recordings/r_<level>_<date>.rec" in
// the user's preference folder; map-state changes get a line too. Play mode
// only parks the world's camera; nothing reads recordings back.
//
// Failure: a file that cannot be created is logged ("Cannot create
// recording: ...") and nothing is written until a level change opens a valid
// one. A null recording-data answer skips the line silently.
//
// Threads: no locks. The frame loop drives it on the main thread; the script
// requests and the s_recorder_enable observer reach it on the thread that
// runs the scripts.

#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/files/FileWriterContainer.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"

#include <cstdint>

class CRecorder
{
public:
    enum EMode : int32_t
    {
        eModeOff = 0,
        eModeRecording = 1,
        eModePlaying = 2,
    };

    CRecorder() = default;
    CRecorder(const CRecorder&) = delete;
    CRecorder& operator=(const CRecorder&) = delete;

    // Periodic save; called once per frame.
    void Update();
    // One frame line, opening a new file first when the level changed.
    void SaveFrame();
    // A map-state line, when a file is open.
    void OnChangeMapState(String state);
    // Recording on or off; turning off closes the file. Enabling opens
    // nothing: the first save does.
    void SetEnabled(bool on);
    // Play mode on or off: parks the camera at its parent-less origin, and
    // puts it back when play mode ends.
    void SetPlaying(bool on);
    // While recording: closes the file and forgets the level and save time.
    void Close();

    // The user's preference folder, under which "recordings" lies, with a
    // trailing separator.
    static String GetUserFolder();
    // The level name as it may stand in a file name: every path separator and
    // control character becomes '_', so the name cannot leave the folder.
    static String SafeFileNamePart(const String& text);

    EMode GetMode() const { return m_mode; }
    const String& GetFilePath() const { return m_filePath; }
    const String& GetLevelName() const { return m_levelName; }
    float GetLastSaveTime() const { return m_lastSaveTime; }

private:
    using Writer = Ptr<CFileWriterContainer, PtrGuardianMultiThreadsSafe>;

    bool IsFileOpen() const { return m_writer && m_writer->IsValid(); }
    void CloseFile();
    void OpenFile();
    // The scripts' recording data; false when they answer null.
    static bool GetRecordingData(String& data);

    EMode m_mode = eModeOff;
    String m_filePath;
    Writer m_writer;
    String m_levelName;
    float m_lastSaveTime = -1.0f;
    int m_savedCameraParent = -1;
    Vec3 m_savedCameraPosition{0.0f, 0.0f, 0.0f};
    Quaternion m_savedCameraRotation = Quaternion::Identity();
    int32_t m_playbackFrame = -1;
    float m_playbackStartTime = 0.0f;
};
