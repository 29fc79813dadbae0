// Light fragments and deferred lighting: every light record of the read list
// becomes a fragment with its volume matrices, inside flags, depth ranges
// and 64-bit key; the additive and modulator lists are sorted descending by
// key, so shadow casters come first and lights sharing shader, mesh and
// inside flags sit together. DLighting then draws them as volumes into the
// light accumulation target, one constant upload and one indexed draw per
// light, changing states, shader and mesh only where the key differs.
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/RenderLocal.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/ShaderRes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// Low key word: shader index low byte in bits 24-31, mesh in 16-23, the left eye's inside flag in
// 8-15 and the other eye's in 0-7. PrepareLightFragments takes only the two inside bytes from
// here; BatchDrawLights takes the whole word as its starting "previous" state.
constexpr uint32_t KeyLowStart = 0x00070202; // inside bytes 2 and mesh 7 match no light
// Also the near distance of the projector matrix in DLSetSpotlight and of the cube shadow depth
// terms in PutCubeShadowRows, so changing it alters those depth mappings as well as the volumes'
// reach.
constexpr float FarEnough = 0.1f;            // added to every volume's reach
// The longest blocks are a spot, or a point with a spot shadow, that has projector, shadow and
// clip box. For the spot: 10 base rows + 3 + 6 + 5 = 24. The writers do not check bounds, so
// adding rows means checking this size.
constexpr unsigned MaxLightRows = 32;        // the largest block (24 rows) with room

// 1 / x, and 0 for x = 0: a light whose range equals its inner range, or
// whose cone angles are equal, has no fall-off band; its factor is 0 rather
// than an infinity that would poison the shader.
float SafeReciprocal(float x) { return x != 0.0f ? 1.0f / x : 0.0f; }

// The weights sum to 1, so white of strength 2 gives 2; a negative colour gives a negative result.
float Luminance(const Vec4& c) { return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z; }

Vec4 Direction(const Vec3& v) { return Vec4(v, 0.0f); }

// The variant bits a light asks for, less those the shader table has no
// entry for: tubes and angle tubes have no shadow or projector variant,
// only points have spot shadows, and filtering needs some shadow.
uint32_t LightVariant(const CLightObject& light, bool modulator)
{
    // The result is the last index into m_deferredLightShaders. Requests are gathered first and
    // unsupported ones masked out afterwards.
    uint32_t variant = 0;
    if (light.m_castsShadow)
        variant |= 1;
    if (light.m_projectorTexture != 0)
        variant |= 2;
    if (light.m_clipBoxEnabled)
        variant |= 4;
    if (light.m_pointUsesSpotShadow)
        variant |= 8;
    if (VShadowsFiltering.GetInt() != 0 && (light.m_castsShadow || light.m_pointUsesSpotShadow))
        variant |= 16;
    if (modulator)
        variant |= 32;
    if (light.m_type == 2 || light.m_type == 3)
        variant &= ~3u;
    if (light.m_type != 0)
        variant &= ~8u;
    // Has to follow the two masks above, since they can remove the last shadow bit. A tube with
    // shadow and filtering starts as 1 + 16 = 17, becomes 16 after the tube mask and 0 here.
    if (!(variant & 9))
        variant &= ~16u;
    return variant;
}

uint16_t LightShaderIndex(const CLightObject& light, uint32_t variant)
{
    // There is no range check on type and subtype: PrepareLightFragments has already skipped
    // lights with either above 3. A null entry yields index 0.
    const CShaderRes* shader = GResourceSystem.m_deferredLightShaders[light.m_type][light.m_subtype][variant];
    return shader ? shader->GetRenderObjectIndex() : 0;
}

// Depth of a view-space point under the projection; fallback when the point
// is not in front of the near plane (clip z not positive).
float ProjectedDepth(const Matrix& proj, const Vec3& p, float fallback)
{
    // Callers pass 0 as the fallback for the near end and 1 for the far end, so a point that
    // cannot be projected widens the depth range instead of cutting the light off.
    const Vec4 clip = proj.Transform(Vec4(p, 1.0f));
    return clip.z > 0.0f ? clip.z / clip.w : fallback;
}

void SetInside(CLightRenderState& state, unsigned eye, bool inside)
{
    // DrawLightGeometry reads the flags back with the same shifts, so the two must change
    // together. The whole byte is replaced: 0x0202 with eye 0 inside becomes 0x0102.
    const unsigned shift = eye == 0 ? 8 : 0;
    state.m_low = (state.m_low & ~(0xFFu << shift)) | (uint32_t(inside ? 1 : 0) << shift);
}

// The volume's world matrix from its three axis rows and the position.
Matrix VolumeWorld(const Vec3& x, const Vec3& y, const Vec3& z, const Vec4& position)
{
    // Row-vector convention: the axes are rows 0 to 2 and the translation is row 3, so world *
    // viewProj applies the world matrix first.
    Matrix w = Matrix::Identity();
    const Vec3 rows[3] = {x, y, z};
    for (int r = 0; r < 3; ++r)
    {
        w(r, 0) = rows[r].x;
        w(r, 1) = rows[r].y;
        w(r, 2) = rows[r].z;
    }
    w.SetTranslation(position.Xyz());
    return w;
}

