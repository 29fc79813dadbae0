#include "engine/video/VideoPlayerInstance.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/video/VideoDecoding.h"
#include "engine/video/VideoEngineFiles.h"
#include "engine/video/VideoVars.h"

#include <cstdlib>

CVideoPlayerInstance::~CVideoPlayerInstance() { VideoClose(m_video); }

String CVideoPlayerInstance::InfoPath(const String& file)
{
    const String folder = file.GetDirectoryFromPath().ReplaceF(StringSlash, StringBackSlash, 0);
    return folder + StringBackSlash + file.GetFilenameNoExtFromPath() + ".info";
}

float CVideoPlayerInstance::ReadInfoVolume(const String& file)
{
    const String path = InfoPath(file);
    float volume = 1.0f;
    CKeyValueSections sections;
    if (!GFileSystem.IsFileExisting(path) || !GFileSystem.LoadData(path, sections))
        return volume;
    const String main("Main");
    const String key("Volume");
    for (const auto& section : sections)
        if (section.first == main)
            if (const auto* entry = section.second.Find(key))
                volume = static_cast<float>(std::strtod(entry->second.c_str(), nullptr));
    return volume;
}

bool CVideoPlayerInstance::BOpenNext()
{
    m_gotoFrame = -1;
    m_isLastFrame = 0;
    m_wasLastFrame = false;
    if (m_files.Empty())
    {
        m_stopped = true;
        return false;
    }
    const String file = m_files[0];
    const float infoVolume = ReadInfoVolume(file);
    VideoSetIO(VideoOpen, VideoRead, VideoClose);
    VideoClose(m_video);
    m_video = VideoOpen(file.c_str(), m_loopVideo && m_files.Count() == 1);
    m_files.RemoveAt(0);
    if (!m_video)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Can't opening video file %s\n", file.c_str());
        m_stopped = true;
        m_currentFile = StringEmpty;
        return false;
    }
    m_appliedVolume = VSoundVolume.GetFloat() * VCutsceneSoundVolume.GetFloat() * infoVolume;
    VideoSetVolume(m_appliedVolume);
    m_stopped = false;
    m_currentFile = file;
    CreateTextures();
    return true;
}
