// Fuzz target of the kit file reader: any bytes either are refused or load
// into objects that can be used (posed, cloned, stepped) and that save into a
// file which loads again and saves to as many bytes. (Not always the same
// ones: a body keeps its rotation as a matrix, so a rotation that is not
// quite of unit length comes back in other low bits.) Shape cache blocks
// the same way: a loaded tree code serves a tree over a small mesh (or is
// rebuilt when it does not fit), a loaded mesh gets buffers and a tree, and
// rays are cast through both. Scenes: every vertex an index names is read.
// Animations: every binding plays on an animated skeleton (the container's
// first skeleton, or a small one), stepped both ways, sampled, and asked for
// its root motion.
#include "platform/havok/KitAnimatedSkeleton.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitAnimationContainer.h"
#include "platform/havok/KitAnimationControl.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitFile.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitPhysicsData.h"
#include "platform/havok/KitQueries.h"
#include "platform/havok/KitScene.h"
#include "platform/havok/KitShapes.h"
#include "platform/havok/KitWorld.h"
#include "tools/kitwriter/KitWriter.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
hkResource* FuzzLoad(const std::vector<uint8_t>& bytes)
{
    return hkSerializeUtil::load(bytes.data(), static_cast<int>(bytes.size()));
}

// A clone of the system in a world of its own, stepped once, as the engine
// uses what it loads.
void FuzzStep(const hkpPhysicsSystem& system)
{
    hkpWorldCinfo info;
    auto* world = new hkpWorld(info);
    hkpPhysicsSystem* copy = system.clone();
    for (hkpRigidBody* body : copy->getRigidBodies())
        world->addEntity(body);
    for (hkpConstraintInstance* constraint : copy->getConstraints())
        world->addConstraint(constraint);
    world->stepDeltaTime(1.0f / 30.0f);
    world->removeReference();
    copy->removeReference();
}

// A fixed body of the tree in a world of its own, hit by a few rays.
void FuzzCastRays(const hkpMoppBvTreeShape* tree)
{
    hkpWorldCinfo info;
    auto* world = new hkpWorld(info);
    hkpRigidBodyCinfo body;
    body.m_shape = tree;
    body.m_motionType = hkpMotion::MOTION_FIXED;
    auto* fixed = new hkpRigidBody(body);
    world->addEntity(fixed);
    fixed->removeReference();
    // A box resting on it meets its triangles (and their welding).
    auto* box = new hkpBoxShape(hkVector4f(0.3f, 0.3f, 0.3f));
    hkpRigidBodyCinfo boxInfo;
    boxInfo.m_shape = box;
    boxInfo.m_position.set(0.2f, 0.1f, 0.3f);
    auto* dynamic = new hkpRigidBody(boxInfo);
    box->removeReference();
    world->addEntity(dynamic);
    dynamic->removeReference();
    world->stepDeltaTime(1.0f / 30.0f);
    for (int i = 0; i < 9; ++i)
    {
        hkpWorldRayCastInput input;
        input.m_from.set(float(i % 3) - 1.0f, float(i / 3) - 1.0f, 5.0f);
        input.m_to.set(float(i / 3) - 1.0f, float(i % 3) - 1.0f, -5.0f);
        hkpWorldRayCastOutput output;
        world->castRay(input, output);
    }
    world->removeReference();
}