// Spots and tubes: the radial rows scaled, the axial row left for the shape.
Matrix AxialVolumeWorld(const CLightObject& light, float radial)
{
    // The length along m_axisY reaches the shader through the m_shape row instead, which is why
    // the spot and tube setups send that row and the point setup does not.
    return VolumeWorld(light.m_axisX * radial, light.m_axisY, light.m_axisZ * radial, light.m_position);
}

void PutMatrix(Vec4*& cursor, const Matrix& m)
{
    // The cursor is taken by reference and moves on four rows, so the next write follows directly.
    // Rows go out as stored, not transposed.
    for (int r = 0; r < 4; ++r)
        *cursor++ = m.Row(r);
}

Vec4 ColourRow(const CLightObject& light, float specularMultiplier)
{
    // A light with negative intensity gives negative colour and a negative specular term in w.
    const Vec4 c = light.m_color * light.m_intensity;
    return {c.x, c.y, c.z, Luminance(c) * light.m_specularIntensity * specularMultiplier};
}

Vec4 SubtypeRow(const CLightObject& light)
{
    const Vec4 c = light.m_subtypeColor * light.m_intensity;
    return {c.x, c.y, c.z, light.m_subtypeParam};
}

float RangeFactor(const CLightObject& light) { return SafeReciprocal(light.m_range - light.m_innerRange); }

float ConeFactor(const CLightObject& light)
{
    // Negative when the outer angle is the larger, as the cosine falls with the angle; the signs
    // in ConeRangeRow rely on this.
    return SafeReciprocal(std::cos(light.m_outerAngle) - std::cos(light.m_innerAngle));
}

Vec4 ConeRangeRow(const CLightObject& light)
{
    // Scale and offset pairs for two linear fall-offs. Range 10 and inner range 6 give a = 0.25,
    // so -0.25 * d + 2.5 is 1 at distance 6, 0.5 at 8 and 0 at 10. Cosines 0.5 outer and 0.75
    // inner give f = -4, so 4 * c - 2 is 0 at the outer angle and 1 at the inner.
    const float a = RangeFactor(light);
    const float f = ConeFactor(light);
    return {-a, -f, light.m_range * a, f * std::cos(light.m_outerAngle)};
}

// A right-handed look-at from eye along d with up u, as the shadow faces use.
Matrix ProjectorView(const Vec3& eye, const Vec3& d, const Vec3& u)
{
    // A vector too short to normalise is returned as it is, so an up vector parallel to d gives a
    // near-zero x axis rather than a division by zero.
    const auto normalised = [](const Vec3& v) { return v.Length() > kDegenerateLength ? v / v.Length() : v; };
    // The view looks down its negative z axis, hence -d; Cross(u, z) and then Cross(z, x) keep the
    // basis right-handed.
    const Vec3 z = normalised(-d);
    const Vec3 x = normalised(Cross(u, z));
    const Vec3 y = Cross(z, x);
    Matrix m = Matrix::Identity();
    for (int r = 0; r < 3; ++r)
    {
        m(r, 0) = x[r];
        m(r, 1) = y[r];
        m(r, 2) = z[r];
    }
    // The rotation is stored transposed (axes in columns), so the translation is the eye position
    // projected on each axis and negated; the eye itself maps to the origin.
    m(3, 0) = -Dot(x, eye);
    m(3, 1) = -Dot(y, eye);
    m(3, 2) = -Dot(z, eye);
    return m;
}

// The cube rows (view-to-world rotation, strength, the face tiles) of a
// point light's shadow.
void PutCubeShadowRows(Vec4*& cursor, const CLightObject& light, const Matrix& invView, float sw, float sh)
{
    for (int r = 0; r < 3; ++r)
        *cursor++ = invView.Row(r);
    *cursor++ = {light.m_shadowIntensity, 1.0f - light.m_shadowIntensity, 0.0f, 0.0f};
    // Size of one shadow tile as a fraction of the whole map: a 512 texel tile in a 2048 texel map
    // gives 0.25.
    const float tw = static_cast<float>(light.m_shadowMapWidth) * SafeReciprocal(sw);
    const float th = static_cast<float>(light.m_shadowMapHeight) * SafeReciprocal(sh);
    // Half a tile less two texels of the map. With the sizes above, 0.125 - 2/2048 = 0.1240. In
    // the last row the inset cancels out again: its third value comes to tw and its fourth to th /
    // 2.
    const float gx = tw / 2.0f - 2.0f * SafeReciprocal(sw);
    const float gy = th / 2.0f - 2.0f * SafeReciprocal(sh);
    // Together with the next row, maps distance to depth with the near plane at FarEnough and the
    // far plane at the light's range. A range equal to FarEnough gives 0, not infinity.
    const float depth = SafeReciprocal(FarEnough - light.m_range);
    *cursor++ = {-(light.m_range * depth), FarEnough * light.m_range * depth, -0.5f * tw, th};
    *cursor++ = {gx, gy, tw / 2.0f + 2.0f * SafeReciprocal(sw) + gx, 2.0f * SafeReciprocal(sh) + gy};
}
} // namespace

