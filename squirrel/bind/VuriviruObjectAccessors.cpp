/*
 * Lets scripts read and change the nodes of a vuriviru tree through small free functions that take
 * the node as their first argument. RegisterVuriviruObjectAccessors binds them, next to some of
 * the node's own methods, under script names and passes CVuriviru::LiveObject along as the check
 * on the receiver. Setters for values driven by a curve go through SetConstant, which replaces the
 * curve's nodes, while plain fields are written directly. Getters that return text pass it through
 * Kept and so share one buffer.
 */
#include "squirrel/bind/VuriviruObjectAccessors.h"

#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/reflection/Curves.h"
#include "engine/vuriviru/VuriviruObject.h"
#include "engine/vuriviru/VuriviruVars.h"
#include "squirrel/bind/ScriptMethods.h"
#include "squirrel/bind/ScriptText.h"
#include "squirrel/bind/VuriviruManager.h"

#include <initializer_list>

namespace SquirrelBind
{
namespace
{
using O = CVuriviruObject;
// Two pi. Scripts give angles in radians, while the rotation curve holds whole turns.
constexpr float RadiansPerTurn = 6.2831855f;

// Makes sure the node owns the curve, then makes it the given plain nodes.
void SetConstant(O* object, CVuriviruCurvePtr& curve, std::initializer_list<Vec2> nodes)
{
    // Has to come before Clear, which goes through the pointer: a node's curve can be null, as the
    // test in GetPosition shows.
    object->CheckCurve(curve);
    curve->Clear();
    for (const Vec2& node : nodes)
        curve->AddNode(node, false, -1.0f);
}

// With d_vuriviru above 3 a name that finds nothing is logged.
O* Found(O* object, const char* name, bool visibleOnly, const char* missing)
{
    // Only the raw pointer leaves this function, so the caller gets no ownership of the item.
    O* item = object->FindItem(StringOf(name), visibleOnly).Get();
    // The parameter missing is itself the format string, so each caller's text must hold exactly
    // one %s, for the name.
    if (!item && VDebugVuriviru.GetInt() > 3)
        GLogSystem.PrintF(nullptr, LOG_ERROR, missing, TextOrEmpty(name));
    return item;
}
O* FindItem(O* object, const char* name)
{
    return Found(object, name, false, "CVuriviruObject::FindItem4Squirrel: Cannot find item %s\n");
}
O* FindItemVisible(O* object, const char* name)
{
    return Found(object, name, true, "CVuriviruObject::FindItemVisible4Squirrel: Cannot find item %s\n");
}
O* CreateItem(O* object, const char* name) { return object->CreateItem(StringOf(name)).Get(); }
bool DeleteChild(O* object, O* child)
{
    // The child is an argument and not the receiver, so it gets its own liveness check here. When
    // that yields null the method returns false and the parent is left alone.
    child = CVuriviru::LiveObject(child);
    return child && object->DeleteChild(CVuriviruObjectPtr(child));
}
void DeleteChildren(O* object) { object->DeleteChildren(); }
// Copies the text into one static buffer, because callers such as GetFullName may pass a temporary
// whose characters would be gone after the return. Each call overwrites the last text, so a
// returned pointer has to be used or copied before the next getter that comes through here.
const char* Kept(const String& text)
{
    static String kept;
    kept = text;
    return kept.c_str();
}
const char* GetFullName(O* object) { return Kept(object->GetFullName()); }
// Level 0 is the direct parent, 1 the parent's parent, and so on; a negative level acts like 0.
// The walk stops at the first missing parent, so asking for more levels than the tree has gives
// null.
O* GetParent(O* object, int levels)
{
    O* ancestor = object->m_parent.Get();
    for (int i = 0; i < levels && ancestor; ++i)
        ancestor = ancestor->m_parent.Get();
    return ancestor;
}
const char* GetParentName(O* object, int levels)
{
    // A missing ancestor becomes an empty String, so scripts receive "" and never a null pointer.
    const O* ancestor = GetParent(object, levels);
    return Kept(ancestor ? ancestor->id : String());
}

void SetStartDelta(O* object, float start) { object->m_startDelta = start; }
void SetDeltaLength(O* object, float length) { object->m_deltaLength = length; }
float GetDelta(O* object) { return object->m_delta - object->timeline_start; }
bool IsVisible(O* object) { return object->IsVisible(); }
bool IsReversed(O* object) { return object->timeline_reversedp; }
// Writes the same flag that the script variable visible exposes. IsVisible does not read that flag
// here but asks the node's own method.
void SetVisible(O* object, bool visible) { object->visible = visible; }
void SetVisibleOriginal(O* object, bool visible) { object->m_visibleOriginal = visible; }

// Reads base_size, the value SetSize stores; the size of the node's rectangle comes from
// GetRectSize instead.
float GetSizeX(O* object) { return object->base_size.x; }
float GetSizeY(O* object) { return object->base_size.y; }
void SetSize(O* object, float x, float y) { object->base_size = Vec2(x, y); }
Vec3 GetPosition(O* object)
{
    // Only a curve with exactly one node, as SetPosition leaves it, counts as a position. A
    // missing, empty or animated curve reads as (0, 0), so a script can't tell these from a node
    // placed at the origin.
    const bool single = object->position && object->position->m_nodes.Count() == 1;
    const Vec2 at = single ? object->position->m_nodes[0].m_value : Vec2(0.0f, 0.0f);
    return Vec3(at.x, at.y, 0.0f);
}
Vec3 GetRectPosition(O* object)
{
    // The node gives two coordinates; scripts receive a Vec3 whose z is always 0.
    const Vec2 at = object->GetRectPosition();
    return Vec3(at.x, at.y, 0.0f);
}
Vec3 GetRectSize(O* object)
{
    const Vec2 size = object->GetRectSize();
    return Vec3(size.x, size.y, 0.0f);
}
void SetVerticalAnchor(O* object, const char* name)
{
    const String anchor = StringOf(name);
    // Assigns only when the name differs, so setting the same anchor again leaves the field
    // untouched. The horizontal anchor and the texture follow the same pattern.
    if (object->anchor_vertical != anchor)
        object->anchor_vertical = anchor;
}
void SetHorizontalAnchor(O* object, const char* name)
{
    const String anchor = StringOf(name);
    if (object->anchor_horizontal != anchor)
        object->anchor_horizontal = anchor;
}
// Colour and alpha are read from m_absolute, not from the colours and the curve that the setters
// write, so a value just set is not necessarily the one returned.
unsigned GetColor(O* object) { return object->m_absolute.m_color; }
float GetAlpha(O* object) { return object->m_absolute.m_alpha; }
void SetOutlineEnabled(O* object, bool on) { object->sprite_outline_enabled = on; }
void SetTexture(O* object, const char* name)
{
    const String texture = StringOf(name);
    if (object->sprite != texture)
        object->sprite = texture;
}
const char* GetTexture(O* object) { return Kept(object->sprite); }
// FromLocString's result is turned into plain characters that outlive this call only because Kept
// copies them.
const char* GetText(O* object) { return Kept(String::FromLocString(object->text)); }
void SetText(O* object, const char* key) { object->SetText(StringOf(key)); }
void SetTextPrintf1(O* object, const char* key, const char* p1) { object->SetTextPrintf1(StringOf(key), StringOf(p1)); }
void SetTextPrintf2(O* object, const char* key, const char* p1, const char* p2)
{
    object->SetTextPrintf2(StringOf(key), StringOf(p1), StringOf(p2));
}
void SetTextPrintf3(O* object, const char* key, const char* p1, const char* p2, const char* p3)
{
    object->SetTextPrintf3(StringOf(key), StringOf(p1), StringOf(p2), StringOf(p3));
}
void SetAnimName(O* object, const char* name) { object->SetAnimName(StringOf(name)); }
// True for a node whose tree has stopped as well as for null. It is registered as a static
// function, so a script can ask about such a node without failing the receiver check first.
bool IsNullObject(O* object) { return CVuriviru::LiveObject(object) == nullptr; }

// The variables' reads and writes, on a node of a playing tree only: a
// stopped tree's nodes may be gone.
template <SQNativeFunction Access>
SQInteger LiveVariable(HSQUIRRELVM vm)
{
    // In a native Squirrel call, stack index 1 holds the receiver. The pointer must not be
    // dereferenced until LiveObject has accepted it, since the node may already be destroyed.
    auto* node = static_cast<O*>(SqPlus::GetInstancePointer(vm, 1, SqPlus::ClassType<O>::Get()));
    if (!CVuriviru::LiveObject(node))
        return sq_throwerror(vm, "Invalid Instance Type");
    // Access is a template argument, so each instantiation is a plain native function whose
    // address RawFunc can take.
    return Access(vm);
}

// The offset of the working visibility within a node.
size_t VisibleOffset()
{
    // Measured on a real object, because offsetof is only guaranteed for standard-layout types.
    // The probe is built and destroyed on each call; registration calls this once.
    const CVuriviruObject probe;
    return static_cast<size_t>(reinterpret_cast<const char*>(&probe.visible) - reinterpret_cast<const char*>(&probe));
}
// Stores all 32 bits as given, whereas SetColorWithAlpha masks off the top byte before writing the
// same entry.
void SetStartColor(O* object, unsigned colour) { object->colors[0] = colour; }
void SetEndColor(O* object, unsigned colour) { object->colors[1] = colour; }
unsigned GetStartColor(O* object) { return object->colors[0]; }
unsigned GetEndColor(O* object) { return object->colors[1]; }
void SetColorFromParent(O* object, bool on) { object->color_from_parent = on; }
void SetAlphaAbsolute(O* object, bool on) { object->alpha_absolute = on; }
void SetAlphaTestEnabled(O* object, bool on) { object->alpha_test_enabled = on; }
void SetIntensityPower(O* object, float power) { object->intensity_power = power; }

// Both coordinates go into the value of a single node. The setters of single numbers below keep
// the first component for the place on the curve and put the number in the second.
void SetPosition(O* object, float x, float y) { SetConstant(object, object->position, {Vec2(x, y)}); }
void SetRotation(O* object, float angle)
{
    // An angle of 3.1415927 is stored as 0.5, half a turn.
    SetConstant(object, object->rotation, {Vec2(0.0f, angle / RadiansPerTurn)});
}
void SetScale(O* object, float scale)
{
    // Cleared here and set in SetScaleXY, so the flag always tells which of the two was called
    // last. The scale_y curve keeps its old nodes.
    object->scale_two_dimensions = false;
    SetConstant(object, object->scale, {Vec2(0.0f, scale)});
}
void SetScaleXY(O* object, float x, float y)
{
    object->scale_two_dimensions = true;
    // The x scale goes into the same curve that SetScale uses; only y has a curve of its own.
    SetConstant(object, object->scale, {Vec2(0.0f, x)});
    SetConstant(object, object->scale_y, {Vec2(0.0f, y)});
}
void SetAlpha(O* object, float alpha) { SetConstant(object, object->alpha, {Vec2(0.0f, alpha)}); }
void BlendAlpha(O* object, float from, float to)
{
    // Two nodes, at 0 and at 1 along the curve: BlendAlpha(0.2, 0.8) leaves (0, 0.2) and (1, 0.8).
    // Whatever the curve held before is gone.
    SetConstant(object, object->alpha, {Vec2(0.0f, from), Vec2(1.0f, to)});
}
void SetAlphaTest(O* object, float reference) { SetConstant(object, object->alpha_test_ref, {Vec2(0.0f, reference)}); }
void SetAlphaTest2(O* object, float from, float to)
{
    // Same layout as BlendAlpha, with the alpha test reference running from the first value to the
    // second.
    SetConstant(object, object->alpha_test_ref, {Vec2(0.0f, from), Vec2(1.0f, to)});
}
void SetColorPosition(O* object, float position) { SetConstant(object, object->color, {Vec2(0.0f, position)}); }
void SetTextureUVs(O* object, float u0, float v0, float u1, float v1)
{
    // Each corner has its own curve, with u and v together in one node, as for the position.
    SetConstant(object, object->uv_left_top, {Vec2(u0, v0)});
    SetConstant(object, object->uv_right_bottom, {Vec2(u1, v1)});
}

// Taking the member as a template argument gives one plain function per curve, which is the form
// AddCheckedMethod needs.
template <CVuriviruCurvePtr O::*Curve>
CCurve2D* GetCurve(O* object)
{
    // Without this a script could receive null for a curve the node does not have yet. It also
    // means that asking for a curve may change the node.
    object->CheckCurve(object->*Curve);
    // The node keeps ownership; the script works on the node's own curve, not on a copy.
    return (object->*Curve).Get();
}
} // namespace

namespace CVuriviruObjectAccessors
{
bool IsFinal(CVuriviruObject* object)
{
    // A repeat count below 1 means endless looping, which is never final. With a count of 3 the
    // timeline is final once m_loopCount reaches 3; the time within the loop plays no part.
    if (object->timeline_loop)
        return object->timeline_loops_repeat >= 1 && object->m_loopCount >= object->timeline_loops_repeat;
    const float start = object->GetDeltaStart();
    // The end itself is not yet final: with start 1 and length 2, m_delta 3.0 gives false and 3.1
    // gives true.
    if (object->m_delta > object->GetDeltaLength() + start)
        return true;
    // A reversed timeline runs towards its start, so it is also final once it has dropped below
    // it.
    return object->timeline_reversedp && start > object->m_delta;
}

void SetColorWithAlpha(CVuriviruObject* object, unsigned argb)
{
    // For 0x80FF0000 the start colour becomes 0xFF0000 and the alpha 128 / 255, about 0.502. The
    // end colour, colors[1], is not touched.
    object->colors[0] = argb & 0xFFFFFFu;
    SetConstant(object, object->alpha, {Vec2(0.0f, static_cast<float>(argb >> 24) / 255.0f)});
}
} // namespace CVuriviruObjectAccessors

void RegisterVuriviruObjectAccessors()
{
    // The check handed to every AddCheckedMethod below; a method registered without it would run
    // on nodes of stopped trees.
    constexpr auto Live = &CVuriviru::LiveObject;
    // Scripts can't construct nodes through this class; they get them from the look-ups, from
    // CreateItem or from another node.
    SqPlus::SQClassDefNoConstructor<O> object("CVuriviruObject");
    // These are static, so they have no receiver to check and can be called when the script holds
    // no node at all.
    object.StaticFunc(&Null<O>, "Null")
        .StaticFunc(&IsNullObject, "IsNull")
        .StaticFunc(&CVuriviru::GetById, "GetById")
        .StaticFunc(&CVuriviru::GetByPointer, "GetByPointer");
    // Script names and C++ names cross here: the script's ForceStart is ForceStartEx, while
    // ForceStart is reached as ForceStartComplex. Existing scripts depend on the strings, so
    // rename neither side by analogy.
    AddCheckedMethod<O, &O::ForceStartEx, Live>(object, "ForceStart");
    AddCheckedMethod<O, &SetStartDelta, Live>(object, "SetStartDelta");
    AddCheckedMethod<O, &O::ForceStart, Live>(object, "ForceStartComplex");
    AddCheckedMethod<O, &O::ForceStartReversed, Live>(object, "ForceStartReversed");
    AddCheckedMethod<O, &O::ForceStartWithDelta, Live>(object, "ForceStartWithDelta");
    AddCheckedMethod<O, &SetTextPrintf1, Live>(object, "SetTextPrintf1");
    AddCheckedMethod<O, &SetTextPrintf2, Live>(object, "SetTextPrintf2");
    AddCheckedMethod<O, &SetTextPrintf3, Live>(object, "SetTextPrintf3");
    AddCheckedMethod<O, &SetColorFromParent, Live>(object, "SetColorFromParent");
    AddCheckedMethod<O, &O::SetPaused, Live>(object, "SetPaused");
    AddCheckedMethod<O, &IsVisible, Live>(object, "IsVisible");
    AddCheckedMethod<O, &IsReversed, Live>(object, "IsReversed");
    AddCheckedMethod<O, &SetVisible, Live>(object, "SetVisible");
    AddCheckedMethod<O, &SetVisibleOriginal, Live>(object, "SetVisibleOriginal");
    AddCheckedMethod<O, &CVuriviruObjectAccessors::IsFinal, Live>(object, "IsFinal");
    AddCheckedMethod<O, &O::ForceStop, Live>(object, "ForceStop");
    // The script names are SizeX and SizeY, without the Get of the functions behind them.
    AddCheckedMethod<O, &GetSizeX, Live>(object, "SizeX");
    AddCheckedMethod<O, &GetSizeY, Live>(object, "SizeY");
    AddCheckedMethod<O, &O::IsHovered, Live>(object, "IsHovered");
    AddCheckedMethod<O, &FindItem, Live>(object, "FindItem");
    AddCheckedMethod<O, &FindItemVisible, Live>(object, "FindItemVisible");
    AddCheckedMethod<O, &CreateItem, Live>(object, "CreateItem");
    AddCheckedMethod<O, &DeleteChild, Live>(object, "DeleteChild");
    AddCheckedMethod<O, &DeleteChildren, Live>(object, "DeleteChildren");
    AddCheckedMethod<O, &GetFullName, Live>(object, "GetFullName");
    AddCheckedMethod<O, &GetParentName, Live>(object, "GetParentName");
    AddCheckedMethod<O, &GetParent, Live>(object, "GetParent");
    AddCheckedMethod<O, &SetDeltaLength, Live>(object, "SetDeltaLength");
    AddCheckedMethod<O, &SetSize, Live>(object, "SetSize");
    AddCheckedMethod<O, &SetScale, Live>(object, "SetScale");
    AddCheckedMethod<O, &SetScaleXY, Live>(object, "SetScaleXY");
    AddCheckedMethod<O, &SetStartColor, Live>(object, "SetStartColor");
    AddCheckedMethod<O, &SetEndColor, Live>(object, "SetEndColor");
    AddCheckedMethod<O, &GetStartColor, Live>(object, "GetStartColor");
    AddCheckedMethod<O, &GetEndColor, Live>(object, "GetEndColor");
    AddCheckedMethod<O, &SetColorPosition, Live>(object, "SetColorPosition");
    AddCheckedMethod<O, &GetColor, Live>(object, "GetColor");
    AddCheckedMethod<O, &GetAlpha, Live>(object, "GetAlpha");
    AddCheckedMethod<O, &SetPosition, Live>(object, "SetPosition");
    AddCheckedMethod<O, &GetPosition, Live>(object, "GetPosition");
    AddCheckedMethod<O, &SetRotation, Live>(object, "SetRotation");
    AddCheckedMethod<O, &SetAlpha, Live>(object, "SetAlpha");
    AddCheckedMethod<O, &SetAlphaTest, Live>(object, "SetAlphaTest");
    AddCheckedMethod<O, &SetAlphaTest2, Live>(object, "SetAlphaTest2");
    AddCheckedMethod<O, &CVuriviruObjectAccessors::SetColorWithAlpha, Live>(object, "SetColorWithAlpha");
    AddCheckedMethod<O, &SetText, Live>(object, "SetText");
    AddCheckedMethod<O, &BlendAlpha, Live>(object, "BlendAlpha");
    AddCheckedMethod<O, &SetAlphaAbsolute, Live>(object, "SetAlphaAbsolute");
    AddCheckedMethod<O, &SetTexture, Live>(object, "SetTexture");
    AddCheckedMethod<O, &SetTextureUVs, Live>(object, "SetTextureUVs");
    AddCheckedMethod<O, &SetIntensityPower, Live>(object, "SetIntensityPower");
    AddCheckedMethod<O, &SetAlphaTestEnabled, Live>(object, "SetAlphaTestEnabled");
    AddCheckedMethod<O, &SetOutlineEnabled, Live>(object, "SetOutlineEnabled");
    AddCheckedMethod<O, &GetTexture, Live>(object, "GetTexture");
    AddCheckedMethod<O, &GetText, Live>(object, "GetText");
    AddCheckedMethod<O, &SetAnimName, Live>(object, "SetAnimName");
    AddCheckedMethod<O, &GetDelta, Live>(object, "GetDelta");
    AddCheckedMethod<O, &GetRectPosition, Live>(object, "GetRectPosition");
    AddCheckedMethod<O, &GetRectSize, Live>(object, "GetRectSize");
    AddCheckedMethod<O, &SetVerticalAnchor, Live>(object, "SetVerticalAnchor");
    AddCheckedMethod<O, &SetHorizontalAnchor, Live>(object, "SetHorizontalAnchor");
    // Each curve needs its own instantiation; a curve not listed here can't be fetched by scripts.
    AddCheckedMethod<O, &GetCurve<&O::position>, Live>(object, "GetPositionCurve");
    AddCheckedMethod<O, &GetCurve<&O::speed>, Live>(object, "GetSpeedCurve");
    AddCheckedMethod<O, &GetCurve<&O::rotation>, Live>(object, "GetRotationCurve");
    AddCheckedMethod<O, &GetCurve<&O::alpha>, Live>(object, "GetAlphaCurve");
    AddCheckedMethod<O, &GetCurve<&O::color>, Live>(object, "GetColorCurve");
    // The variable's own _get and _set give way to the checked ones.
    object.Var<bool>(VisibleOffset(), "visible")
        .RawFunc(&LiveVariable<&SqPlus::setInstanceVarFunc>, "_set", "*")
        .RawFunc(&LiveVariable<&SqPlus::getInstanceVarFunc>, "_get", "*");
}
} // namespace SquirrelBind
