#pragma once
// Stand-in for the path-finding manager until the navigation library is
// built: its per-frame tick, under the real name. The navigation library
// replaces this file.

namespace PathLib
{
class CPathfindManager
{
public:
    void Tick(float) {}
};
} // namespace PathLib

inline PathLib::CPathfindManager GPathfindManager;
