#pragma once
// Stand-in for the developer tools' script tree window until they are
// built: a window with a caption and a tree of captioned items that a script
// fills (script class CSquirrelTreeWindow), under its real name. There is no
// window on screen: the stand-in keeps the caption, the items and whether
// the window would show, and no item is ever opened, since only a user opens
// one. Items are numbered from 0 in the order they are added; a number
// stays with its item, and a removed item takes its sub-items with it. The
// number of windows alive is counted, as the tools' window list would show
// them. The developer tools replace this file.
//
// Failure: a number that names no item is ignored (-1 for a parent that
// does not exist, false for the open state).
// Threads: the thread that runs the VM.

#include <string>
#include <vector>

class CSquirrelTreeWindow
{
public:
    explicit CSquirrelTreeWindow(const char* caption)
        : m_caption(caption ? caption : "")
    {
        ++s_windowCount;
    }
    virtual ~CSquirrelTreeWindow() { --s_windowCount; }
    CSquirrelTreeWindow(const CSquirrelTreeWindow&) = delete;
    CSquirrelTreeWindow& operator=(const CSquirrelTreeWindow&) = delete;

    // Shows the window when it is hidden; the new item's number.
    int AddRootItem(const char* caption)
    {
        m_visible = true;
        return Add(caption, NoParent);
    }
    // The new item's number; -1 when the parent is not an item.
    int AddSubItem(const char* caption, int parent) { return IsItem(parent) ? Add(caption, parent) : -1; }
    void SetCaption(const char* caption, int item)
    {
        if (IsItem(item))
            m_items[static_cast<size_t>(item)].m_caption = caption ? caption : "";
    }
    void RemoveItem(int item)
    {
        if (!IsItem(item))
            return;
        m_items[static_cast<size_t>(item)].m_alive = false;
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].m_alive && m_items[i].m_parent == item)
                RemoveItem(static_cast<int>(i));
    }
    bool IsItemOpen(int) const { return false; }
    bool IsVisible() const { return m_visible; }
    void Toggle() { m_visible = !m_visible; }

    const std::string& GetCaption() const { return m_caption; }
    // The item's caption; empty when the number names no item.
    std::string GetItemCaption(int item) const
    {
        return IsItem(item) ? m_items[static_cast<size_t>(item)].m_caption : std::string();
    }
    bool IsItem(int item) const
    {
        return item >= 0 && static_cast<size_t>(item) < m_items.size() && m_items[static_cast<size_t>(item)].m_alive;
    }

    static inline int s_windowCount = 0;

private:
    static constexpr int NoParent = -1;

    struct SItem
    {
        std::string m_caption;
        int m_parent;
        bool m_alive;
    };

    int Add(const char* caption, int parent)
    {
        m_items.push_back({caption ? caption : "", parent, true});
        return static_cast<int>(m_items.size()) - 1;
    }

    std::string m_caption;
    std::vector<SItem> m_items;
    bool m_visible = false;
};