// qsort callback for descending order: the smaller key returns 1 and moves back. The keys are
// compared, not subtracted, because a 64-bit difference does not fit the int result. Equal keys
// end up in no particular order.
int CLightFragment::Cmp(const void* a, const void* b)
{
    const uint64_t ka = static_cast<const CLightFragment*>(a)->m_renderState.Key();
    const uint64_t kb = static_cast<const CLightFragment*>(b)->m_renderState.Key();
    if (ka == kb)
        return 0;
    return ka < kb ? 1 : -1;
}

void CRender::PrepareLightFragments()
{
    // Fragments keep pointers to the lights of this list, so they are valid only as long as the
    // list and its light array stay unchanged.
    const CRenderList& list = GetReadList();
    m_lightFragments.Clear();
    m_modulatorLightFragments.Clear();
    m_lightFragments.Reserve(list.m_lights.Count());
    m_modulatorLightFragments.Reserve(list.m_lights.Count());

    // Debug override applied after the computed flags: 1 forces every volume to count as outside,
    // 2 as inside, other values leave the test's result.
    const int forceInside = VLightsForceCamInter.GetInt();
    for (const CLightObject& light : list.m_lights)
    {
        // The shader table has rows for these only.
        if (light.m_type > 3 || light.m_subtype > 3)
            continue;
        CLightFragment fragment;
        fragment.m_light = &light;
        // A negative light in any other mode stays in the additive list, where its negative colour
        // subtracts.
        const bool modulator = light.m_intensity < 0.0f && light.m_negativeMode == 1;
        const uint32_t shader = LightShaderIndex(light, LightVariant(light, modulator));
        // Angle tubes are drawn with the tube mesh and differ from tubes only in shader and
        // constants.
        const uint32_t mesh = light.m_type == 3 ? 2 : light.m_type;
        // Example: shader 0x123 on mesh 1 with a shadow gives low 0x23010202 and high 0x01000001.
        // The 0x0202 is a placeholder that the Prepare call below replaces for both eyes.
        fragment.m_renderState.m_low = (shader & 0xFF) << 24 | mesh << 16 | (KeyLowStart & 0xFFFF);
        fragment.m_renderState.m_high = ((shader >> 8) & 0xFF) | uint32_t(light.m_castsShadow ? 1 : 0) << 24;

        switch (light.m_type)
        {
            case 0: PreparePointLight(fragment); break;
            case 1: PrepareSpotLight(fragment); break;
            case 2: PrepareTubeLight(fragment); break;
            default: PrepareAngleTubeLight(fragment); break;
        }
        for (unsigned eye = 0; eye < 2; ++eye)
        {
            // A projected depth can pass 1 when the volume reaches beyond the far plane;
            // DrawLightGeometry hands these values to the depth bounds range, which works in 0..1.
            fragment.m_depthMin[eye] = std::clamp(fragment.m_depthMin[eye], 0.0f, 1.0f);
            fragment.m_depthMax[eye] = std::clamp(fragment.m_depthMax[eye], 0.0f, 1.0f);
            if (forceInside == 1 || forceInside == 2)
                SetInside(fragment.m_renderState, eye, forceInside == 2);
        }

        (modulator ? m_modulatorLightFragments : m_lightFragments).PushBack(fragment);
    }

    // qsort moves elements as raw bytes, so CLightFragment has to remain trivially copyable.
    for (LightFragmentArray* fragments : {&m_lightFragments, &m_modulatorLightFragments})
        if (fragments->Count() != 0)
            std::qsort(fragments->Data(), fragments->Count(), sizeof(CLightFragment), CLightFragment::Cmp);
}

void CRender::PreparePointLight(CLightFragment& fragment)
{
    const CLightObject& light = *fragment.m_light;
    const SRenderView& camera = m_frameState.m_views[ERV_Camera];
    const Vec3 p = camera.m_view.TransformPoint(light.m_position.Xyz());
    fragment.m_viewPosition = Vec4(p, 0.0f);
    // Sent to the shader only for a point light with a spot shadow, whose cone needs an axis.
    fragment.m_viewAxis = Direction(camera.m_view.TransformVector(light.m_axisY));
    fragment.m_shape = {1.0f, 0.0f, 0.0f, 0.0f};

    const float r = light.m_range;
    const Matrix world = VolumeWorld(Vec3(r, 0.0f, 0.0f), Vec3(0.0f, r, 0.0f), Vec3(0.0f, 0.0f, r), light.m_position);
    // Reach of the drawn volume: the mesh's bounding scale times the range, plus a margin.
    const float e = m_lightMeshes[0].m_boundingScale * light.m_range + FarEnough;
    for (unsigned eye = 0; eye < 2; ++eye)
    {
        fragment.m_volumeToClip[eye] = world * camera.m_shaderViewProj[eye];
        // The camera is the origin of view space, so p.Length() is its distance to the light.
        // Adding the camera sphere's radius makes the flag switch before the near plane can cut
        // into the volume's front faces.
        SetInside(fragment.m_renderState, eye, p.Length() < m_frameState.m_cameraSphereRadius[eye] + e);
        // View space looks down -z, so adding e moves towards the camera. A light at z = -10 with
        // e = 3 spans z = -7 to -13.
        fragment.m_depthMin[eye] = ProjectedDepth(camera.m_proj[eye], p + Vec3(0.0f, 0.0f, e), 0.0f);
        fragment.m_depthMax[eye] = ProjectedDepth(camera.m_proj[eye], p - Vec3(0.0f, 0.0f, e), 1.0f);
    }
}

