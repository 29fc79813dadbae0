/*
 * Lets scripts build and read curves in two ways: by number through the curves manager, and
 * directly on a CCurve2D object. The numbered functions keep no state; they pack loose floats into
 * vectors and quaternions and pass them to GCurvesManager, which holds the curves. A script
 * creates a curve, keeps the id it gets, adds nodes under that id and then reads values at a given
 * t. RegisterManager and RegisterCurve2D put the two sets on separate script classes.
 */
#include "squirrel/bind/CurveManager.h"

#include "core/base/String.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/reflection/Curves.h"
#include "engine/reflection/CurvesManager.h"
#include "squirrel/bind/ScriptMethods.h"
#include "squirrel/bind/ScriptText.h"

namespace SquirrelBind
{
namespace CCurveManager
{
namespace
{
// An empty type that only gives the script class a C++ type to be registered under; its functions
// are all static.
struct SCurvesManagerClass
{
};

// A plain node: no bezier or smooth flags, no tangents and no time.
void AddSimpleNode(CCurve2D* curve, float x, float y, bool isBreak) { curve->AddNode(Vec2(x, y), isBreak, -1.0f); }
// A free function with the curve as its first parameter, the form in which RegisterCurve2D hands
// functions to AddCheckedMethod.
void ClearCurve(CCurve2D* curve) { curve->Clear(); }
} // namespace

int CreateCurve3D(int samplesCount) { return GCurvesManager.CreateCurve3D(samplesCount); }

void AddNode3D(int id, float x, float y, float z, float nodeValue)
{
    // The flag before the value is always false for nodes added by scripts, and SetNode3D passes
    // the same.
    GCurvesManager.AddNode3D(id, Vec3(x, y, z), false, nodeValue);
}

void SetNode3D(int id, int nodeIndex, float x, float y, float z, float nodeValue)
{
    // Takes the node's index as well as the curve's id, so it addresses one node where AddNode3D
    // names only the curve.
    GCurvesManager.SetNode3D(id, nodeIndex, Vec3(x, y, z), false, nodeValue);
}

void MakeCurve3DSmooth(int id, float smoothness, bool closed)
{
    GCurvesManager.MakeCurve3DSmooth(id, smoothness, closed);
}

Vec3 GetValue3D(int id, float t) { return GCurvesManager.GetValue3D(id, t); }

Quaternion GetTangentOrientation(int id, float t, float x, float y, float z)
{
    return GCurvesManager.GetTangentOrientation(id, t, Vec3(x, y, z));
}

void DrawCurve3D(int id, float x, float y, float z, unsigned colour)
{
    GCurvesManager.DrawCurve3D(id, Vec3(x, y, z), colour);
}

int CreateCurveQuaternion(int samplesCount) { return GCurvesManager.CreateCurveQuaternion(samplesCount); }

void AddNodeQuaternion(int id, float w, float x, float y, float z)
{
    // Scripts give the quaternion with w first, in the order the constructor takes it.
    GCurvesManager.AddNodeQuaternion(id, Quaternion(w, x, y, z), false);
}

void AddNodeQuaternionWithLengthPosition(int id, float w, float x, float y, float z, float position)
{
    GCurvesManager.AddNodeQuaternionWithLengthPosition(id, Quaternion(w, x, y, z), position);
}

Quaternion GetValueQuaternion(int id, float t) { return GCurvesManager.GetValueQuaternion(id, t); }

int CreateCurve2D(const char* text) { return GCurvesManager.CreateCurve2D(StringOf(text)); }
int CreateCurveColor(const char* text) { return GCurvesManager.CreateCurveColor(StringOf(text)); }
// The manager answers with a point and only its y goes to the script: a result of (3, 7) is
// returned as 7.
float GetValue2D(int id, float t) { return GCurvesManager.GetValue2D(id, t).y; }
void DeleteCurve(int id) { GCurvesManager.DeleteCurve(id); }
// Shuts the manager's curves down as a whole instead of deleting by id, so a script should drop
// all the ids it holds.
void ClearAllCurves() { GCurvesManager.Shutdown(); }

void RegisterManager()
{
    // The class definition is a temporary that lives until the end of this chained statement,
    // which is long enough to register each function.
    SqPlus::SQClassDefNoConstructor<SCurvesManagerClass>("CCurvesManager")
        .StaticFunc(&CreateCurve2D, "CreateCurve2D")
        .StaticFunc(&CreateCurveColor, "CreateCurveColor")
        .StaticFunc(&DeleteCurve, "DeleteCurve")
        .StaticFunc(&GetValue2D, "GetValue2D")
        .StaticFunc(&CreateCurve3D, "CreateCurve3D")
        .StaticFunc(&ClearAllCurves, "ClearAllCurves")
        .StaticFunc(&DrawCurve3D, "DrawCurve3D")
        .StaticFunc(&AddNode3D, "AddNode3D")
        .StaticFunc(&SetNode3D, "SetNode3D")
        .StaticFunc(&MakeCurve3DSmooth, "MakeCurve3DSmooth")
        .StaticFunc(&GetValue3D, "GetValue3D")
        .StaticFunc(&GetTangentOrientation, "GetTangentOrientation")
        .StaticFunc(&CreateCurveQuaternion, "CreateCurveQuaternion")
        .StaticFunc(&AddNodeQuaternion, "AddNodeQuaternion")
        .StaticFunc(&AddNodeQuaternionWithLengthPosition, "AddNodeQuaternionWithLengthPosition")
        .StaticFunc(&GetValueQuaternion, "GetValueQuaternion");
}

void RegisterCurve2D()
{
    SqPlus::SQClassDefNoConstructor<CCurve2D> curve("CCurve2D");
    // The function is a template argument, so it is fixed at compile time and only the script name
    // is passed at run time.
    AddCheckedMethod<CCurve2D, &AddSimpleNode>(curve, "AddNode");
    AddCheckedMethod<CCurve2D, &ClearCurve>(curve, "Clear");
}
} // namespace CCurveManager
} // namespace SquirrelBind
