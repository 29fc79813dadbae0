#include "core/base/FilesystemPath.h"
#include "core/base/Path.h"
#include "core/base/Platform.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace
{
CPath MakePath(const char* text)
{
    CPath path;
    path.Set(text);
    return path;
}

std::vector<std::string> ComponentsOf(const CPath& path)
{
    std::vector<std::string> components;
    for (const String& component : path.GetComponents())
        components.emplace_back(component.c_str());
    return components;
}
} // namespace

TEST(Path, SetSplitsAtEitherSlashAndSkipsEmptyPieces)
{
    const struct
    {
        const char* text;
        std::vector<std::string> components;
        bool leading;
        const char* asString;
    } cases[] = {
        {"data/Textures//Stone.png", {"data", "Textures", "Stone.png"}, false, "data\\Textures\\Stone.png"},
        {"\\a\\b\\", {"a", "b"}, true, "\\a\\b"},
        {".\\x\\..", {".", "x", ".."}, false, ".\\x\\.."},
        {"/", {}, true, "\\"},
        {"", {}, false, ""},
    };
    for (const auto& c : cases)
    {
        const CPath path = MakePath(c.text);
        EXPECT_EQ(ComponentsOf(path), c.components) << c.text;
        EXPECT_EQ(path.HasLeadingSeparator(), c.leading) << c.text;
        EXPECT_STREQ(path.AsString().c_str(), c.asString) << c.text;
    }
}

TEST(Path, SetReplacesThePreviousPathAndReservesExactly)
{
    CPath path = MakePath("\\old\\one\\two");
    path.Set("x\\y");
    EXPECT_EQ(ComponentsOf(path), (std::vector<std::string>{"x", "y"}));
    EXPECT_FALSE(path.HasLeadingSeparator());

    CPath fresh;
    fresh.Set("a\\b\\c");
    EXPECT_EQ(fresh.GetComponents().Capacity(), 3u);
}

TEST(Path, ComparisonIgnoresTheFlagButKeepsCase)
{
    EXPECT_EQ(MakePath("a/B"), MakePath("a\\B"));
    EXPECT_NE(MakePath("a\\B"), MakePath("a\\b"));
    EXPECT_EQ(MakePath("\\a\\b"), MakePath("a\\b"));
    EXPECT_TRUE(MakePath("z\\z") < MakePath("a\\a\\a"));
    EXPECT_FALSE(MakePath("a\\a\\a") < MakePath("z\\z"));
    EXPECT_FALSE(MakePath("a\\b") < MakePath("a\\b"));
    const CPath x = MakePath("p\\x");
    const CPath y = MakePath("p\\y");
    EXPECT_NE(x < y, y < x);
}

TEST(Path, StartsWithComparesLeadingComponents)
{
    const CPath path = MakePath("a\\b\\c");
    EXPECT_TRUE(path.StartsWith(MakePath("a\\b")));
    EXPECT_FALSE(path.StartsWith(MakePath("a\\c")));
    EXPECT_TRUE(path.StartsWith(CPath()));
    EXPECT_FALSE(MakePath("a").StartsWith(path));
}

TEST(Path, GetDirectoryDropsTheLastComponent)
{
    EXPECT_EQ(MakePath("a\\b\\c").GetDirectory(), MakePath("a\\b"));
    EXPECT_EQ(MakePath("a").GetDirectory().GetComponentCount(), 0u);
    EXPECT_TRUE(MakePath("\\a\\b").GetDirectory().HasLeadingSeparator());
    EXPECT_EQ(CPath().GetDirectory().GetComponentCount(), 0u);
}

TEST(Path, PushBackAppendsAsItIsAndClearKeepsTheBlock)
{
    CPath path = MakePath("a\\b");
    path.PushBack(String("c\\d"));
    EXPECT_EQ(path.GetComponentCount(), 3u);
    EXPECT_STREQ(path.AsString().c_str(), "a\\b\\c\\d");
    const uint32_t capacity = path.GetComponents().Capacity();
    path.Clear();
    EXPECT_EQ(path.GetComponentCount(), 0u);
    EXPECT_EQ(path.GetComponents().Capacity(), capacity);
}

TEST(Path, TextsLongerThanTheWorkBufferAreRefused)
{
    const std::string longest(CPath::MaxTextLength, 'a');
    EXPECT_EQ(MakePath(longest.c_str()).GetComponentCount(), 1u);
    const std::string tooLong(CPath::MaxTextLength + 1, 'a');
    EXPECT_EQ(MakePath(tooLong.c_str()).GetComponentCount(), 0u);
}

TEST(Path, StringSplitPathClearsThenSplitsTheGivenLength)
{
    CPath::Components components;
    components.PushBack(String("stale"));
    StringSplitPath("\\one\\\\two\\three", 10, '\\', components);
    ASSERT_EQ(components.Count(), 2u);
    EXPECT_STREQ(components[0].c_str(), "one");
    EXPECT_STREQ(components[1].c_str(), "two");
    StringSplitPath("abc", 0, '\\', components);
    EXPECT_EQ(components.Count(), 0u);
}

TEST(FilesystemPath, CleanFilesystemPathUsesForwardSlashesOnly)
{
    EXPECT_STREQ(QZSys::CleanFilesystemPath("data\\a/b\\\\c").c_str(), "data/a/b//c");
    EXPECT_STREQ(QZSys::CleanFilesystemPath(String("..\\X.txt")).c_str(), "../X.txt");
}

TEST(Platform, TheCurrentPlatformIsLinux)
{
    EXPECT_STREQ(QZPlatform::GetExt(QZPlatform::GetCurrent()).c_str(), "_linux");
    EXPECT_STREQ(QZPlatform::GetExt(PLATFORM_W32).c_str(), "_w32");
    EXPECT_STREQ(QZPlatform::GetExt(PLATFORM_UNKNOWN).c_str(), "_???");
    EXPECT_STREQ(QZPlatform::GetExt(static_cast<EPlatform>(42)).c_str(), "_???");
}

TEST(Platform, SuffixTableListsEveryPlatformInOrder)
{
    const char* const suffixes[] = {"_w32", "_w64", "_ps4", "_xone", "_osx", "_linux", "_pc", "_???"};
    static_assert(std::size(PlatformExtArr) == std::size(suffixes));
    for (int i = 0; i < PLATFORM_COUNT; ++i)
        EXPECT_EQ(PlatformExtArr[i], String(suffixes[i])) << i;
}
