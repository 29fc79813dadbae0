#pragma once
// The scene a modelling tool exported into a kit file: hkxScene, a tree of
// hkxNode from its root node, and the scene's meshes, materials, texture
// files and skin bindings; hkxSkinBinding, the binding of a mesh to a
// skeleton that a node carries.
//
// A node has a name, an attached object (any class: a skin binding, a mesh,
// or none), its key frames (its transform at each exported frame; the
// translation in column 3) and its children. The scene's arrays hold every
// mesh, material, texture file and skin binding that its nodes and meshes
// use: a kit file carries a scene as one block (platform/havok/KitFile.h)
// whose objects name each other by their places in those arrays, so saving
// a scene that uses an object missing from them fails. Mesh bindings of the
// animation container name their mesh among the file's scenes' meshes.
//
// Every link holds a reference (the scene on its root node and arrays, a
// node on its object and children).
//
// Failure: a search finds null when nothing matches; a node tree must not
// hold a cycle (the caller's fault).
//
// Threads: one object belongs to one thread at a time; a loaded scene that
// no one changes may be read from several.

#include "platform/havok/KitArray.h"
#include "platform/havok/KitBase.h"
#include "platform/havok/KitClass.h"
#include "platform/havok/KitMath.h"
#include "platform/havok/KitRefPtr.h"
#include "platform/havok/KitSceneMaterial.h"
#include "platform/havok/KitSceneMesh.h"
#include "platform/havok/KitString.h"

class hkxSkinBinding : public hkReferencedObject
{
public:
    static const hkClass& staticClass();

    hkRefPtr<hkxMesh> m_mesh;
};

class hkxNode : public hkReferencedObject
{
public:
    static const hkClass& staticClass();

    // The first node of that name below this one, depth first in child
    // order (this node not included); names compare ignoring ASCII case, as
    // artists type them in either. Null when there is none.
    hkxNode* findDescendantByName(const char* name) const;

    hkStringPtr m_name;
    hkRefVariant m_object;
    hkArray<hkMatrix4f> m_keyFrames;
    hkArray<hkRefPtr<hkxNode>> m_children;
};

class hkxScene : public hkReferencedObject
{
public:
    static const hkClass& staticClass();

    // The root node when it has that name, else its first descendant of it
    // (see hkxNode::findDescendantByName); null without root or match.
    hkxNode* findNodeByName(const char* name) const;

    hkStringPtr m_modeller; // the tool that exported it
    hkStringPtr m_asset;    // the file it was exported from
    hkRefPtr<hkxNode> m_rootNode;
    hkArray<hkRefPtr<hkxMesh>> m_meshes;
    hkArray<hkRefPtr<hkxMaterial>> m_materials;
    hkArray<hkRefPtr<hkxTextureFile>> m_externalTextures;
    hkArray<hkRefPtr<hkxSkinBinding>> m_skinBindings;
};
