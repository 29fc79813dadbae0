#pragma once
// The user service layer for one test: it runs over a fresh temporary
// preference folder whose files the test writes: avatar images (8-bit RGBA,
// encoded as PNG), which "<id>.profile" textures and the user service's pixel
// store read as they read a player's, and the statistics, achievement and
// board files. The folder, the environment and the layer are put back when
// the object goes.
// Main thread; the texture loader's threads may read the images meanwhile.

#include "platform/userservice/UserServiceApi.h"
#include "platform/userservice/UserServiceControl.h"

#include <lodepng.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

class CTestUserService
{
public:
    // start: the layer is started here (else the test starts it, as the
    // user service does).
    explicit CTestUserService(bool start = true)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ironvale-avatars-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_folder = pattern;
        if (const char* previous = std::getenv("XDG_DATA_HOME"))
            m_previous = previous;
        setenv("XDG_DATA_HOME", m_folder.c_str(), 1);
        std::filesystem::create_directories(AvatarPath(0).parent_path());
        UserServiceControl::Reset();
        m_started = start && SteamAPI_Init();
    }
    ~CTestUserService()
    {
        UserServiceControl::Reset();
        if (m_previous)
            setenv("XDG_DATA_HOME", m_previous->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    CTestUserService(const CTestUserService&) = delete;
    CTestUserService& operator=(const CTestUserService&) = delete;

    bool IsStarted() const { return m_started; }
    // The image of the handle: width x height x 4 bytes of RGBA.
    bool Add(int id, unsigned width, unsigned height, const std::vector<uint8_t>& pixels) const
    {
        return lodepng::encode(AvatarPath(id).string(), pixels, width, height) == 0;
    }
    void Remove(int id) const
    {
        std::error_code ignored;
        std::filesystem::remove(AvatarPath(id), ignored);
    }
    // A file of the layer's folder ("stats.txt", "board_Total_Score.txt").
    void WriteFile(const std::string& name, const std::string& text) const
    {
        std::ofstream(Folder() / name, std::ios::binary) << text;
    }
    std::string ReadFile(const std::string& name) const
    {
        std::ifstream file(Folder() / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path Folder() const { return std::filesystem::path(m_folder) / "Quillmark/Vexmoor/userservice"; }
    std::filesystem::path AvatarPath(int id) const { return Folder() / "avatars" / (std::to_string(id) + ".png"); }

    std::string m_folder;
    std::optional<std::string> m_previous;
    bool m_started = false;
};
