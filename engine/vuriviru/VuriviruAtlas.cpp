// Reading atlas descriptions. Each line is scanned field by field in the
// manner of the format's scanf pattern: a field that cannot be read ends the
// scan and it and the fields after it stay 0. Tokens longer than 255
// characters make the line unusable: it is skipped with a warning.

#include "engine/vuriviru/VuriviruAtlas.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/TextureRes.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{
constexpr size_t MaxToken = 255;

// One line scanned left to right. Once a field fails, every later read
// fails too, as a scanf stops at its first mismatch.
class CLineScanner
{
public:
    explicit CLineScanner(const std::string& line)
        : m_text(line)
    {
    }

    bool Token(std::string& out)
    {
        SkipBlanks();
        if (m_failed || m_at >= m_text.size())
            return Fail();
        const size_t start = m_at;
        while (m_at < m_text.size() && !std::isspace(static_cast<unsigned char>(m_text[m_at])))
            ++m_at;
        if (m_at - start > MaxToken)
        {
            m_overlong = true;
            return Fail();
        }
        out.assign(m_text, start, m_at - start);
        return true;
    }
    bool Integer(int& out)
    {
        SkipBlanks();
        if (m_failed)
            return false;
        char* end = nullptr;
        const long value = std::strtol(m_text.c_str() + m_at, &end, 0);
        return Advance(end) && (out = static_cast<int>(value), true);
    }
    bool Float(float& out)
    {
        SkipBlanks();
        if (m_failed)
            return false;
        char* end = nullptr;
        const float value = std::strtof(m_text.c_str() + m_at, &end);
        return Advance(end) && (out = value, true);
    }
    bool Literal(char c)
    {
        if (m_failed || m_at >= m_text.size() || m_text[m_at] != c)
            return Fail();
        ++m_at;
        return true;
    }
    bool Overlong() const { return m_overlong; }

private:
    void SkipBlanks()
    {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at])))
            ++m_at;
    }
    bool Advance(const char* end)
    {
        const size_t consumed = static_cast<size_t>(end - (m_text.c_str() + m_at));
        if (consumed == 0)
            return Fail();
        m_at += consumed;
        return true;
    }
    bool Fail()
    {
        m_failed = true;
        return false;
    }

    const std::string& m_text;
    size_t m_at = 0;
    bool m_failed = false;
    bool m_overlong = false;
};

std::string_view Trimmed(std::string_view line)
{
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front())))
        line.remove_prefix(1);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.remove_suffix(1);
    return line;
}

// The fields of one line that the atlas uses.
struct SAtlasLine
{
    std::string m_entry; // empty: the line declares the texture only
    std::string m_part;
    float m_u = 0.0f, m_v = 0.0f, m_du = 0.0f, m_dv = 0.0f;
    bool m_pixels = false;
};

// "%s %s%i,%s%f,%f,%f,%f,%f": entry file, texture file with its comma,
// index, type, u, v, depth offset, width, height.
bool ScanTai(const std::string& text, SAtlasLine& line)
{
    CLineScanner scan(text);
    std::string texture, type;
    int index = 0;
    float depth = 0.0f;
    scan.Token(line.m_entry) && scan.Token(texture) && scan.Integer(index) && scan.Literal(',') && scan.Token(type) &&
        scan.Float(line.m_u) && scan.Literal(',') && scan.Float(line.m_v) && scan.Literal(',') && scan.Float(depth) &&
        scan.Literal(',') && scan.Float(line.m_du) && scan.Literal(',') && scan.Float(line.m_dv);
    if (!texture.empty())
        line.m_part = texture.substr(0, texture.size() - 1);
    return !scan.Overlong();
}

// "%s %i %s %i %i %i %i %s": name, number, kind, x, y, w, h, texture. The
// integer fields wait for the texture's size, so they are returned raw.
struct SHatFields
{
    std::string m_name, m_kind, m_texture;
    int m_number = 0, m_x = 0, m_y = 0, m_w = 0, m_h = 0;
};

bool ScanHat(const std::string& text, SHatFields& fields)
{
    CLineScanner scan(text);
    scan.Token(fields.m_name) && scan.Integer(fields.m_number) && scan.Token(fields.m_kind) &&
        scan.Integer(fields.m_x) && scan.Integer(fields.m_y) && scan.Integer(fields.m_w) && scan.Integer(fields.m_h) &&
        scan.Token(fields.m_texture);
    return !scan.Overlong();
}
} // namespace

