// A small template system for the native template tests: a registry of
// named templates that inherit through delegates, the editor services the
// native side calls, and counters the tests read.

function Clone(value)
{
    return deep_clone(value)
}

function Contains(list, item)
{
    foreach (entry in list)
        if (entry == item)
            return true
    return false
}

q_Common <- {
    function TemplateIsOfType(t, typeName)
    {
        local x = t
        while (x != null)
        {
            if (x.rawin("TemplateName") && x.TemplateName == typeName)
                return true
            if (!x.rawin("_parent_template_"))
                return false
            x = x._parent_template_
        }
        return false
    }
    // The same instance tables: a descendant's own list starts as the ancestor's.
    function InheritObjectList(dest, list)
    {
        foreach (entry in list)
            dest.append(entry)
    }
}

q_Templates <- {
    templates = {}
    files = {}
    order = []
    globals = {}
    typeInfo = {}
    calls = {}

    function Count(name)
    {
        calls[name] <- (name in calls ? calls[name] : 0) + 1
    }
    // Defines a template over its fields, under the named ancestor (or none).
    function Define(name, parentName, fields)
    {
        fields.TemplateName <- name
        if (parentName != null)
            LinkRawTemplate(fields, templates[parentName], true)
        templates[name] <- fields
        order.append([name, parentName == null ? "" : parentName])
        return fields
    }
    // Own slots copied deeply, except the ancestor link and the instance list,
    // whose entries stay the same tables so that the raw form can tell own
    // entries from inherited ones.
    function CloneTemplate(t)
    {
        Count("CloneTemplate")
        if (typeof t != "table")
            return null
        local copy = {}
        foreach (key, value in t)
        {
            if (key == "_parent_template_")
                copy[key] <- value
            else if (key == "Objects" && typeof value == "array")
                copy[key] <- value.slice(0)
            else
                copy[key] <- Clone(value)
        }
        local ancestor = getdelegate(t)
        if (ancestor != null)
            delegate ancestor : copy
        return copy
    }
    // The raw form: own slots only, and only the instances not shared with
    // the ancestor's list.
    function TemplateToRaw(t, flag)
    {
        Count("TemplateToRaw")
        if (typeof t != "table")
            return
        local ancestor = getdelegate(t)
        local inherited = (ancestor != null && "Objects" in ancestor) ? ancestor.Objects : []
        if (t.rawin("Objects"))
        {
            local own = []
            foreach (entry in t.Objects)
                if (!Contains(inherited, entry))
                    own.append(entry)
            t.Objects = own
        }
        if (t.rawin("_parent_template_"))
            delete t._parent_template_
        delegate null : t
    }
    function SimplifyTemplate(t, ...)
    {
        Count("SimplifyTemplate")
        if (typeof t != "table")
            return
        if (vargc == 0)
        {
            t.Simplified <- true
            return
        }
        if (t.rawin("_parent_template_"))
            delete t._parent_template_
        delegate null : t
    }
    function RepairSimplifiedTemplate(t, flag)
    {
        Count("RepairSimplifiedTemplate")
        if (typeof t == "table" && t.rawin("Tags") && typeof t.Tags == "array")
            t.Tags.append("repaired")
    }
    function IsExtendable(name)
    {
        return name == "Tags" || name == "Params"
    }
    function GetTemplate(name)
    {
        return name in templates ? templates[name] : null
    }
    function TemplateExist(name)
    {
        return name in templates
    }
    function IsTemplateGlobal(name)
    {
        return name in globals
    }
    function GetAllTemplatesNames(flag)
    {
        return order
    }
    function GetTemplateFile(name)
    {
        return name in files ? files[name] : "data/scriptsbin/templates/" + name + ".nut"
    }
    function LinkRawTemplate(t, ancestor, flag)
    {
        Count("LinkRawTemplate")
        if (ancestor == null)
            return
        t._parent_template_ <- ancestor
        delegate ancestor : t
    }
    function RegisterExternalTemplate(t, name, path)
    {
        t.TemplateName <- name
        templates[name] <- t
        files[name] <- path
        local ancestor = t.rawin("_parent_template_") ? t._parent_template_.TemplateName : ""
        order.append([name, ancestor])
    }
    function GetCurrentLevelName()
    {
        return "Harbour"
    }
    function GetLevelTemplatesDirectory()
    {
        return "data/scriptsbin/levels/harbour/"
    }
    function GetGlobalTemplatesDirectory()
    {
        return "data/scriptsbin/templates/"
    }
    function GetTypeInfo(t, path)
    {
        return path in typeInfo ? typeInfo[path] : null
    }
}

// Writes a value as sorted "key = value" lines.
function TemplateText(value)
{
    local keys = []
    foreach (key, item in value)
        keys.append(key)
    keys.sort()
    local text = ""
    foreach (key in keys)
    {
        local item = value[key]
        local shown = typeof item == "table" ? "{" + TemplateText(item) + "}" : typeof item == "array" ? "[" + item.len() + "]" : item
        text += key + " = " + shown + "\n"
    }
    return text
}

q_Editor <- {
    failSerialize = false
    failEditor = false
    uniqueArgs = null
    hooks = {}
    calls = {}

    function SerializeTemplate(t, path)
    {
        if (failSerialize)
            return false
        return WriteTextFile(path, TemplateText(t))
    }
    function SerializeEditorProperties(t, path)
    {
        if (failEditor)
            return false
        return WriteTextFile(path, TemplateText(t.EditorProperties))
    }
    function HandleNonUniqueNames(t)
    {
        calls.HandleNonUniqueNames <- true
    }
    function GetUniqueName(name, t, ...)
    {
        uniqueArgs = [name, t]
        for (local i = 0; i < vargc; i++)
            uniqueArgs.append(vargv[i])
        return name + "_new"
    }
    function IsNameUnique(name, t)
    {
        if ("Objects" in t)
            foreach (entry in t.Objects)
                if (entry.ObjectName == name)
                    return false
        return true
    }
    function GetObjectEntity(name, flag)
    {
        return flag ? name.len() * 100 : name.len()
    }
    function InstanceComputedTemplate(objectName)
    {
        return { Computed = objectName }
    }
    function CheckTemplate(t)
    {
        return !("Internal" in t)
    }
    function IsFieldVisible(name)
    {
        return name != "Objects" && name != "TemplateName" && name != "EditorProperties" && name != "Hidden" && name[0] != '_'
    }
    function IsFieldReadOnly(name)
    {
        return name == "Locked"
    }
    function ReadObjectHooks(name)
    {
        return name in hooks ? hooks[name] : null
    }
}