// Two triangles of a unit quad: the buffers a loaded mesh's subparts get.
const float kFuzzQuad[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
const hkUint32 kFuzzQuadIndices[6] = {0, 1, 2, 0, 2, 3};

void FuzzUseMesh(hkpExtendedMeshShape* mesh)
{
    for (int i = 0; i < mesh->getNumTrianglesSubparts(); ++i)
    {
        hkpExtendedMeshShape::TrianglesSubpart& part = mesh->getTrianglesSubpartAt(i);
        part.m_vertexBase = kFuzzQuad;
        part.m_vertexStriding = 12;
        part.m_numVertices = 4;
        part.m_indexBase = kFuzzQuadIndices;
        part.m_stridingType = hkpExtendedMeshShape::INDICES_INT32;
        part.m_indexStriding = 12;
        part.m_numTriangles = 2;
    }
    hkpMoppCode* code = hkpMoppUtility::buildCode(mesh, hkpMoppCompilerInput());
    auto* tree = new hkpMoppBvTreeShape(mesh, code);
    code->removeReference();
    FuzzCastRays(tree);
    tree->removeReference();
}

void FuzzUseCode(const hkpMoppCode* code)
{
    auto* mesh = new hkpExtendedMeshShape();
    mesh->setNumBitsForSubpartIndex(16);
    for (int i = 0; i < 3; ++i)
    {
        hkpExtendedMeshShape::TrianglesSubpart part;
        part.m_vertexBase = kFuzzQuad;
        part.m_numVertices = 4;
        part.m_indexBase = kFuzzQuadIndices;
        part.m_stridingType = hkpExtendedMeshShape::INDICES_INT32;
        part.m_indexStriding = 12;
        part.m_numTriangles = 2;
        mesh->addTrianglesSubpart(part);
    }
    auto* tree = new hkpMoppBvTreeShape(mesh, code);
    mesh->removeReference();
    FuzzCastRays(tree);
    tree->removeReference();
}

// A shape cache block's object saved again loads again to as many bytes.
void FuzzResave(const void* object, const hkClass& objectClass)
{
    KitWriter::CByteStreamWriter first;
    if (hkSerializeUtil::save(object, objectClass, &first, hkSerializeUtil::SaveOptions(8)) != HK_SUCCESS)
        std::abort();
    hkResource* again = FuzzLoad(first.bytes);
    if (!again)
        std::abort();
    KitWriter::CByteStreamWriter second;
    hkSerializeUtil::save(again->getContentsPointer(objectClass.getName()), objectClass, &second);
    if (second.bytes.size() != first.bytes.size())
        std::abort();
    again->removeReference();
}

// A loaded shape cache block; false for a kit file.
bool FuzzShapeCache(hkResource* resource)
{
    if (auto* code = resource->getContents<hkpMoppCode>())
    {
        FuzzResave(code, hkpMoppCode::staticClass());
        FuzzUseCode(code);
        return true;
    }
    if (auto* mesh = resource->getContents<hkpExtendedMeshShape>())
    {
        FuzzResave(mesh, hkpExtendedMeshShape::staticClass());
        FuzzUseMesh(mesh);
        return true;
    }
    return false;
}

// Reads every element of each vertex an index names, as the skinned mesh
// import does; the sum keeps the reads.
volatile unsigned g_fuzzSink = 0;

void FuzzUseSceneMesh(const hkxMesh& mesh)
{
    for (const hkxMeshSection* section : mesh.m_sections)
    {
        const hkxVertexBuffer& vertices = *section->m_vertexBuffer;
        for (const hkxIndexBuffer* indices : section->m_indexBuffers)
        {
            for (hkUint32 i = 0; i < indices->m_length; ++i)
            {
                const hkUint32 vertex =
                    indices->m_vertexBaseOffset +
                    (indices->m_indices16.isEmpty() ? indices->m_indices32[i] : hkUint32(indices->m_indices16[i]));
                for (const hkxVertexDescription::ElementDecl& decl : vertices.getVertexDesc().m_decls)
                {
                    const auto* at = static_cast<const hkUint8*>(vertices.getVertexDataPtr(decl)) +
                                     std::size_t(vertex) * decl.m_byteStride;
                    const int bytes = hkxVertexDescription::getByteSizeForType(decl.m_type) * decl.m_numElements;
                    for (int b = 0; b < bytes; ++b)
                        g_fuzzSink = g_fuzzSink + at[b];
                }
            }
        }
        if (section->m_material)
            for (const hkxMaterial::TextureStage& stage : section->m_material->m_stages)
                if (stage.m_texture.getClass() == &hkxTextureFile::staticClass())
                    g_fuzzSink =
                        g_fuzzSink + static_cast<const hkxTextureFile*>(stage.m_texture.val())->m_filename.getLength();
    }
}

void FuzzPlay(const hkaAnimationContainer& animations)
{
    hkaSkeleton* own = KitWriter::MakeSkeleton("Fuzz", {{"root"}, {"spine", 0, {0, 0, 1}}, {"head", 1, {0, 0, 1}}});
    own->m_floatSlots.pushBack("slot");
    own->m_referenceFloats.pushBack(0.5f);
    const hkaSkeleton* skeleton = animations.m_skeletons.isEmpty() ? own : animations.m_skeletons[0];
    auto* animated = new hkaAnimatedSkeleton(skeleton);
    for (hkaAnimationBinding* binding : animations.m_bindings)
    {
        auto* control = new hkaDefaultAnimationControl(binding, true, 2);
        control->m_cropEndAmountLocalTime = 0.1f;
        animated->addAnimationControl(control);
        control->removeReference();
    }
    hkArray<hkQsTransformf> pose;
    pose.setSize(skeleton->m_bones.getSize());
    hkArray<hkReal> floats;
    floats.setSize(skeleton->m_floatSlots.getSize());
    hkQsTransformf motion;
    for (hkReal step : {0.4f, -0.7f, 1000.0f})
    {
        animated->stepDeltaTime(step);
        animated->sampleAndCombineAnimations(pose.begin(), floats.begin());
        animated->getDeltaReferenceFrame(step, motion);
        g_fuzzSink = g_fuzzSink + unsigned(motion.m_translation(0) > 0.0f);
    }
    animated->removeReference();
    own->removeReference();
}

// Touches what the engine reads of the loaded objects.
void FuzzUse(const hkRootLevelContainer& container)
{
    for (const hkRootLevelContainer::NamedVariant& entry : container.m_namedVariants)
    {
        if (entry.m_className == hkaSkeleton::staticClass().getName())
        {
            hkaPose pose(static_cast<const hkaSkeleton*>(entry.m_variant));
            pose.getSyncedPoseModelSpace();
        }
        else if (entry.m_className == hkaRagdollInstance::staticClass().getName())
        {
            const auto* ragdoll = static_cast<const hkaRagdollInstance*>(entry.m_variant);
            for (int bone = 0; bone < ragdoll->getNumBones(); ++bone)
                ragdoll->getBoneIndexOfRigidBody(ragdoll->getRigidBodyOfBone(bone));
        }
        else if (entry.m_className == hkaAnimationContainer::staticClass().getName())
        {
            const auto* animations = static_cast<const hkaAnimationContainer*>(entry.m_variant);
            for (const hkaAnimationBinding* binding : animations->m_bindings)
                binding->findTrackIndexFromBoneIndex(binding->getAnimation()->m_numberOfTransformTracks - 1);
            for (const hkaSkeleton* skeleton : animations->m_skeletons)
                hkaPose(skeleton).getSyncedPoseModelSpace();
            FuzzPlay(*animations);
            for (const hkaMeshBinding* skin : animations->m_skins)
                if (skin->m_mesh)
                    FuzzUseSceneMesh(*skin->m_mesh);
        }
        else if (entry.m_className == hkxScene::staticClass().getName())
        {
            const auto* scene = static_cast<const hkxScene*>(entry.m_variant);
            for (const hkxMesh* mesh : scene->m_meshes)
                FuzzUseSceneMesh(*mesh);
            for (unsigned i = 1;
                 const hkxNode* node = scene->findNodeByName(("boundingbox" + std::to_string(i)).c_str()); ++i)
                if (!node->m_keyFrames.isEmpty())
                    g_fuzzSink = g_fuzzSink + unsigned(node->m_keyFrames[0].getColumn(3)(0) != 0.0f);
        }
        else if (entry.m_className == hkpPhysicsData::staticClass().getName())
        {
            for (const hkpPhysicsSystem* system :
                 static_cast<const hkpPhysicsData*>(entry.m_variant)->getPhysicsSystems())
                FuzzStep(*system);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    hkResource* resource = hkSerializeUtil::load(data, static_cast<int>(size));
    if (!resource)
        return 0;
    if (FuzzShapeCache(resource))
    {
        resource->removeReference();
        return 0;
    }
    const hkRootLevelContainer& container = *resource->getContents<hkRootLevelContainer>();
    FuzzUse(container);
    const std::vector<uint8_t> saved = KitWriter::SaveToBytes(container);
    resource->removeReference();
    hkResource* again = FuzzLoad(saved);
    if (!again)
        std::abort();
    if (KitWriter::SaveToBytes(*again->getContents<hkRootLevelContainer>()).size() != saved.size())
        std::abort();
    again->removeReference();
    return 0;
}