CVuriviruAtlas::~CVuriviruAtlas()
{
    if (m_texture)
        m_texture->RemoveRef(0);
    m_texture = nullptr;
    m_entries.Clear();
}

bool CVuriviruAtlas::TakeTexture(const String& part, float& width, float& height)
{
    m_textureName = CFileSystem::FileName(part);
    m_texture = GTexRes.GetRes(m_textureName, 0);
    if (!m_texture)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot open atlas file: %s\n", m_textureName.c_str());
        return false;
    }
    width = static_cast<float>(m_texture->GetWidth());
    height = static_cast<float>(m_texture->GetHeight());
    return true;
}

void CVuriviruAtlas::Recreate(String name)
{
    if (name == m_name)
        return;
    m_name = name;
    m_valid = false;
    m_pixelEntries = false;

    const String extension = CFileSystem::FileExtension(name);
    const String text = GFileSystem.ReadFileToString(GFileSystem.GetDataFolder() + "\\textures\\" + name);
    if (text.IsEmpty())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "[Vuriviru] Invalid or empty atlas: %s\n", name.c_str());
        return;
    }
    if (m_texture)
        m_texture->RemoveRef(0);
    m_texture = nullptr;
    m_textureName = StringEmpty;
    const bool tai = extension == String("tai");
    const bool hat = extension == String("hat");
    float width = 0.0f, height = 0.0f;
    std::string currentPart;

    std::string_view rest(text.c_str());
    while (!rest.empty())
    {
        const size_t end = rest.find('\n');
        const std::string_view raw = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::string_view trimmed = Trimmed(raw);
        if (trimmed.empty() || trimmed.front() == '#')
            continue;
        if (!tai && !hat)
        {
            GLogSystem.PrintF(nullptr, LOG_ERROR, "[Vuriviru] Unexpected atlas %s type: %s\n", name.c_str(),
                              extension.c_str());
            return;
        }
        const std::string lineText(trimmed);
        SAtlasLine line;
        bool usable = true;
        if (tai)
            usable = ScanTai(lineText, line);
        else
        {
            SHatFields fields;
            usable = ScanHat(lineText, fields);
            if (usable && fields.m_kind == "Texture")
                line.m_part = "_" + fields.m_name;
            else if (usable && width == 0.0f)
            {
                // The coordinates are divided by the texture's size, which
                // only the texture line gives.
                GLogSystem.PrintF(nullptr, LOG_WARNING, "[Vuriviru] Atlas %s: entry %s before its texture skipped\n",
                                  name.c_str(), fields.m_name.c_str());
                continue;
            }
            else if (usable)
            {
                line.m_u = (static_cast<float>(fields.m_x) + 0.5f) / width;
                line.m_v = (static_cast<float>(fields.m_y) + 0.5f) / height;
                line.m_du = (static_cast<float>(fields.m_w) - 1.0f) / width;
                line.m_dv = (static_cast<float>(fields.m_h) - 1.0f) / height;
                line.m_entry = fields.m_name;
                line.m_part = "_" + fields.m_texture;
                m_pixelEntries = true;
            }
        }
        if (!usable)
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING,
                              "[Vuriviru] Atlas %s: line with a field over %d characters skipped\n", name.c_str(),
                              static_cast<int>(MaxToken));
            continue;
        }
        if (m_textureName.IsEmpty())
        {
            currentPart = line.m_part;
            if (!TakeTexture(String(currentPart.c_str()), width, height))
                return;
        }
        else if (line.m_part != currentPart)
        {
            GLogSystem.PrintF(nullptr, LOG_ERROR, "[Vuriviru] Unexpected multi-parts atlas: %s\n", name.c_str());
            return;
        }
        // An entry without a name, or one that is only an extension
        // (".tga"), is one no look-up can name.
        const String entryName = line.m_entry.empty() ? String() : CFileSystem::FileName(String(line.m_entry.c_str()));
        if (entryName.IsEmpty())
            continue;
        CAtlasEntry& entry = m_entries[entryName];
        entry.m_uv = Vec2(line.m_u, line.m_v);
        const float du = line.m_du == 0.0f ? 1.0f / width : line.m_du;
        const float dv = line.m_dv == 0.0f ? 1.0f / height : line.m_dv;
        entry.m_uvSize = Vec2(du, dv);
        entry.m_pixelSize = Vec2(du * width, dv * height);
    }
    m_valid = true;
}
