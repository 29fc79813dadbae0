// The gameplay recorder. File layout: a header of the date-and-time text and
// the level name, then lines "t=<time>;<data>" and, for map-state changes,
// "t=<time>;<data>;map_state=<state>", each ended by a line feed.
#include "engine/shell/Recorder.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "core/system/SystemPaths.h"
#include "engine/console/CVar.h"
#include "engine/shell/ScriptCalls.h"
#include "engine/shell/ShellGlobals.h"
#include "engine/shell/System.h"
#include "engine/world/World.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"

#include <ctime>
#include <string>

namespace
{
constexpr int DateTimeSize = 256;
constexpr int FolderSize = 1024;

// The result of a method without arguments of a root-table member; null when
// the member is missing.
CScriptObject CallRootMember(const char* member, const char* method)
{
    const CScriptObject object = GSquirrel.m_rootTable.GetSubElement(member);
    if (object.IsNull())
        return CScriptObject();
    return CScriptCallObject(object).CallMethod(method).ReturnValue();
}

String LocalDateTime()
{
    char text[DateTimeSize] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // No colons or slashes, because this text also becomes part of the recording's file name.
    std::strftime(text, sizeof(text), "%Y-%m-%d_%H-%M-%S", &local);
    return String(text);
}
} // namespace

String CRecorder::GetUserFolder()
{
    char folder[FolderSize];
    QZSys::GetPrefPath(folder, sizeof(folder));
    return String(folder);
}

// Turns slashes, backslashes and control characters into underscores, so a level name cannot add
// folders to the path: "a/b" becomes "a_b". Only the file name uses this form; the header line
// keeps the name as it is.
String CRecorder::SafeFileNamePart(const String& text)
{
    std::string safe = text.c_str();
    for (char& c : safe)
    {
        // Without the unsigned cast, bytes above 127 would be negative where char is signed, and
        // every non-ASCII letter would be replaced.
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32)
            c = '_';
    }
    return String(safe.c_str());
}

// Asks the script user object for the frame's text. False leaves data untouched and means there is
// no user or no result; a result with a null text still counts as true, with empty data.
bool CRecorder::GetRecordingData(String& data)
{
    const CScriptObject user = ShellScripts::GetUser();
    if (user.IsNull())
        return false;
    const CScriptObject result = CScriptCallObject(user).CallMethod("GetRecordingData").ReturnValue();
    if (result.IsNull())
        return false;
    const char* text = result.GetString();
    data = String(text ? text : "");
    return true;
}

void CRecorder::Update()
{
    if (m_mode != eModeRecording)
        return;
    const float now = GSystem.GetGameTime();
    // With an interval of 0.5 and a save at 10.0, calls before 10.5 return here.
    if (now - m_lastSaveTime < VRecorderFreq.GetFloat())
        return;
    // Set before SaveFrame, which writes this value as the line's time, as does OpenFile.
    m_lastSaveTime = now;
    if (!CallRootMember("q_World", "GetArea").IsNull())
    {
        SaveFrame();
        return;
    }
    // No area: the next save in one opens a new file; recording stays on.
    m_levelName = String();
    CloseFile();
}

void CRecorder::CloseFile()
{
    if (m_writer)
    {
        m_writer->GetFile()->Close();
        m_writer = nullptr;
        m_filePath = String();
    }
}

void CRecorder::OpenFile()
{
    const String dateTime = LocalDateTime();
    const String folder = GetUserFolder();
    GFileSystem.CreateDirectory(folder + "recordings");
    m_filePath = folder + String::PrintfToString("recordings/r_%s_%s.rec", SafeFileNamePart(m_levelName).c_str(),
                                                 dateTime.c_str());
    m_writer = GFileSystem.OpenFileForWrite(m_filePath);
    // SaveFrame has already stored the level name, so a failed open is not tried again on each
    // save, only once the level name differs from the stored one.
    if (!IsFileOpen())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot create recording: %s\n", m_filePath.c_str());
        return;
    }
    m_writer->Printf("%s\n%s\n", dateTime.c_str(), m_levelName.c_str());
    // The first line carries the map state because later lines name it only when it changes; a
    // reader thus knows the state from the start.
    String data;
    if (GetRecordingData(data))
        m_writer->Printf("t=%.3f;%s;map_state=%s\n", static_cast<double>(m_lastSaveTime), data.c_str(),
                         GWorld->m_currentMapState.c_str());
}

