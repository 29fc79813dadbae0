// The XML forms of the curves: the `curve` element with one `node` child per
// node, and the `curve_color` element that holds the two tracks of a colour
// curve. Numbers are written with "%g" and read with strtod (unreadable text
// is 0); vectors are written and read as "(%g,%g[,%g[,%g]])"; a flag is
// written "1" and read as set unless absent or exactly "0". Names are compared
// as whole texts. The writer writes every handle that sampling uses: the
// outgoing handle of each Bezier node and the incoming handle of the node that
// ends each Bezier segment.
#include "core/files/FileDataXML.h"
#include "engine/reflection/CurveColor.h"
#include "engine/reflection/CurveImpl.h"
#include "engine/reflection/Curves.h"

#include <cstdlib>

namespace
{
// Reader and writer share these names, so a changed name moves both together, and text saved under
// the old one then reads as if the attribute were absent.
const String StringCurveElement("curve");
const String StringCurveNode("node");
const String StringCurveColorElement("curve_color");
const String StringCurveId("id");
const String StringCurveUseXAsTime("use_x_as_time");
const String StringCurveValueYMin("value_y_min");
const String StringCurveValueYMax("value_y_max");
const String StringCurvePosition("position");
const String StringCurvePositionTime("position_time");
const String StringCurveBreak("break");
const String StringCurveBezier("bezier");
const String StringCurveSmooth("smooth");
const String StringCurveBezierIn("bezier[0]");
const String StringCurveBezierOut("bezier[1]");
const String StringCurveAlpha("alpha");
const String StringCurveColor("color");

bool HasProperty(const CFileDataSimpleXMLNode& element, const String& name)
{
    // Tells an absent attribute from one that is present but reads as 0, which matters where
    // absence means some other default.
    return element.m_attributes.Find(name) != nullptr;
}

bool ReadFlag(const CFileDataSimpleXMLNode& element, const String& name)
{
    // Any text but "0" counts as set, so "false" and "00" both read as true.
    return HasProperty(element, name) && !(element.GetProperty(name, StringEmpty) == String0);
}

// strtod stops at the first character it can't use, so "12abc" gives 12.
float ReadNumber(const String& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); }

// "%g" keeps six significant digits: 0.123456789 is written as 0.123457, so a round trip may
// change a value slightly.
String WriteNumber(float value) { return String::PrintfToString("%g", static_cast<double>(value)); }

// A vector attribute; components the text does not give are 0.
template <class T>
T ReadVector(const CFileDataSimpleXMLNode& element, const String& name)
{
    T value;
    element.GetProperty(name, StringEmpty).ToVec(value);
    return value;
}

CFileDataSimpleXMLNodePtr NewElement(const String& name, const String& id)
{
    CFileDataSimpleXMLNodePtr element(new CFileDataSimpleXMLNode(name));
    if (!(id == StringEmpty))
        element->SetProperty(StringCurveId, id);
    return element;
}
} // namespace

// Text that gives no root leaves the curve as it was; otherwise the concrete curve's SetXML
// decides whether the root element is its kind.
bool ICurve::SetFromString(const String& text)
{
    CFileDataXML reader;
    const CFileDataSimpleXMLNodePtr root = reader.Parse(text);
    if (!root)
        return false;
    return SetXML(root);
}

// --- curve ---

template <class T, class Calc>
CFileDataSimpleXMLNodePtr CCurve<T, Calc>::GetXML(const String& id) const
{
    // The sample table and m_samplesCount are not written: the table is rebuilt from the nodes,
    // and a curve that reads this element keeps its own sample count.
    CFileDataSimpleXMLNodePtr curve = NewElement(StringCurveElement, id);
    if (m_useXAsTime)
        curve->SetProperty(StringCurveUseXAsTime, String1);
    const uint32_t n = m_nodes.Count();
    for (uint32_t k = 0; k < n; ++k)
    {
        const CNode& node = m_nodes[k];
        CFileDataSimpleXMLNodePtr child(new CFileDataSimpleXMLNode(StringCurveNode));
        child->SetProperty(StringCurvePosition, String::FromVec(node.m_value));
        // -1 marks a node without a fixed place. m_positionTime is written rather than m_start,
        // because PlaceNodes overwrites m_start and writing that would pin every calculated node.
        if (node.m_positionTime != -1.0f)
            child->SetProperty(StringCurvePositionTime, WriteNumber(node.m_positionTime));
        // A break wins over Bezier, as in SampleSegment, so a node with both flags comes back as a
        // plain break.
        if (node.m_isBreak)
        {
            child->SetProperty(StringCurveBreak, String1);
        }
        else if (node.m_isBezier)
        {
            child->SetProperty(StringCurveBezier, String1);
            child->SetProperty(StringCurveSmooth, node.m_isSmooth ? String1 : String0);
        }
        // BezierPoint takes the incoming handle from the segment's end node, so the previous
        // node's flag decides here. With node 0 Bezier and node 1 plain, node 1 still needs its
        // handle. Testing k > 0 first keeps the unsigned k - 1 from wrapping.
        if (k > 0 && m_nodes[k - 1].m_isBezier)
            child->SetProperty(StringCurveBezierIn, String::FromVec(node.m_bezier[0]));
        if (node.m_isBezier || (k + 1 < n && m_nodes[k + 1].m_isBezier))
            child->SetProperty(StringCurveBezierOut, String::FromVec(node.m_bezier[1]));
        curve->AddChild(child);
    }
    return curve;
}

