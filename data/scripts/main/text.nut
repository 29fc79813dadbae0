// Stored objects as script text. Their vectors are instances of Vector (the
// script object serializer makes them without a constructor call).
class Vector
{
    X = 0.0;
    Y = 0.0;
    Z = 0.0;
    constructor(x, y, z)
    {
        X = x;
        Y = y;
        Z = z;
    }
}

// q_Common.TextSerialize(value, path, header): writes value as script text
// that evaluates back to it ("return <value>;"), after the header, into the
// file at path; whether the file was written. Tables, arrays, strings,
// integers, floats, booleans, null and Vector instances are written; any
// other value is written as null.

::q_Common.TextOf <- function(value, indent)
{
    local inner = indent + "    ";
    switch (typeof value)
    {
        case "table":
        {
            local keys = [];
            foreach (key, item in value)
                keys.append(key);
            keys.sort(function(a, b) {
                local x = a.tostring();
                local y = b.tostring();
                return x < y ? -1 : (x > y ? 1 : 0);
            });
            local text = "{\n";
            foreach (key in keys)
                text += inner + "[" + TextOf(key, inner) + "] = " + TextOf(value[key], inner) + ",\n";
            return text + indent + "}";
        }
        case "array":
        {
            local text = "[\n";
            foreach (item in value)
                text += inner + TextOf(item, inner) + ",\n";
            return text + indent + "]";
        }
        case "string":
        {
            local text = "\"";
            foreach (c in value)
            {
                if (c == '"' || c == '\\')
                    text += "\\" + c.tochar();
                else if (c == '\n')
                    text += "\\n";
                else
                    text += c.tochar();
            }
            return text + "\"";
        }
        case "float":
        {
            local text = format("%.9g", value);
            // A float stays one when read back.
            if (text.find(".") == null && text.find("e") == null && text.find("n") == null)
                text += ".0";
            return text;
        }
        case "integer":
            return value.tostring();
        case "bool":
            return value ? "true" : "false";
        case "instance":
            if ("X" in value && "Y" in value && "Z" in value)
                return "Vector(" + TextOf(value.X.tofloat(), "") + ", " + TextOf(value.Y.tofloat(), "") + ", "
                       + TextOf(value.Z.tofloat(), "") + ")";
            return "null";
    }
    return "null";
}

::q_Common.TextSerialize <- function(value, path, header)
{
    local text = header + "return " + TextOf(value, "") + ";\n";
    try
    {
        local out = file(path, "wb");
        foreach (c in text)
            out.writen(c, 'c');
        out.flush();
        // The file closes when its last reference goes.
        out = null;
    }
    catch (error)
    {
        print("TextSerialize: cannot write " + path + " (" + error + ")\n");
        return false;
    }
    return true;
}
