// The mods list's model: the mod entries, finding the folders, reading and
// preparing their texts, the stored order and the two stored lists.
#include "core/base/UniStringBuffer.h"
#include "core/files/FileSearch.h"
#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameMenuMods.h"
#include "engine/ui/SplitToLines.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UITextFitting.h"
#include "engine/ui/UIWindowSkin.h"
#include "game/GlobalNames.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The share of the screen height a caption or a description line may take.
constexpr float ModTextWidthShare = 0.8f;
// The description's text is wrapped this many characters at a time, more
// while too few lines come out: the first lines of a long text do not
// depend on its end.
constexpr int FirstWrapLength = 1024;

const UniString& Capitals(UniString& text)
{
    text = UniString(text.GetBuffer().ToUpper());
    return text;
}

// The first lines of text wrapped, enough of them to tell whether there are
// more than limit: every line when there are at most limit, else at least
// limit + 1 lines that begin the whole wrap.
void WrapFirstLines(const UniString& text, const CGameMenuMods::STextFit& fit, uint32_t limit,
                    TDynArray<UniString>& lines)
{
    for (int length = FirstWrapLength;; length *= 2)
    {
        const bool whole = length >= text.Length();
        TDynArray<UniString> wrapped;
        SplitToLines(whole ? text : text.SubString(0, length), fit.width, fit.infoFont, wrapped);
        // The last line of a part may end where the part was cut; the lines
        // before it are the whole text's.
        if (whole || wrapped.Count() > limit + 1)
        {
            for (uint32_t i = 0; i < wrapped.Count(); ++i)
                lines.PushBack(wrapped[i]);
            return;
        }
    }
}
} // namespace

// --- The entry ---

CGameMenuMods::CMod::CMod()
    : m_folder(StringEmpty)
    , m_caption(UniStringEmpty)
    , m_info(UniStringEmpty)
{
}

CGameMenuMods::CMod::CMod(CMod&& other)
    : m_folder(std::move(other.m_folder))
    , m_caption(std::move(other.m_caption))
    , m_info(std::move(other.m_info))
    , m_enabled(other.m_enabled)
    , m_checkBox(std::move(other.m_checkBox))
    , m_captionLabel(std::move(other.m_captionLabel))
    , m_infoLabel(std::move(other.m_infoLabel))
    , m_upIcon(std::move(other.m_upIcon))
    , m_downIcon(std::move(other.m_downIcon))
{
}

CGameMenuMods::CMod& CGameMenuMods::CMod::operator=(CMod&& other)
{
    m_folder = std::move(other.m_folder);
    m_caption = std::move(other.m_caption);
    m_info = std::move(other.m_info);
    m_enabled = other.m_enabled;
    m_checkBox = std::move(other.m_checkBox);
    m_captionLabel = std::move(other.m_captionLabel);
    m_infoLabel = std::move(other.m_infoLabel);
    m_upIcon = std::move(other.m_upIcon);
    m_downIcon = std::move(other.m_downIcon);
    return *this;
}

CGameMenuMods::CMod::~CMod() = default;

void CGameMenuMods::CMod::Refresh()
{
    const Ptr<CUIWindowSkin>& skin = GGameMenuManager.m_skin;
    const unsigned colour = skin ? skin->GetColor(m_enabled ? GUIWindowColorPrimary : GUIWindowColorPrimaryRO) : 0u;
    if (m_captionLabel)
        m_captionLabel->SetValueAndColor(m_caption, colour);
    if (m_infoLabel)
        m_infoLabel->SetValueAndColor(m_info, colour);
    if (m_checkBox)
        m_checkBox->SetValue(m_enabled);
    if (!m_captionLabel)
        return;
    if (auto* grid = dynamic_cast<CUIContainerGrid*>(m_captionLabel->m_parent.Get()))
        grid->Resize(Ptr<CUIItem>(m_captionLabel), m_info.IsEmpty() ? 2 : 1, 1);
}

// --- Reading ---

float CGameMenuMods::TextWidthLimit(float screenHeight, const String& font)
{
    return ModTextWidthShare * screenHeight - GUITextMeasure.Get()(UniString3Point.c_str(), font);
}

String CGameMenuMods::ReadText(const String& path)
{
    // Sized by the disk file; an in-memory file gets the whole limit.
    const int32_t size = GFileSystem.GetFileSize(path);
    const uint32_t capacity = size > 0 && size < MaxTextFileBytes ? uint32_t(size) : uint32_t(MaxTextFileBytes);
    std::vector<char> bytes(capacity + 1, '\0');
    const int32_t read = GFileSystem.ReadFileToBuffer(path, bytes.data(), capacity);
    if (read <= 0)
        return String();
    bytes[size_t(read)] = '\0';
    // A mod's texts are outside input: say once where one is cut short.
    if (size > MaxTextFileBytes)
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Mods: %s is cut to its first %d bytes\n", path.c_str(),
                          int(MaxTextFileBytes));
    if (std::memchr(bytes.data(), '\0', size_t(read)))
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Mods: %s holds a zero byte; its text ends there\n", path.c_str());
    return String(bytes.data());
}