void CRecorder::SaveFrame()
{
    const CScriptObject level = CallRootMember("q_Templates", "GetCurrentLevelName");
    const char* levelText = level.IsNull() ? nullptr : level.GetString();
    const String levelName(levelText ? levelText : "");
    // After a reset m_levelName is empty, so a missing level name matches it and no file is
    // opened.
    if (levelName != m_levelName)
    {
        // The order matters: OpenFile builds the path and header from m_levelName, and it replaces
        // m_writer, so the old file must be closed first. A new file then gets two lines with the
        // same time, the one from OpenFile with the map state and the plain one below.
        m_levelName = levelName;
        CloseFile();
        OpenFile();
    }
    String data;
    if (IsFileOpen() && GetRecordingData(data))
        m_writer->Printf("t=%.3f;%s\n", static_cast<double>(m_lastSaveTime), data.c_str());
}

// Uses the current game time rather than m_lastSaveTime, since a change can fall between two
// regular saves. The state comes from the argument, not from GWorld. Without an open file the
// change is dropped.
void CRecorder::OnChangeMapState(String state)
{
    String data;
    if (IsFileOpen() && GetRecordingData(data))
        m_writer->Printf("t=%.3f;%s;map_state=%s\n", static_cast<double>(GSystem.GetGameTime()), data.c_str(),
                         state.c_str());
}

void CRecorder::SetEnabled(bool on)
{
    // Compares the flag with the mode directly, which holds only while eModeOff is 0 and
    // eModeRecording is 1.
    if (static_cast<int32_t>(on) == m_mode)
        return;
    // Play mode is left properly, so the parked camera goes back.
    if (m_mode == eModePlaying)
        SetPlaying(false);
    // Must run before m_mode changes, because Close acts only in recording mode.
    if (!on)
        Close();
    m_mode = on ? eModeRecording : eModeOff;
}

void CRecorder::Close()
{
    if (m_mode != eModeRecording)
        return;
    m_lastSaveTime = -1.0f;
    // Clearing the name makes the next recording open a new file even in the same level.
    m_levelName = String();
    CloseFile();
}

void CRecorder::SetPlaying(bool on)
{
    // Runs before the mode test, so SetPlaying(false) during a recording closes its file and then
    // falls through to eModeOff.
    Close();
    const EMode wanted = on ? eModePlaying : eModeOff;
    if (m_mode == wanted)
        return;
    CEntityCamera* camera = GWorld->GetCamera();
    if (on)
    {
        if (camera && camera->m_transformId != CTransformManager::InvalidId)
        {
            // Parent and local pose are read before the camera is detached, as the calls below
            // overwrite them. The camera then sits unparented at the origin for playback.
            m_savedCameraParent = GTransformManager->GetParent(camera->m_transformId);
            m_savedCameraPosition = camera->GetLocalPosition();
            m_savedCameraRotation = camera->GetLocalRotation();
            camera->SetParent(nullptr);
            camera->SetLocalTransform(Vec3(0.0f, 0.0f, 0.0f), Quaternion::Identity());
        }
        m_playbackFrame = 0;
        m_playbackStartTime = GSystem.GetGameTime();
        m_mode = eModePlaying;
        return;
    }
    if (m_mode == eModePlaying && camera && camera->m_transformId != CTransformManager::InvalidId)
    {
        // The parent goes back first, because the saved position and rotation are relative to it.
        GTransformManager->SetParent(camera->m_transformId, m_savedCameraParent);
        camera->SetLocalTransform(m_savedCameraPosition, m_savedCameraRotation);
    }
    m_savedCameraParent = CTransformManager::InvalidId;
    // Playback starts at frame 0, so -1 stands for no playback.
    m_playbackFrame = -1;
    m_mode = eModeOff;
}

void CSystem::DoRecordingSave()
{
    // Writes a frame at once, without the interval and area checks of Update.
    if (m_recorder.GetMode() == CRecorder::eModeRecording)
        m_recorder.SaveFrame();
}

void CSystem::Recorder_OnChangeMapState(String state)
{
    // Changes outside recording mode are ignored here; the recorder itself tests for an open file.
    if (m_recorder.GetMode() == CRecorder::eModeRecording)
        m_recorder.OnChangeMapState(state);
}