template <class T, class Calc>
bool CCurve<T, Calc>::SetXML(const CFileDataSimpleXMLNodePtr& element)
{
    if (!element || !(element->m_name == StringCurveElement))
        return false;
    // Past the name check the old shape is gone. The tables must go too: Calculate returns early
    // below two nodes and would otherwise leave the old samples for GetValueMT's table users and
    // DebugDraw.
    m_nodes.Clear();
    ResetTables();
    m_useXAsTime = ReadFlag(*element, StringCurveUseXAsTime);
    for (const CFileDataSimpleXMLNodePtr& child : element->m_children)
    {
        if (!(child->m_name == StringCurveNode))
            continue;
        CNode node;
        node.m_value = ReadVector<T>(*child, StringCurvePosition);
        if (HasProperty(*child, StringCurvePositionTime))
        {
            node.m_positionTime = ReadNumber(child->GetProperty(StringCurvePositionTime, StringEmpty));
            // Seeds the place on the axis: a value above -0.5, such as 0.25, is kept by
            // PlaceNodes, while a node without the attribute keeps CNode's defaults.
            node.m_start = node.m_positionTime;
        }
        node.m_isBreak = ReadFlag(*child, StringCurveBreak);
        node.m_isBezier = ReadFlag(*child, StringCurveBezier);
        node.m_isSmooth = ReadFlag(*child, StringCurveSmooth);
        node.m_bezier[0] = ReadVector<T>(*child, StringCurveBezierIn);
        node.m_bezier[1] = ReadVector<T>(*child, StringCurveBezierOut);
        m_nodes.PushBack(std::move(node));
    }
    // Makes the next GetValue or CalculateIfChanged rebuild the tables from the new nodes.
    ++m_version;
    return true;
}

// Instantiates the two XML members, whose bodies are in this file, for one curve base. A base with
// another value type or calculator needs its own line below, or its users won't link.
#define IRONVALE_CURVE_XML(Curve)                                          \
    template CFileDataSimpleXMLNodePtr Curve::GetXML(const String&) const; \
    template bool Curve::SetXML(const CFileDataSimpleXMLNodePtr&);

namespace
{
using CCurveBase2D = CCurve<Vec2, CalculateVec<Vec2>>;
using CCurveBase3D = CCurve<Vec3, CalculateVec<Vec3>>;
using CCurveBase4D = CCurve<Vec4, CalculateVec<Vec4>>;
using CCurveBaseQuaternion = CCurve<Vec4, CalculateQuaternion>;
} // namespace

// The aliases are needed because the comma in CCurve<Vec2, ...> would split the macro argument in
// two.
IRONVALE_CURVE_XML(CCurveBase2D)
IRONVALE_CURVE_XML(CCurveBase3D)
IRONVALE_CURVE_XML(CCurveBase4D)
IRONVALE_CURVE_XML(CCurveBaseQuaternion)
#undef IRONVALE_CURVE_XML

// --- The y range of 2D curves ---

CFileDataSimpleXMLNodePtr CCurve2D::GetXML(const String& id) const
{
    CFileDataSimpleXMLNodePtr curve = CCurve::GetXML(id);
    // The defaults left out here, 0 and 1, must match those SetXML fills in.
    if (m_valueYMin != 0.0f)
        curve->SetProperty(StringCurveValueYMin, WriteNumber(m_valueYMin));
    if (m_valueYMax != 1.0f)
        curve->SetProperty(StringCurveValueYMax, WriteNumber(m_valueYMax));
    return curve;
}

bool CCurve2D::SetXML(const CFileDataSimpleXMLNodePtr& element)
{
    // The base goes first, so a refused element leaves the y range untouched.
    if (!CCurve::SetXML(element))
        return false;
    // An absent attribute resets the bound, so no earlier range survives. With 2 and 6 read,
    // GetValue maps y 0.5 to 4.
    m_valueYMin = HasProperty(*element, StringCurveValueYMin)
                      ? ReadNumber(element->GetProperty(StringCurveValueYMin, StringEmpty))
                      : 0.0f;
    m_valueYMax = HasProperty(*element, StringCurveValueYMax)
                      ? ReadNumber(element->GetProperty(StringCurveValueYMax, StringEmpty))
                      : 1.0f;
    return true;
}

// --- curve_color ---

CFileDataSimpleXMLNodePtr CCurveColor::GetXML(const String& id) const
{
    CFileDataSimpleXMLNodePtr element = NewElement(StringCurveColorElement, id);
    // SetXML tells the tracks apart by these ids, not by their order.
    element->AddChild(m_alphaCurve->GetXML(StringCurveAlpha));
    element->AddChild(m_colorCurve->GetXML(StringCurveColor));
    return element;
}

bool CCurveColor::SetXML(const CFileDataSimpleXMLNodePtr& element)
{
    if (!element || !(element->m_name == StringCurveColorElement))
        return false;
    // Emptied up front, so a track that the element lacks ends without nodes instead of keeping
    // its old ones.
    m_alphaCurve->Clear();
    m_colorCurve->Clear();
    for (const CFileDataSimpleXMLNodePtr& child : element->m_children)
    {
        if (!(child->m_name == StringCurveElement))
            continue;
        // Other ids are skipped without failing; if an id repeats, the last one wins, since each
        // SetXML replaces the nodes.
        const String id = child->GetProperty(StringCurveId, StringEmpty);
        bool read = true;
        if (id == StringCurveColor)
            read = m_colorCurve->SetXML(child);
        else if (id == StringCurveAlpha)
            read = m_alphaCurve->SetXML(child);
        if (!read)
            return false;
    }
    // Must follow the reading, because the track's SetXML sets the flag from its own attribute and
    // clears it when absent. Distance then measures both tracks along x alone.
    m_colorCurve->SetUseXAsTime(true);
    m_alphaCurve->SetUseXAsTime(true);
    return true;
}
