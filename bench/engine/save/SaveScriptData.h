#pragma once
// The script data the save benches write and read: one table entry per world
// object, padded to the size asked for.

#include <cstdio>
#include <string>

inline std::string SaveScriptData(size_t bytes)
{
    std::string text = "return {\n";
    for (unsigned i = 0; text.size() < bytes; ++i)
    {
        char line[160];
        std::snprintf(line, sizeof(line),
                      "  obj_%u = { pos = [%u.%02u, %u.5, %u.25], health = %u, state = \"idle_%u\", open = %s },\n", i,
                      (i * 37) % 1000, i % 100, (i * 11) % 300, (i * 7) % 500, (i * 13) % 101, i % 7,
                      (i & 1) ? "true" : "false");
        text += line;
    }
    text.resize(bytes - 2);
    text += "}\n";
    return text;
}