void CRender::PrepareSpotLight(CLightFragment& fragment)
{
    const CLightObject& light = *fragment.m_light;
    const SRenderView& camera = m_frameState.m_views[ERV_Camera];
    const Vec3 p = camera.m_view.TransformPoint(light.m_position.Xyz());
    const Vec3 d = camera.m_view.TransformVector(light.m_axisY);
    fragment.m_viewPosition = Vec4(p, 0.0f);
    fragment.m_viewAxis = Direction(d);
    // Length of the cone up to its rim; the rest of the range is the height of the rounded cap.
    // Range 10 and an outer angle of 60 degrees give 5 and 5, with a rim radius of 8.66 for the
    // world matrix.
    const float axial = light.m_range * std::cos(light.m_outerAngle);
    fragment.m_shape = {axial, light.m_range - axial, 0.0f, 0.0f};

    const Matrix world = AxialVolumeWorld(light, light.m_range * std::sin(light.m_outerAngle));
    const float s = m_lightMeshes[1].m_boundingScale;
    const float e = s * light.m_range + FarEnough;
    for (unsigned eye = 0; eye < 2; ++eye)
    {
        fragment.m_volumeToClip[eye] = world * camera.m_shaderViewProj[eye];
        const float radius = m_frameState.m_cameraSphereRadius[eye];
        const float k = std::cos(light.m_outerAngle) * SafeReciprocal(radius);
        const Vec3 apex = p - d * k;
        const float dist = apex.Length();
        // Any unit vector serves when the distance is zero; it only avoids dividing by it.
        const Vec3 u = dist > kDegenerateLength ? apex / dist : Vec3(1.0f, 0.0f, 0.0f);
        // Angle between the light's axis and the direction back to the camera. Rounding can push
        // the dot product just past 1, for which acos returns NaN, hence the clamp.
        const float angle = std::fabs(std::acos(std::clamp(Dot(-u, d), -1.0f, 1.0f)));
        SetInside(fragment.m_renderState, eye, dist < k + e + radius && s * light.m_outerAngle > angle);
        // Uses the sphere of the light's full reach, not the cone, so the depth range is the same
        // whichever way the spot points.
        fragment.m_depthMin[eye] = ProjectedDepth(camera.m_proj[eye], p + Vec3(0.0f, 0.0f, e), 0.0f);
        fragment.m_depthMax[eye] = ProjectedDepth(camera.m_proj[eye], p - Vec3(0.0f, 0.0f, e), 1.0f);
    }
}

void CRender::PrepareTubeLight(CLightFragment& fragment)
{
    const CLightObject& light = *fragment.m_light;
    const SRenderView& camera = m_frameState.m_views[ERV_Camera];
    const Vec3 p = camera.m_view.TransformPoint(light.m_position.Xyz());
    const Vec3 axis = camera.m_view.TransformVector(light.m_axisY);
    fragment.m_viewPosition = Vec4(p, 0.0f);
    fragment.m_viewAxis = Direction(axis);
    fragment.m_shape = {light.m_range, light.m_tubeHalfLength, 0.0f, 0.0f};

    // The segment p + h .. p - h and its point nearest the camera (origin).
    const Vec3 h = axis * light.m_tubeHalfLength;
    const Vec3 a = p + h;
    const Vec3 b = p - h;
    const Vec3 ab = b - a;
    // Projects the origin on the segment and clamps to its ends. With a = (0, 4, -4) and b = (0,
    // -2, -4), t = 24 / 36 and q = (0, 0, -4). A tube of zero length takes t = 0, its single
    // point.
    const float t = ab.LengthSq() > 0.0f ? std::clamp(-Dot(a, ab) / ab.LengthSq(), 0.0f, 1.0f) : 0.0f;
    const Vec3 q = a + ab * t;
    // The end with the greater z is the nearer one, so the depth range covers the whole tube and
    // not just its centre.
    const Vec3 nearEnd = a.z >= b.z ? a : b;
    const Vec3 farEnd = a.z >= b.z ? b : a;

    const Matrix world = AxialVolumeWorld(light, light.m_range);
    const float e = m_lightMeshes[2].m_boundingScale * light.m_range + FarEnough;
    for (unsigned eye = 0; eye < 2; ++eye)
    {
        fragment.m_volumeToClip[eye] = world * camera.m_shaderViewProj[eye];
        SetInside(fragment.m_renderState, eye, q.Length() < m_frameState.m_cameraSphereRadius[eye] + e);
        fragment.m_depthMin[eye] = ProjectedDepth(camera.m_proj[eye], nearEnd + Vec3(0.0f, 0.0f, e), 0.0f);
        fragment.m_depthMax[eye] = ProjectedDepth(camera.m_proj[eye], farEnd - Vec3(0.0f, 0.0f, e), 1.0f);
    }
}

