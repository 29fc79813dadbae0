// CPPVec and CPPQuat. The orientation functions build a basis as the rows
// (or columns) of a rotation matrix and take its quaternion; the orders of
// rows, columns and signs are the scripts' contract, so each is spelled out
// where it is built. Degenerate inputs are those whose components are all at
// most kDegenerateLength in magnitude.
#include "squirrel/bind/VectorTypes.h"

#include "core/log/Log.h"
#include "core/math/Matrix.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptObject.h"
#include "squirrel/host/SqPlusDispatch.h"
#include "squirrel/host/SquirrelVM.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

namespace SquirrelBind
{
namespace
{
constexpr float HalfPi = 1.5707964f;
constexpr float OneDegree = 0.017453292f;

bool NearZero(float x, float y, float z)
{
    return std::fabs(x) <= kDegenerateLength && std::fabs(y) <= kDegenerateLength && std::fabs(z) <= kDegenerateLength;
}

// An axis not parallel to v.
Vec3 AuxiliaryAxis(const Vec3& v)
{
    const float a = std::fabs(v.x), b = std::fabs(v.y), c = std::fabs(v.z);
    if (b > a && c > a)
        return Vec3(1.0f, 0.0f, 0.0f);
    return c > b ? Vec3(0.0f, 1.0f, 0.0f) : Vec3(0.0f, 0.0f, 1.0f);
}

// v divided by its length when that is above kDegenerateLength, else v.
Vec3 NormalisedIfLong(const Vec3& v)
{
    const float length = v.Length();
    return length > kDegenerateLength ? v / length : v;
}

// The quaternion of the matrix whose rows are r0, r1, r2.
Quaternion RowsQuaternion(const Vec3& r0, const Vec3& r1, const Vec3& r2)
{
    Matrix m = Matrix::Identity();
    const Vec3* rows[3] = {&r0, &r1, &r2};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m(r, c) = (*rows[r])[c];
    return Quaternion(m);
}

// The value of a new instance: its block, set as the instance's own.
template <class T>
void SetOwnedValue(HSQUIRRELVM vm, const T& value, SQReleaseHook release)
{
    T* block = static_cast<T*>(sq_malloc(sizeof(T)));
    new (block) T(value);
    sq_setinstanceup(vm, 1, block);
    sq_setreleasehook(vm, 1, release);
}

float FloatArgument(HSQUIRRELVM vm, SQInteger idx)
{
    SQFloat value = 0.0f;
    sq_getfloat(vm, idx, &value);
    return value;
}
} // namespace

SQInteger ConstructVector(HSQUIRRELVM vm)
{
    Vec3 value(0.0f, 0.0f, 0.0f);
    switch (sq_gettop(vm))
    {
        case 4: value = Vec3(FloatArgument(vm, 2), FloatArgument(vm, 3), FloatArgument(vm, 4)); break;
        case 2: value = CScriptObject::CopyFromStack(2).GetVector(); break;
        case 1: break;
        default: return sq_throwerror(vm, "Invalid Vector Constructor arguments");
    }
    SetOwnedValue(vm, value, &ReleaseVector);
    return 0;
}

SQInteger ConstructQuaternion(HSQUIRRELVM vm)
{
    Quaternion value = Quaternion::Identity();
    switch (sq_gettop(vm))
    {
        case 5:
            value = Quaternion(FloatArgument(vm, 2), FloatArgument(vm, 3), FloatArgument(vm, 4), FloatArgument(vm, 5));
            break;
        case 2: value = CScriptObject::CopyFromStack(2).GetQuaternion(); break;
        case 1: break;
        default: return sq_throwerror(vm, "Invalid Quaternion Constructor arguments");
    }
    SetOwnedValue(vm, value, &ReleaseQuaternion);
    return 0;
}

SQInteger ReleaseVector(SQUserPointer value, SQInteger)
{
    if (value)
        sq_free(value, sizeof(Vec3));
    return 0;
}

SQInteger ReleaseQuaternion(SQUserPointer value, SQInteger)
{
    if (value)
        sq_free(value, sizeof(Quaternion));
    return 0;
}

Vec3 YawPitch2Vec(float x, float y, float z)
{
    const float h = std::sqrt(x * x + y * y);
    float c = x / h;
    c = std::isnan(c) ? 1.0f : std::clamp(c, -1.0f, 1.0f); // x = y = 0 looks along +x
    float yaw = std::acos(c);
    if (0.0f * x - y < 0.0f)
        yaw = -yaw;
    yaw += HalfPi;
    const double pitch = std::atan2(static_cast<double>(z), static_cast<double>(h));
    return Vec3(yaw / OneDegree, static_cast<float>(-pitch / OneDegree), 0.0f);
}

Quaternion VectorToZOrientation(float x, float y, float z)
{
    const Vec3 up(0.0f, 0.0f, 1.0f);
    const Vec3 r = Cross(Vec3(x, y, z), up).Normalized(); // (y, -x, 0) made unit, else +x
    const Vec3 u = Cross(up, r);
    return RowsQuaternion(r, u, up);
}

Quaternion VectorToOrientation(float x, float y, float z)
{
    Vec3 v(x, y, z);
    if (NearZero(x, y, z))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "VectorToOrientation: Vector close to zero!\n");
        v = Vec3(0.0f, 0.0f, 1.0f);
    }
    const Vec3 s = Cross(v, AuxiliaryAxis(v)).Normalized();
    const Vec3 t = Cross(v, s);
    return RowsQuaternion(-s, v, t);
}

Quaternion QuaternionFromNormal(float x, float y, float z)
{
    Vec3 n(-x, -y, -z);
    if (NearZero(x, y, z))
    {
        if (SquirrelVM::_VM)
            CScriptInterface::Debug_PrintStack();
        GLogSystem.PrintF(nullptr, LOG_WARNING, "QuaternionFromNormal: Vector close to zero! %f %f %f\n", x, y, z);
        n = Vec3(0.0f, 0.0f, -1.0f);
    }
    const Vec3 c = Cross(n, AuxiliaryAxis(n));
    const Vec3 f = NormalisedIfLong(-n);
    const Vec3 t = NormalisedIfLong(Cross(c, f));
    const Vec3 u = Cross(f, t);
    // The columns t, u, f.
    const Quaternion q = RowsQuaternion(Vec3(t.x, u.x, f.x), Vec3(t.y, u.y, f.y), Vec3(t.z, u.z, f.z));
    return Quaternion(-q.w, q.x, q.y, q.z);
}

void RegisterVectorTypes()
{
    SqPlus::SQClassDef<Vec3>("CPPVec")
        .RawFunc(&ConstructVector, "constructor", "*")
        .Var<float>(offsetof(Vec3, x), "X")
        .Var<float>(offsetof(Vec3, y), "Y")
        .Var<float>(offsetof(Vec3, z), "Z")
        .StaticFunc(&YawPitch2Vec, "GetRotationTo");
    SqPlus::SQClassDef<Quaternion>("CPPQuat")
        .RawFunc(&ConstructQuaternion, "constructor", "*")
        .Var<float>(offsetof(Quaternion, x), "X")
        .Var<float>(offsetof(Quaternion, y), "Y")
        .Var<float>(offsetof(Quaternion, z), "Z")
        .Var<float>(offsetof(Quaternion, w), "W")
        .StaticFunc(&QuaternionFromNormal, "QuaternionFromNormal")
        .StaticFunc(&VectorToZOrientation, "VectorToZOrientation")
        .StaticFunc(&VectorToOrientation, "VectorToOrientation");
}
} // namespace SquirrelBind
