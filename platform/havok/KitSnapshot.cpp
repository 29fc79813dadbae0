/*
 * Writes a world as XML text in one pass: a header with the counts, one element for each entity,
 * then one for each constraint. Entities are numbered by their place in the world's entity array,
 * and IndexOf uses the same array to turn a constraint's entity pointers into those numbers, so
 * the world must not change during the save. Numeric parts are formatted in a fixed buffer, while
 * names go through EscapeXml straight to the stream.
 */
#include "platform/havok/KitSnapshot.h"

#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitOstream.h"
#include "platform/havok/KitShapes.h"
#include "platform/havok/KitWorld.h"

#include <cstdio>
#include <string>

namespace
{
// Replaces the five characters XML reserves, in a single pass, so the ampersand of an inserted
// entity is not escaped again. Null text gives an empty result.
std::string EscapeXml(const char* text)
{
    std::string escaped;
    for (const char* c = text ? text : ""; *c; ++c)
    {
        switch (*c)
        {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&apos;"; break;
            default: escaped += *c;
        }
    }
    return escaped;
}

int IndexOf(const hkArray<hkpEntity*>& entities, const hkpEntity* entity)
{
    for (int i = 0; i < entities.getSize(); ++i)
        if (entities[i] == entity)
            return i;
    return -1;
}
} // namespace

hkBool hkpHavokSnapshot::save(const hkpWorld* world, hkStreamWriter* writer, int, const void*, bool)
{
    if (!world || !writer)
        return false;
    hkOstream stream(writer);
    const hkArray<hkpEntity*>& entities = world->getEntities();
    const hkArray<hkpConstraintInstance*>& constraints = world->getConstraints();
    char line[512];
    stream << "<?xml version=\"1.0\" encoding=\"ascii\"?>\n";
    std::snprintf(line, sizeof(line), "<hkpSnapshot entities=\"%d\" constraints=\"%d\">\n", entities.getSize(),
                  constraints.getSize());
    stream << line;
    for (int i = 0; i < entities.getSize(); ++i)
    {
        const hkpEntity* entity = entities[i];
        const hkpShape* shape = entity->getShape();
        // Ends inside the open name attribute. The name is streamed separately, so its length is
        // not bound by the line buffer, and both branches below begin with the closing quote.
        std::snprintf(line, sizeof(line), "  <entity index=\"%d\" name=\"", i);
        stream << line << EscapeXml(entity->getName()).c_str();
        // Motion, mass and placement are written for rigid bodies only; other entities lack those
        // attributes.
        const auto* body = dynamic_cast<const hkpRigidBody*>(entity);
        if (body)
        {
            const hkVector4f p = body->getPosition();
            const hkQuaternionf q = body->getRotation();
            const hkVector4f v = q.getImag();
            std::snprintf(line, sizeof(line),
                          "\" motion=\"%d\" mass=\"%g\" position=\"%g %g %g\" rotation=\"%g %g %g %g\"",
                          int(body->getMotionType()), double(body->getMass()), double(p(0)), double(p(1)), double(p(2)),
                          double(v(0)), double(v(1)), double(v(2)), double(q.getReal()));
            stream << line;
        }
        else
            stream << "\"";
        // The filter word is padded to eight hex digits, so 31 appears as 0x0000001f; an entity
        // without a shape gets shape -1.
        std::snprintf(line, sizeof(line), " filterInfo=\"0x%08x\" shape=\"%d\"/>\n",
                      unsigned(entity->getCollidable()->getCollisionFilterInfo()), shape ? int(shape->getType()) : -1);
        stream << line;
    }
    for (const hkpConstraintInstance* constraint : constraints)
    {
        std::snprintf(line, sizeof(line), "  <constraint entityA=\"%d\" entityB=\"%d\"/>\n",
                      IndexOf(entities, constraint->getEntityA()), IndexOf(entities, constraint->getEntityB()));
        stream << line;
    }
    stream << "</hkpSnapshot>\n";
    stream.flush();
    // Asked after the flush, so a failure while flushing can still show in the result.
    return stream.isOk();
}
