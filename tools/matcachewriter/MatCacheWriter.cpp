/*
 * Turns the text form of materials into the bytes of a cache file. Reading goes line by line: a
 * "material" line opens a new entry, and the statements after it fill that entry until the next
 * one. Writing goes the other way, from the file's frame down to the single values, each appended
 * to a growing byte vector, so the order of the calls is the file's layout. The two halves share
 * only the material records. The length limits are checked while reading, and the writing half
 * relies on them.
 */
#include "tools/matcachewriter/MatCacheWriter.h"

#include "tools/common/WholeFile.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace MatCacheWriter
{
namespace
{
// Appends the value's bytes (the machine is little-endian, as the file).
template <class T>
void Put(std::vector<uint8_t>& bytes, const T& value)
{
    // T is deduced from the argument, so the declared type of a field sets how many bytes it
    // takes, and changing that type changes the file. Arrays arrive by reference and are written
    // whole. Only plain values without pointers or padding belong here.
    const auto* first = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), first, first + sizeof(T));
}

// A text of the binary form: a 16-bit length and the bytes.
void PutText(std::vector<uint8_t>& bytes, const std::string& text)
{
    // The cast keeps the low 16 bits, so a text of 65537 bytes would be announced as 1. Callers
    // must pass texts whose length fits.
    Put(bytes, static_cast<uint16_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
}

bool ParseFloat(const std::string& word, float& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtof(word.c_str(), &end);
    // The whole word must be used up, so "1.5x" fails, as does an empty word. errno catches values
    // out of range such as 1e99, and isfinite turns away "inf" and "nan", which strtof itself
    // accepts.
    return end != word.c_str() && *end == 0 && errno == 0 && std::isfinite(value);
}

bool ParseInteger(const std::string& word, long long min, long long max, long long& value)
{
    char* end = nullptr;
    errno = 0;
    // Base 0 lets the prefix choose: "0x10" is 16, "010" is octal 8 and "10" is ten.
    value = std::strtoll(word.c_str(), &end, 0);
    return end != word.c_str() && *end == 0 && errno == 0 && value >= min && value <= max;
}

std::vector<std::string> SplitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream stream(line);
    std::string word;
    while (stream >> word)
        words.push_back(word);
    return words;
}

// What follows the first `count` words of the line, blanks around it removed.
std::string RestOfLine(const std::string& line, size_t count)
{
    size_t at = 0;
    for (size_t word = 0; word < count; ++word)
    {
        // Each round skips the blanks before a word, then the word itself. When the line runs out,
        // the position becomes npos and stays there through later rounds, which gives the empty
        // result below.
        at = line.find_first_not_of(" \t", at);
        at = line.find_first_of(" \t", at);
    }
    const size_t first = line.find_first_not_of(" \t", at);
    if (first == std::string::npos)
        return {};
    // Blanks inside the value survive, unlike in the split words: with a count of 2, "text name
    // two  words" gives "two  words". The carriage return is trimmed for lists with CRLF line
    // ends.
    return line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
}

// One statement of a material; an empty answer when it reads.
std::string ReadStatement(const std::vector<std::string>& words, const std::string& line, SMaterial& material)
{
    // The caller must pass at least one word.
    const std::string& name = words[0];
    long long integer = 0;
    if (name == "param")
    {
        if (words.size() < 3 || words.size() > 6)
            return "param takes a name and 1 to 4 numbers";
        SParam param;
        param.name = words[1];
        // At most 6 words were let through, so the index i - 2 stays within 0 to 3.
        for (size_t i = 2; i < words.size(); ++i)
            if (!ParseFloat(words[i], param.value[i - 2]))
                return "\"" + words[i] + "\" is not a number";
        if (param.name.size() > MaxTextLength)
            return "the parameter name is too long";
        // Parameters are appended in the order read, and a repeated name gives a second entry.
        material.params.push_back(param);
        return {};
    }
    if (name == "text")
    {
        std::string value = RestOfLine(line, 2);
        if (words.size() < 3)
            return "text takes a key and a value";
        if (words[1].size() > MaxTextLength || value.size() > MaxTextLength)
            return "the text is too long";
        material.texts.emplace_back(words[1], std::move(value));
        return {};
    }
    if (name == "velocity")
    {
        if (words.size() != 4)
            return "velocity takes 3 numbers";
        for (size_t i = 0; i < 3; ++i)
            if (!ParseFloat(words[i + 1], material.surfaceVelocity[i]))
                return "\"" + words[i + 1] + "\" is not a number";
        return {};
    }
    // The count is tested before the name is looked up, so "foo 1 2" is reported as taking one
    // value, not as unknown.
    if (words.size() != 2)
        return name + " takes one value";
    if (name == "sort")
        return ParseFloat(words[1], material.sortOffset) ? "" : "\"" + words[1] + "\" is not a number";
    struct SField
    {
        const char* name;
        long long min, max;
    };
    // The ranges make the narrowing casts below lossless. The timestamp stops at the largest
    // signed 64-bit value because ParseInteger works in long long.
    static const SField Fields[] = {{"flags", 0, 0xFFFFFFFFll},
                                    {"alpha", -0x80000000ll, 0x7FFFFFFFll},
                                    {"blend", 0, 255},
                                    {"cull", 0, 255},
                                    {"mirror", -0x80000000ll, 0x7FFFFFFFll},
                                    {"timestamp", 0, 0x7FFFFFFFFFFFFFFFll},
                                    {"group", -1, 6}};
    for (const SField& field : Fields)
    {
        if (name != field.name)
            continue;
        if (!ParseInteger(words[1], field.min, field.max, integer))
            return "\"" + words[1] + "\" is not a number for " + name;
        // The last branch takes whatever name is left, here the timestamp. A new row in the table
        // needs its own branch, or its value would land in timeStamp.
        if (name == "flags")
            material.flags = static_cast<uint32_t>(integer);
        else if (name == "alpha")
            material.alphaMode = static_cast<int32_t>(integer);
        else if (name == "blend")
            material.blendMode = static_cast<uint8_t>(integer);
        else if (name == "cull")
            material.cullTest = static_cast<uint8_t>(integer);
        else if (name == "mirror")
            material.mirrorMode = static_cast<int32_t>(integer);
        else if (name == "group")
            material.collisionGroup = static_cast<int32_t>(integer);
        else
            material.timeStamp = static_cast<uint64_t>(integer);
        return {};
    }
    return "unknown statement \"" + name + "\"";
}
} // namespace

