#pragma once
// Stand-in for the meta-links manager until meta-links are built: an area
// without meta-links, under the real names; population and shutdown have
// nothing to do. The meta-links manager itself replaces this file.
//
// Threads: main thread, as its area.

namespace PathLib
{

class CAreaDescription;

class CMetalinksManager
{
public:
    explicit CMetalinksManager(CAreaDescription& area)
        : m_area(area)
    {
    }

    void RepopulateArea() {}
    void DepopulateArea() {}
    void OnAreaShutdown() {}

    CAreaDescription& GetArea() const { return m_area; }

private:
    CAreaDescription& m_area;
};

} // namespace PathLib
