#pragma once
// A scene's materials: hkxTextureFile, a texture kept outside the kit file
// by its file name, and hkxMaterial, a name and its texture stages, each a
// texture object with the hint of what the stage is for.
//
// A stage holds a reference on its texture object (any class; the scene's
// texture files are hkxTextureFile). Kit files carry both in the scene block
// (platform/havok/KitFile.h).
//
// Failure: none; a stage may hold no texture (its variant is empty).
//
// Threads: one object belongs to one thread at a time; a loaded scene that
// no one changes may be read from several.

#include "platform/havok/KitArray.h"
#include "platform/havok/KitBase.h"
#include "platform/havok/KitClass.h"
#include "platform/havok/KitRefPtr.h"
#include "platform/havok/KitString.h"

class hkxTextureFile : public hkReferencedObject
{
public:
    static const hkClass& staticClass();

    // As the modelling tool named it, folders and extension included.
    hkStringPtr m_filename;
};

class hkxMaterial : public hkReferencedObject
{
public:
    enum TextureType : hkInt8
    {
        TEX_UNKNOWN = 0,
        TEX_DIFFUSE = 1,
        TEX_REFLECTION = 2,
        TEX_BUMP = 3,
        TEX_NORMAL = 4,
        TEX_DISPLACEMENT = 5,
        TEX_SPECULAR = 6,
        TEX_SPECULARANDGLOSS = 7,
        TEX_OPACITY = 8,
        TEX_EMISSIVE = 9,
        TEX_REFRACTION = 10,
        TEX_GLOSS = 11,
        TEX_NOTEXPORTED = 12
    };

    struct TextureStage
    {
        hkRefVariant m_texture;
        TextureType m_usageHint = TEX_UNKNOWN;
        hkInt32 m_tcoordChannel = -1; // the texture coordinate set; -1 unknown
    };

    static const hkClass& staticClass();

    // Appends a stage of that texture file (a reference is taken).
    void addTextureStage(hkxTextureFile* texture, TextureType usageHint, int tcoordChannel = 0);

    hkStringPtr m_name;
    hkArray<TextureStage> m_stages;
};
