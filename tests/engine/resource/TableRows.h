#pragma once
// Reads the rows of the expected tables: each row is the text of one table
// line, cells separated by '|' and values inside a cell by ','.

#include <string>
#include <vector>

namespace TableRows
{
inline std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The text cut at every separator, each piece trimmed.
inline std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        pieces.push_back(Trim(text.substr(start, end - start)));
    pieces.push_back(Trim(text.substr(start)));
    return pieces;
}

// Every value of the row, across all its cells, in order.
inline std::vector<std::string> Values(const std::string& row)
{
    std::vector<std::string> values;
    for (const std::string& cell : Split(row, '|'))
        for (const std::string& value : Split(cell, ','))
            values.push_back(value);
    return values;
}
} // namespace TableRows