UniString CGameMenuMods::PrepareCaption(const String& text, const String& folder, const STextFit& fit)
{
    UniString caption = UniString::FromString(text);
    if (caption.IsEmpty())
        caption = UniString::FromString(folder);
    Capitals(caption);
    const UniString cut = CutToLength(caption, fit.width, fit.captionFont);
    return cut.Length() < caption.Length() ? cut + UniString3Point : cut;
}

UniString CGameMenuMods::PrepareInfo(const String& text, const STextFit& fit)
{
    if (text.IsEmpty())
        return UniStringEmpty;
    UniString info = UniString::FromString(text);
    TDynArray<UniString> pieces;
    Capitals(info).Split(UniStringNewLine, pieces);
    TDynArray<UniString> lines;
    for (uint32_t i = 0; i < pieces.Count() && lines.Count() <= uint32_t(MaxInfoLines); ++i)
        WrapFirstLines(pieces[i], fit, uint32_t(MaxInfoLines), lines);
    if (lines.Count() <= uint32_t(MaxInfoLines))
        return UniString::Join(UniStringNewLine, lines);
    TDynArray<UniString> shown;
    for (int i = 0; i < MaxInfoLines; ++i)
        shown.PushBack(lines[uint32_t(i)]);
    shown[uint32_t(MaxInfoLines - 1)] = shown[uint32_t(MaxInfoLines - 1)] + UniString3Point;
    return UniString::Join(UniStringNewLine, shown);
}

void CGameMenuMods::FindMods(const String& modsFolder, const String& active, const STextFit& fit, TDynArray<CMod>& mods)
{
    TDynArray<String> enabled;
    active.Split(StringSemicolon, enabled);
    // Each folder is listed as the folder path, its name and "/".
    const String listed = CFileSystem::CheckDirectoryPath(modsFolder);
    CFileSystem::CFileList folders;
    GFileSystem.FindDirectories(modsFolder, folders, false);
    // Only real folders are mods: files, links (to folders outside or to
    // themselves) and other entries are left out, each with a line.
    TDynArray<String> others;
    FindFilesSys(modsFolder, String("*"), others, nullptr, false);
    for (const String& other : others)
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Mods: '%s' left out: not a folder (a file or a link)\n",
                          CFileSystem::GetFullFileName(other).c_str());
    for (uint32_t i = 0; i < folders.Count(); ++i)
    {
        const String& path = folders[i];
        const int nameLength = path.Length() - listed.Length() - 1;
        if (nameLength <= 0)
            continue;
        const String folder = path.SubString(listed.Length(), nameLength);
        if (folder.GetBuffer().Find(';', 0) >= 0)
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Mods: folder '%s' left out: a name with ';' cannot be stored\n",
                              folder.c_str());
            continue;
        }
        CMod mod;
        mod.m_folder = folder;
        mod.m_caption = PrepareCaption(ReadText(path + "caption.txt"), folder, fit);
        mod.m_info = PrepareInfo(ReadText(path + "info.txt"), fit);
        mod.m_enabled = enabled.Contains(folder);
        mods.PushBack(std::move(mod));
    }
}

// --- Order and lists ---

void CGameMenuMods::SwapMods(TDynArray<CMod>& mods, int a, int b)
{
    if (a == b)
        return;
    CMod& first = mods[uint32_t(a)];
    CMod& second = mods[uint32_t(b)];
    std::swap(first.m_folder, second.m_folder);
    std::swap(first.m_enabled, second.m_enabled);
    std::swap(first.m_caption, second.m_caption);
    std::swap(first.m_info, second.m_info);
    first.Refresh();
    second.Refresh();
}

void CGameMenuMods::ApplyOrder(TDynArray<CMod>& mods, const String& order)
{
    TDynArray<String> names;
    order.Split(StringSemicolon, names);
    uint32_t next = 0;
    for (uint32_t n = 0; n < names.Count() && next < mods.Count(); ++n)
    {
        for (uint32_t i = 0; i < mods.Count(); ++i)
        {
            if (mods[i].m_folder != names[n])
                continue;
            SwapMods(mods, int(i), int(next));
            ++next;
            break;
        }
    }
}

String CGameMenuMods::BuildList(const TDynArray<CMod>& mods, bool enabledOnly)
{
    std::string list;
    for (uint32_t i = 0; i < mods.Count(); ++i)
    {
        if (enabledOnly && !mods[i].m_enabled)
            continue;
        if (!list.empty())
            list += ';';
        list += mods[i].m_folder.c_str();
    }
    return String(list.c_str());
}
