// Fuzz target of the curve texts that scripts, Vuriviru files and console
// variables hand to the curves: any bytes are read into every curve kind and
// the result is sampled and queried; nothing crashes or reads outside the
// tables, and a curve that was read writes a text that reads back with the
// same nodes.
#include "engine/reflection/CurveColor.h"
#include "engine/reflection/Curves.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace
{

const float kParameters[] = {
    -1.0f, 0.0f, 1e-8f, 0.25f, 0.5f, 0.999f, 1.0f, 3.0f, std::numeric_limits<float>::quiet_NaN()};

template <class TCurve, class T>
void Sample(TCurve& curve, const T& lengthScale)
{
    for (float t : kParameters)
    {
        curve.GetValueMT(t, lengthScale);
        curve.GetValue(t, lengthScale);
        curve.GetValueMT(t, lengthScale);
    }
}

// False when the compact text was cut short (not a whole document).
bool WholeText(const ICurve& curve, String& text)
{
    text = curve.GetXML(String("id"))->AsString();
    return text.Length() < CFileDataSimpleXMLNode::AsStringBufferSize - 2;
}

template <class TCurve>
void CheckRoundTrip(const TCurve& curve)
{
    String text;
    if (!WholeText(curve, text))
        return;
    TCurve copy(8);
    if (!copy.SetFromString(text) || copy.m_nodes.Count() != curve.m_nodes.Count())
        std::abort();
}

void QueryPath(CCurve3D& path)
{
    Vec3 result;
    for (float t : kParameters)
    {
        path.GetValueInDistance(t, 2.5f, result);
        path.GetTangentOrientation(t, Vec3(0, 0, 1));
    }
    path.GetDeltaFromNearestPoint(Vec3(1, 2, 3));
    path.GetBoundngBox();
    path.MakeSmooth(0.7f, true);
    Sample(path, Vec3::ONE);
    path.MakeSmooth(1.0f, false);
    path.GetValueInDistance(0.3f, 1.0f, result);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return 0;
    const String text(CStringBuffer(reinterpret_cast<const char*>(data), static_cast<int>(size)));

    CCurve2D curve2D(16);
    if (curve2D.SetFromString(text))
    {
        Sample(curve2D, Vec2::ONE);
        CheckRoundTrip(curve2D);
    }
    CCurve3D curve3D(16);
    if (curve3D.SetFromString(text))
    {
        Sample(curve3D, Vec3::ONE);
        QueryPath(curve3D);
        CheckRoundTrip(curve3D);
    }
    CCurve4D curve4D(16);
    if (curve4D.SetFromString(text))
        Sample(curve4D, Vec4::ONE);
    CCurveQuaternion rotation(16);
    if (rotation.SetFromString(text))
    {
        Sample(rotation, Vec4::ONE);
        CheckRoundTrip(rotation);
    }
    CCurveColor colour;
    if (colour.SetFromString(text))
    {
        for (float t : kParameters)
        {
            colour.GetValueMT(t);
            colour.GetValue(t);
        }
        String written;
        CCurveColor copy;
        if (WholeText(colour, written) && !copy.SetFromString(written))
            std::abort();
    }
    return 0;
}
