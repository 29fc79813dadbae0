// The information record of a console variable: its constructors and the
// type description that help texts show.
#include "core/base/UniStringBuffer.h"
#include "engine/console/CVar.h"

using CVarInformation = CVar::CVarInformation;

// The other constructors delegate here and then add their choices, so what they do not pass takes
// the header's defaults: both range ends -1, step 0.
CVarInformation::CVarInformation(const char* description, int type, float minimum, float maximum, float step)
    : m_description(UniString::FromString(description))
    , m_type(type)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_step(step)
{
}

CVarInformation::CVarInformation(const char* description, const TPair<String, String>& c0,
                                 const TPair<String, String>& c1, const TPair<String, String>& c2,
                                 const TPair<String, String>& c3, const TPair<String, String>& c4,
                                 const TPair<String, String>& c5)
    : CVarInformation(description, eTypeChoice)
{
    // Pointers let one loop walk the six parameters; they are used only inside this constructor.
    const TPair<String, String>* pairs[] = {&c0, &c1, &c2, &c3, &c4, &c5};
    for (int i = 0; i < 6; ++i)
    {
        const TPair<UniString, UniString> wide{UniString::FromString(pairs[i]->first),
                                               UniString::FromString(pairs[i]->second)};
        // An empty pair is kept in the first two places and dropped in the later ones, so the list
        // closes up: with c0, c1 and c3 filled and the rest empty, it has three entries.
        AddChoice(wide, i < 2);
    }
}

CVarInformation::CVarInformation(const UniString& description, const TPair<UniString, UniString>& c0,
                                 const TPair<UniString, UniString>& c1, const TPair<UniString, UniString>& c2,
                                 const TPair<UniString, UniString>& c3, const TPair<UniString, UniString>& c4,
                                 const TPair<UniString, UniString>& c5)
    : CVarInformation(nullptr, eTypeChoice)
{
    // Assigned after delegating, because the plain constructor takes only narrow text and was
    // given null.
    m_description = description;
    const TPair<UniString, UniString>* pairs[] = {&c0, &c1, &c2, &c3, &c4, &c5};
    for (int i = 0; i < 6; ++i)
        AddChoice(*pairs[i], i < 2);
}

CVarInformation::CVarInformation(const char* description, const String* labels, unsigned count)
    : CVarInformation(description, eTypeChoice)
{
    // The labels array must hold at least count strings. Empty labels are added as well, so the
    // entry at index i has the value i: a count of 3 gives "0", "1" and "2".
    for (unsigned i = 0; i < count; ++i)
    {
        const UniString value(CUniStringBuffer::FromUInt(i));
        AddChoice({value, UniString::FromString(labels[i])}, true);
    }
}

CVarInformation::CVarInformation(const UniString& description, const ChoiceList& choices)
    : CVarInformation(nullptr, eTypeChoice, -1.0f, -1.0f, 0.0001f)
{
    m_description = description;
    // Copied whole without going through AddChoice, so pairs that are empty on both sides stay in
    // the list.
    m_choices = choices;
}

void CVarInformation::AddChoice(const TPair<UniString, UniString>& choice, bool always)
{
    // One filled side is enough to keep a pair: a value without a label counts, and so does a
    // label without a value.
    if (always || !choice.first.IsEmpty() || !choice.second.IsEmpty())
        m_choices.PushBack(choice);
}

UniString CVarInformation::GetTypeDescription() const
{
    switch (m_type)
    {
        case eTypeText: return UniString(L"text");
        case eTypeInt: return UniString(L"int");
        case eTypeFloat:
            // The default ends of -1 and -1 fail this test and give plain "float"; 0 and 1 give
            // "float [0,1]". An int is described without its range.
            if (m_maximum > m_minimum)
                return UniString::PrintfToString(L"float [%g,%g]", static_cast<double>(m_minimum),
                                                 static_cast<double>(m_maximum));
            return UniString(L"float");
        case eTypeBool: return UniString(L"bool");
        case eTypeColor: return UniString(L"color");
        case eTypeColorAlpha: return UniString(L"color with alpha");
        case eTypeChoice:
        {
            // Each choice starts its own indented line, so a value 0 labelled Off adds "0" = "Off"
            // with both sides quoted. An empty list leaves just the heading.
            UniString text(L"options:");
            for (const TPair<UniString, UniString>& choice : m_choices)
                text = text + L"\n  \"" + choice.first + L"\" = \"" + choice.second + L"\"";
            return text;
        }
        // Reached by a code outside the list, including several type bits combined, since the
        // switch compares whole values.
        default: return UniString(L"unknown");
    }
}
