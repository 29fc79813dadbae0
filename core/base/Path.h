#pragma once
// CPath: the key under which files and resources are found. A path is held
// as its interned components plus a flag for a leading separator, so two
// paths compare by a handful of pointer comparisons. The separator is '\';
// a '/' in a text is turned into '\' when the path is set. Components are
// never empty and never hold a separator; "." and ".." are ordinary
// components. The case of the text is kept: callers that want
// case-insensitive keys lower-case the text first.

#include "core/base/DynArray.h"
#include "core/base/String.h"

#include <cstdint>

class CPath
{
public:
    using Components = TDynArray<String, TaggedAllocator<MEMTAG_FILESYSTEM>>;

    // Path texts are normalised in a work buffer of this many bytes: a text
    // of more than MaxTextLength characters is refused (the path stays empty).
    static constexpr int WorkBufferSize = 1024;
    static constexpr int MaxTextLength = WorkBufferSize - 1;

    CPath() = default;
    CPath(const CPath& other) = default;
    // Copies the components and the flag.
    CPath& operator=(const CPath& other);

    // Clears the path, then splits text (every '/' taken as '\'). An empty
    // text leaves the empty path.
    void Set(const char* text);
    void Set(const String& text);
    // The same as Set.
    void SetPreserveCase(const char* text);
    // Splits length bytes of a text already using '\' only; reserves the
    // slots the text can need first.
    void SetInternal(const char* text, int length);

    // Appends name as one more component, as it is (no splitting, no check).
    void PushBack(const String& name) { m_components.PushBack(name); }
    // Releases the components and clears the flag; the array keeps its block.
    void Clear();

    // --- Comparison; the leading-separator flag is never compared ---
    // Same number of components, each the same String (case-sensitive).
    bool operator==(const CPath& other) const;
    bool operator!=(const CPath& other) const { return !(*this == other); }
    // Fewer components first; then the first differing component decides by
    // its container address. A fast order, stable within one run only.
    bool operator<(const CPath& other) const;
    // True when each component of prefix equals the one at the same index
    // here; the empty prefix always matches.
    bool StartsWith(const CPath& prefix) const;

    // The components joined with '\', after one '\' when the flag is set; no
    // trailing separator.
    String AsString() const;
    // The same flag and all components but the last.
    CPath GetDirectory() const;

    uint32_t GetComponentCount() const { return m_components.Count(); }
    const String& GetComponent(uint32_t index) const { return m_components[index]; }
    const Components& GetComponents() const { return m_components; }
    bool HasLeadingSeparator() const { return m_leadingSeparator; }

private:
    Components m_components;
    bool m_leadingSeparator = false;
};

// Clears components, then appends each non-empty piece of the first length
// bytes of text between '\' separators, interned, in order. The separator
// argument is not consulted: '\' is the one separator callers pass.
void StringSplitPath(const char* text, int length, char separator, CPath::Components& components);