void CRender::PrepareAngleTubeLight(CLightFragment& fragment)
{
    // Sets position, axis, shape, matrices, flags and depths; only the X axis is missing, which an
    // angle tube needs to orient its cone around the tube.
    PrepareTubeLight(fragment);
    const Matrix& view = m_frameState.m_views[ERV_Camera].m_view;
    fragment.m_viewAxisX = Direction(view.TransformVector(fragment.m_light->m_axisX));
}

void CRender::DLighting()
{
    const CFrameState& fs = m_frameState;
    const SSceneRenderParams& p = GetReadList().m_sceneParams;
    // A zero cascade radius (no shadow range) gives no cascades that frame.
    const bool csm = VShadows.GetInt() != 0 && VShadowsDirectional.GetInt() != 0 &&
                     m_renderTargets[RT_ShadowMap].GetWidth() != 0 && p.m_sunShadows != 0 && p.m_sunEnabled != 0 &&
                     GetReadList().m_cascadeRadii[0] > 0.0f;

    // Without the sun or the ambient cube nothing else writes every pixel.
    if (p.m_sunEnabled == 0 && p.m_ambientCubeEnabled == 0)
    {
        // The lights below blend onto this target, so without the clear they would add to old
        // contents.
        for (unsigned e = fs.m_firstEye; e < fs.m_endEye; ++e)
        {
            SetRenderTargets(static_cast<ERenderTargets>(RT_Lighting + e), RT_None, RT_None, false);
            GGFXDriver.SetViewport(0, 0, fs.m_renderWidth, fs.m_renderHeight);
            GGFXDriver.ClearTargets(1, Vec4(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        }
    }
    SCSMState state;
    if (csm)
        DLDirectionalShadowMap(state);
    const bool ambient =
        p.m_ambientCubeEnabled != 0 && (p.m_ambientCubeParams.x > 0.0f || p.m_ambientCubeParams.y > 0.0f ||
                                        p.m_ambientCubeParams.z > 0.0f || p.m_ambientCubeParams.w > 0.0f);
    // Runs before the light volumes, which blend over its result. The cascade state is filled only
    // when csm is true, so the flag goes along with it.
    for (unsigned e = fs.m_firstEye; e < fs.m_endEye; ++e)
        DLDirectional(csm, ambient, state, static_cast<EStereoEye>(e));

    const bool multiplicative = VLightingMultiplicative.GetInt() != 0;
    // Order matters: modulators multiply what the additive lights have accumulated. They come
    // last, so the break below skips nothing else.
    for (LightFragmentArray* list : {&m_lightFragments, &m_modulatorLightFragments})
    {
        const bool additive = list == &m_lightFragments;
        if (!additive && !multiplicative)
            break;
        const unsigned n = list->Count();
        for (unsigned c = 0; c < n;)
        {
            // A caster is drawn alone, right after its own map.
            const CLightObject& light = *(*list)[c].m_light;
            // By default the rest of the list goes in one batch. Once a fragment without
            // m_castsShadow is reached, the descending sort ensures that none after it has the
            // flag.
            unsigned batch = n - c;
            // Tested before the cube branch, because a point light with m_pointUsesSpotShadow has
            // type 0 and would otherwise get a cube map.
            if (light.m_castsShadow && (light.m_type == 1 || light.m_pointUsesSpotShadow))
            {
                DrawSpotlightShadowMapFragments(light);
                batch = 1;
            }
            else if (light.m_castsShadow && light.m_type == 0)
            {
                DrawPointLightCubeShadowMapFragments(light);
                batch = 1;
            }
            // Set after the shadow map pass, which draws with states of its own; BatchDrawLights
            // likewise sets targets and viewport again for each eye.
            GGFXDriver.SetBlendState(additive ? BS_ADD : BS_MULTIPLY);
            // Both eyes are drawn before the next caster, since the light setups sample the one
            // RT_ShadowMap.
            for (unsigned e = fs.m_firstEye; e < fs.m_endEye; ++e)
                BatchDrawLights(batch, *list, c, static_cast<EStereoEye>(e));
            c += batch;
        }
        // Particle lights are added after the additive volumes and before the modulators, so the
        // modulators scale them too.
        if (additive)
            for (unsigned e = fs.m_firstEye; e < fs.m_endEye; ++e)
                DrawParticleLights(static_cast<EStereoEye>(e));
    }
    // Releases RT_Normals, which SetLightSharedState bound for each batch.
    GGFXDriver.UnbindPSTexture(12);
}

void CRender::SetLightSharedState(EStereoEye eye)
{
    const CFrameState& fs = m_frameState;
    SetRenderTargets(static_cast<ERenderTargets>(RT_Lighting + static_cast<uint32_t>(eye)), RT_None,
                     GetDepthStencil(eye), false);
    GGFXDriver.SetViewport(0, 0, fs.m_renderWidth, fs.m_renderHeight);
    SetDepthReadTexture(15, eye);
    if (GLTexture* normals = m_renderTargets[RT_Normals].GetTexture())
        GGFXDriver.SetPSTexture(12, normals);
    SetGlobalCB(eye, ERV_Camera);
    // Id 0 means no material buffer. The range check has to come before the array access.
    const uint32_t id = GetReadList().m_sceneParams.m_materialBufferId;
    if (id != 0 && id < m_constantBuffers.Count() && m_constantBuffers[id].m_flags.IsLive())
        GGFXDriver.SetConstantBuffer(CB_MATERIAL, m_constantBuffers[id].m_buffer);
}

void CRender::BatchDrawLights(unsigned& count, LightFragmentArray& list, unsigned first, EStereoEye eye)
{
    // Starts afresh for each batch and eye, since a shadow pass or the other eye may have changed
    // the device in between. The first light therefore sets its raster state, depth state and
    // mesh.
    CLightRenderState previous;
    previous.m_low = KeyLowStart;
    SetLightSharedState(eye);
    GGFXDriver.SetPrimitiveType(PT_TRIANGLE_LIST);
    for (unsigned i = first; i < first + count && i < list.Count(); ++i)
    {
        const CLightFragment& fragment = list[i];
        Vec4 rows[MaxLightRows];
        Vec4* cursor = rows;
        switch (fragment.m_light->m_type)
        {
            case 0: DLSetPointLight(fragment, eye, &cursor); break;
            case 1: DLSetSpotlight(fragment, eye, &cursor); break;
            case 2: DLSetTubeLight(fragment, eye, &cursor); break;
            default: DLSetAngleTubeLight(fragment, eye, &cursor); break;
        }
        // Has to follow the light's own rows: the cursor decides where the clip box lands in the
        // block.
        DLSetClipBox(fragment, &cursor);
        // Uploads only the rows written, so the size varies with the light's options.
        GGFXDriver.SetConstantBuffer(CB_OBJECT, rows, static_cast<unsigned>((cursor - rows) * sizeof(Vec4)));
        DrawLightGeometry(fragment, eye, previous);
        // Holds for a light that was not drawn too: DrawLightGeometry sets its states and mesh
        // before it returns early.
        previous = fragment.m_renderState;
    }
    // The next caster renders into this same shadow map, and in OpenGL sampling a texture while
    // rendering to it is undefined.
    GGFXDriver.UnbindPSTexture(13);
}

void CRender::DLSetPointLight(const CLightFragment& fragment, EStereoEye eye, Vec4** cursor)
{
    const CLightObject& light = *fragment.m_light;
    const Matrix& invView = m_frameState.m_views[ERV_Camera].m_invView;
    Vec4*& out = *cursor;
    // The row order is shared with the shader: 8 base rows, 3 for a projector, then the map size
    // and 7 spot shadow or 6 cube rows. Each optional group shifts those after it.
    PutMatrix(out, fragment.m_volumeToClip[eye]);
    *out++ = ColourRow(light, GetReadList().m_sceneParams.m_specularMultiplier);
    *out++ = SubtypeRow(light);
    *out++ = fragment.m_viewPosition;
    const float a = RangeFactor(light);
    *out++ = {-a, light.m_range * a, 0.0f, 0.0f};

    if (light.m_projectorTexture != 0)
    {
        // View space to the world position's components along Y, Z and X.
        for (const Vec3& axis : {light.m_axisY, light.m_axisZ, light.m_axisX})
            *out++ = {Dot(invView.Row(0).Xyz(), axis), Dot(invView.Row(1).Xyz(), axis), Dot(invView.Row(2).Xyz(), axis),
                      Dot(invView.Row(3).Xyz(), axis)};
        BindLightTexture(11, light.m_projectorTexture);
    }
    if (light.m_castsShadow)
    {
        const CRenderTargetOpenGL& map = m_renderTargets[RT_ShadowMap];
        const float sw = static_cast<float>(map.GetWidth());
        const float sh = static_cast<float>(map.GetHeight());
        *out++ = {sw, sh, SafeReciprocal(sw), SafeReciprocal(sh)};
        if (light.m_pointUsesSpotShadow)
        {
            PutMatrix(out, light.m_shadowMatrix);
            *out++ = {light.m_shadowIntensity, 1.0f - light.m_shadowIntensity, 0.0f, 0.0f};
            // Only the cone half of the row is filled, as the base rows already hold the range
            // fall-off.
            const float f = ConeFactor(light);
            *out++ = {0.0f, -f, 0.0f, f * std::cos(light.m_outerAngle)};
            *out++ = Vec4(fragment.m_viewAxis.Xyz(), 0.0f);
        }
        else
        {
            PutCubeShadowRows(out, light, invView, sw, sh);
        }
        if (GLTexture* texture = map.GetTexture())
            GGFXDriver.SetPSTexture(13, texture);
    }
}

void CRender::DLSetSpotlight(const CLightFragment& fragment, EStereoEye eye, Vec4** cursor)
{
    const CLightObject& light = *fragment.m_light;
    Vec4*& out = *cursor;
    PutMatrix(out, fragment.m_volumeToClip[eye]);
    *out++ = fragment.m_shape;
    *out++ = ColourRow(light, GetReadList().m_sceneParams.m_specularMultiplier);
    *out++ = SubtypeRow(light);
    *out++ = fragment.m_viewAxis;
    *out++ = fragment.m_viewPosition;
    *out++ = ConeRangeRow(light);

    if (light.m_projectorTexture != 0)
    {
        // View space -> world -> the projector's view -> its 0..1 projection
        // -> texture space; the rows are the x', y' and depth columns.
        const float scale = SafeReciprocal(std::tan(light.m_outerAngle));
        // Maps view depth to 0..1. With range 10, proj(2, 2) = -1.0101 and proj(3, 2) = -0.1010,
        // so z = -0.1 gives 0 and z = -10 gives 10 / 10 = 1 after the divide by w.
        const float n = FarEnough;
        const float f = light.m_range;
        const float depth = SafeReciprocal(n - f);
        Matrix proj = {};
        proj(0, 0) = scale;
        proj(1, 1) = scale;
        proj(2, 2) = f * depth;
        proj(2, 3) = -1.0f;
        proj(3, 2) = n * f * depth;
        // Turns -1..1 into 0..1 with y flipped. The 0.5 offsets sit in the row multiplied by w, so
        // they hold after the perspective divide: x / w = -1 gives 0 and y / w = 1 gives 0.
        Matrix toTexture = Matrix::Identity();
        toTexture(1, 1) = -0.5f;
        toTexture(0, 0) = 0.5f;
        toTexture(3, 0) = 0.5f;
        toTexture(3, 1) = 0.5f;
        const Matrix m = m_frameState.m_views[ERV_Camera].m_invView *
                         ProjectorView(light.m_position.Xyz(), light.m_axisY, light.m_axisZ) * proj * toTexture;
        for (int c = 0; c < 3; ++c)
            *out++ = m.Column(c);
        BindLightTexture(11, light.m_projectorTexture);
    }
    if (light.m_castsShadow)
    {
        const CRenderTargetOpenGL& map = m_renderTargets[RT_ShadowMap];
        const float sw = static_cast<float>(map.GetWidth());
        const float sh = static_cast<float>(map.GetHeight());
        // Here matrix and strength come before the map size, whereas the point setup writes the
        // size first; the two blocks are not interchangeable.
        PutMatrix(out, light.m_shadowMatrix);
        *out++ = {light.m_shadowIntensity, 1.0f - light.m_shadowIntensity, 0.0f, 0.0f};
        *out++ = {sw, sh, SafeReciprocal(sw), SafeReciprocal(sh)};
        if (GLTexture* texture = map.GetTexture())
            GGFXDriver.SetPSTexture(13, texture);
    }
}

void CRender::DLSetTubeLight(const CLightFragment& fragment, EStereoEye eye, Vec4** cursor)
{
    const CLightObject& light = *fragment.m_light;
    Vec4*& out = *cursor;
    PutMatrix(out, fragment.m_volumeToClip[eye]);
    *out++ = fragment.m_shape;
    *out++ = ColourRow(light, GetReadList().m_sceneParams.m_specularMultiplier);
    *out++ = SubtypeRow(light);
    *out++ = fragment.m_viewPosition;
    *out++ = Vec4(fragment.m_viewAxis.Xyz(), light.m_tubeHalfLength);
    // This row must stay the last one written, because DLSetAngleTubeLight replaces it through
    // out[-1].
    const float a = RangeFactor(light);
    *out++ = {-a, light.m_range * a, 0.0f, 0.0f};
}

void CRender::DLSetAngleTubeLight(const CLightFragment& fragment, EStereoEye eye, Vec4** cursor)
{
    DLSetTubeLight(fragment, eye, cursor);
    Vec4*& out = *cursor;
    // Overwrites the tube's range-only row with one that also carries the cone terms, then appends
    // the X axis, so the block is one row longer than a tube's.
    out[-1] = ConeRangeRow(*fragment.m_light);
    *out++ = fragment.m_viewAxisX;
}

void CRender::DLSetClipBox(const CLightFragment& fragment, Vec4** cursor) const
{
    const CLightObject& light = *fragment.m_light;
    // Adds no rows, matching the shader variant without bit 4.
    if (!light.m_clipBoxEnabled)
        return;
    const Matrix& view = m_frameState.m_views[ERV_Camera].m_view;
    // Takes a vector from the light's axes to world space; the box offset and orientation are both
    // given relative to the light.
    const auto inLight = [&light](const Vec3& v)
    { return light.m_axisX * v.x + light.m_axisY * v.y + light.m_axisZ * v.z; };
    Vec4*& out = *cursor;
    const Vec3 centre = light.m_position.Xyz() + inLight(light.m_clipBoxOffset);
    *out++ = Vec4(view.TransformPoint(centre), 0.0f);
    // Slope of the fade at the box faces, capped at 100 so that a tiny or zero fall-off gives a
    // steep edge instead of a division by zero. With fall-off 0.5 and size 4, g = 2 and size * g -
    // g * d is 0 at d = 4 and 1 at d = 3.5.
    const float g = light.m_clipBoxFalloff > 0.01f ? 1.0f / light.m_clipBoxFalloff : 100.0f;
    const Vec3& size = light.m_clipBoxSize;
    *out++ = {-g, size.x * g, size.y * g, size.z * g};

    // Builds a quaternion from the three angles (in radians), which takes their halves, and then
    // the rows of its rotation matrix.
    const Vec3 half = light.m_clipBoxAngles * 0.5f;
    const float sx = std::sin(half.x), cx = std::cos(half.x);
    const float sy = std::sin(half.y), cy = std::cos(half.y);
    const float sz = std::sin(half.z), cz = std::cos(half.z);
    const float qx = sx * cy * cz - cx * sy * sz;
    const float qy = cx * sy * cz + sx * cy * sz;
    const float qz = cx * cy * sz - sx * sy * cz;
    const float qw = cx * cy * cz + sx * sy * sz;
    const Vec3 r0(1.0f - 2.0f * (qy * qy + qz * qz), 2.0f * (qx * qy - qw * qz), 2.0f * (qx * qz + qw * qy));
    const Vec3 r1(2.0f * (qx * qy + qw * qz), 1.0f - 2.0f * (qx * qx + qz * qz), 2.0f * (qy * qz - qw * qx));
    const Vec3 r2(2.0f * (qx * qz - qw * qy), 2.0f * (qy * qz + qw * qx), 1.0f - 2.0f * (qx * qx + qy * qy));
    // Written in the order Y, Z, X, like the projector rows of a point light. With zero angles
    // they are the light's own Y, Z and X axes in view space.
    for (const Vec3& r : {r1, r2, r0})
        *out++ = Direction(view.TransformVector(inLight(r)));
}

void CRender::DrawLightGeometry(const CLightFragment& fragment, EStereoEye eye, const CLightRenderState& previous)
{
    const CLightRenderState& state = fragment.m_renderState;
    // Set for every light, as the depth range is not part of the key and so cannot be compared
    // with the previous one.
    GGFXDriver.SetDepthBoundsRange(fragment.m_depthMin[eye], fragment.m_depthMax[eye]);
    const unsigned shift = eye == ESE_Left ? 8 : 0;
    const uint32_t inside = (state.m_low >> shift) & 0xFF;
    if (inside != ((previous.m_low >> shift) & 0xFF))
    {
        // From inside the volume the front faces are behind the camera or clipped, so the back
        // faces are drawn instead.
        GGFXDriver.SetRasterizerState(inside != 0 ? RS_SOLID_CULL_FRONT : RS_SOLID_CULL_BACK);
        GGFXDriver.SetDepthStencilState(inside != 0 ? DSS_33 : DSS_32);
    }
    // Joins the index split across the two key words: high 0x01000001 and low 0x23010202 give
    // 0x123. The mask drops the shadow bit.
    const uint16_t shader = static_cast<uint16_t>((state.m_high << 8 | state.m_low >> 24) & 0xFFFF);
    const uint16_t previousShader = static_cast<uint16_t>((previous.m_high << 8 | previous.m_low >> 24) & 0xFFFF);
    // A light whose shader is not on the device is not drawn with whatever
    // program the previous light left bound.
    const CShaderObject* object = FindShaderObject(shader);
    const bool hasShader = object && object->m_program.GetProgram();
    if (shader != previousShader && hasShader)
        GGFXDriver.SetShader(object->m_program);
    const uint32_t mesh = (state.m_low >> 16) & 0xFF;
    const CLightMesh& volume = m_lightMeshes[mesh];
    if (mesh != ((previous.m_low >> 16) & 0xFF))
    {
        GGFXDriver.SetVertexBuffers(volume.m_vertexBuffer, nullptr);
        GGFXDriver.SetIndexBuffer(volume.m_indexBuffer);
    }
    // Placed after the state and mesh changes on purpose: the caller records this light as the
    // previous one, so the device has to match its key even when nothing is drawn.
    if (!hasShader || volume.m_indexCount == 0)
        return;
    GGFXDriver.OnBeginDrawCall();
    GGFXDriver.DrawIndexed(volume.m_indexCount, 0, 0);
    GGFXDriver.OnEndDrawCall();
}

void CRender::BindLightTexture(unsigned slot, uint16_t textureId)
{
    // The id is an index into m_textures, and a slot there may have no view; in either case the
    // binding is left alone.
    if (textureId < m_textures.Count() && m_textures[textureId].m_view)
        GGFXDriver.SetPSTexture(slot, m_textures[textureId].m_view);
}