std::vector<uint8_t> WriteMaterial(const SMaterial& material)
{
    std::vector<uint8_t> bytes;
    const float zero3[3] = {};
    Put(bytes, material.flags);
    Put(bytes, material.alphaMode);
    Put(bytes, material.blendMode);
    Put(bytes, material.cullTest);
    Put(bytes, material.mirrorMode);
    Put(bytes, material.collisionGroup); // aux int
    Put(bytes, material.surfaceVelocity);
    Put(bytes, zero3); // aux vector
    Put(bytes, material.sortOffset);
    // The literal's type fixes the width of these constant fields: 0.0f and int32_t{0} take four
    // bytes each.
    Put(bytes, 0.0f);       // chunk override
    Put(bytes, 0.0f);       // aux float
    Put(bytes, int32_t{0}); // diffuse filtering
    Put(bytes, int32_t{0}); // detail blend
    Put(bytes, static_cast<uint32_t>(material.params.size()));
    for (const SParam& param : material.params)
    {
        PutText(bytes, param.name);
        // All of the value array is written, however many numbers the statement gave, so no count
        // is stored.
        Put(bytes, param.value);
    }
    Put(bytes, static_cast<uint32_t>(material.texts.size()));
    for (const auto& [key, value] : material.texts)
    {
        PutText(bytes, key);
        PutText(bytes, value);
    }
    return bytes;
}

std::vector<uint8_t> WriteMatCache(const std::vector<SMaterial>& materials)
{
    std::vector<uint8_t> bytes;
    Put(bytes, uint32_t{1});
    Put(bytes, static_cast<uint32_t>(materials.size()));
    for (const SMaterial& material : materials)
    {
        Put(bytes, static_cast<uint32_t>(material.key.size()));
        bytes.insert(bytes.end(), material.key.begin(), material.key.end());
        Put(bytes, material.timeStamp);
        // The material is built in its own buffer because its size has to stand before its bytes.
        // The time stamp goes in the frame around it, not in the material's own data.
        const std::vector<uint8_t> data = WriteMaterial(material);
        Put(bytes, static_cast<uint32_t>(data.size()));
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
    return bytes;
}

bool ReadMaterialList(const std::string& text, std::vector<SMaterial>& materials, std::string& error)
{
    // Entries gather here and reach the caller's vector only once the whole text has been read, so
    // a failure leaves that vector unchanged, even when a statement was half applied.
    std::vector<SMaterial> read;
    std::istringstream stream(text);
    std::string line;
    // The count advances on blank and comment lines too, so the number in a message matches the
    // line in the text.
    for (unsigned number = 1; std::getline(stream, line); ++number)
    {
        // The cut comes before any splitting, so a text value cannot contain '#'.
        const size_t comment = line.find('#');
        if (comment != std::string::npos)
            line.erase(comment);
        const std::vector<std::string> words = SplitWords(line);
        if (words.empty())
            continue;
        std::string problem;
        if (words[0] == "material")
        {
            if (words.size() != 2)
                problem = "material takes one key";
            else if (words[1].size() > MaxKeyLength)
                problem = "the key is too long";
            else
            {
                read.emplace_back();
                read.back().key = words[1];
            }
        }
        else if (read.empty())
            problem = "\"" + words[0] + "\" before the first material";
        else
            problem = ReadStatement(words, line, read.back());
        if (!problem.empty())
        {
            error = "line " + std::to_string(number) + ": " + problem;
            return false;
        }
    }
    // Appending lets several lists be read into one vector in turn. Equal keys are not merged.
    materials.insert(materials.end(), read.begin(), read.end());
    return true;
}

bool WriteMatCacheFile(const std::vector<SMaterial>& materials, const std::string& path)
{
    const std::vector<uint8_t> bytes = WriteMatCache(materials);
    return WriteWholeFile(path.c_str(), bytes.data(), bytes.size());
}
} // namespace MatCacheWriter
