#pragma once
// CObjectSerializerScript: described objects as script tables, the form in
// which the lens-flare definitions are kept. An object becomes a table with a
// "className" field and one field per property, named by the property; arrays
// and tables that an owner opens become nested script arrays and tables.
// Reading takes each property from the field of its name.
//
// Only "Bool", "Int", "UInt", "Float", "String", "Vec2" and "Vec3" have a
// script form; properties of other types are neither written nor read, and
// the plain 32-bit integer and raw byte operations do nothing (reads leave
// their argument as it was). Vectors are written as instances of the script
// class "Vector" (X, Y, Z; Z is 0 for a Vec2), or as null without that class.
//
// Script tables are outside input: a missing (null) field leaves the member
// as it was (the native functions that the VM's built-in delegates answer for
// names like "len" count as missing), a field of another kind is converted,
// and a container that is not the expected array or table is logged
// (priority 8) and read as empty. Ends without their begins keep the root.
// Nothing is thrown.
//
// Threads: no lock. Use it only on the thread that currently runs the VM,
// for one save or one load, and destroy it before the VM closes.

#include "core/base/DynArray.h"
#include "engine/reflection/ObjectSerializer.h"
#include "squirrel/host/ScriptObject.h"

class CObjectSerializerScript final : public IObjectSerializer
{
public:
    // root (normally a table) becomes the bottom of the value stack; it stays
    // the caller's as well.
    explicit CObjectSerializerScript(CScriptObject& root);
    // Releases every value still on the stack.
    ~CObjectSerializerScript() override = default;

    // --- IObjectSerializer ---
    void Serialize(CObject* object, const CProperty& property) override;
    void Deserialize(CObject* object, const CProperty& property) override;
    void WriteClassName(const String& name) override;
    String ReadClassName() override;
    void WriteUInt32(unsigned int) override {}
    void ReadUInt32(unsigned int&) override {}
    void WriteInt32(int) override {}
    void ReadInt32(int&) override {}
    void WriteBinaryData(const void*, unsigned int) override {}
    void ReadBinaryData(void*, unsigned int) override {}
    void WriteArrayBegin(const String& name, int count) override;
    void WriteArrayEnd() override { WriteEnd(); }
    void WriteTableBegin(const String& name) override;
    void WriteTableBegin(int index) override;
    void WriteTableEnd() override { WriteEnd(); }
    int ReadArrayBegin(const String& name) override;
    void ReadArrayEnd() override { PopValue(); }
    void ReadTableBegin(const String& name) override;
    void ReadTableBegin(int index) override;
    void ReadTableEnd() override { PopValue(); }

    // --- The typed steps, one instance per type with a script form (bool,
    // int, unsigned int, float, String, Vec2, Vec3). Each acts only when the
    // property's type name is its own and then answers true. ---
    // Sets the field of the property's name in container to the member's value.
    template <class T>
    bool SerializeType(CObject* object, const CProperty& property, CScriptObject& container);
    // Converts the field of the property's name into the member; a missing
    // (null) field leaves the member alone.
    template <class T>
    bool DeserializeType(CObject* object, const CProperty& property, const CScriptObject& container);

    // The script's text form of value (strings as they are, numbers as the VM
    // prints them).
    void ReadScriptObject(String* target, const CScriptObject& value);

private:
    CScriptObject& Top() { return m_values.Back(); }
    void OpenForWriting(const String& name, const CScriptObject& container);
    // Stores the top value into its parent (appended to an array, under its
    // name in a table, dropped otherwise) and pops it with its name.
    void WriteEnd();
    // Pops the top value; the root is never popped.
    void PopValue();

    // Bottom: the root; top: the current container.
    TDynArray<CScriptObject> m_values;
};
