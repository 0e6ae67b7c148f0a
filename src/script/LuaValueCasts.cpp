/*
 * Moves numbers, text, geometry, colors and node trees between C++ and the Lua stack. Small
 * integers are read through the int cast and wider unsigned ones through double, wrapping instead
 * of failing when out of range. Geometry and colors share castGeometry, which chooses between
 * table, text and nil. Node trees are walked recursively in both directions, with a depth limit
 * and a stack check at each nested table. Casts leave the stack at the height they found it,
 * because a failure deep in a tree must not disturb the caller's indices.
 */
#include "script/LuaInterface.h"

#include "foundation/stdext/cast.h"

#include <cstdint>
#include <limits>

int push_luavalue(float f)
{
    g_lua.pushNumber(f);
    return 1;
}

bool luavalue_cast(int index, float& f)
{
    double d = 0;
    if (!luavalue_cast(index, d)) return false;
    f = static_cast<float>(d);
    return true;
}

namespace
{
// read as an int, keeping as many low bits as T is wide
template <typename T> bool castLowBits(int index, T& v)
{
    int i = 0;
    if (!luavalue_cast(index, i)) return false;
    // Out of range values wrap: 300 read as an unsigned char gives 44, and -1 gives 255.
    v = static_cast<T>(i);
    return true;
}
} // namespace

int push_luavalue(unsigned char v)
{
    g_lua.pushInteger(v);
    return 1;
}

bool luavalue_cast(int index, unsigned char& v)
{
    return castLowBits(index, v);
}

int push_luavalue(unsigned short v)
{
    g_lua.pushInteger(v);
    return 1;
}

bool luavalue_cast(int index, unsigned short& v)
{
    return castLowBits(index, v);
}

namespace
{
// Truncation toward zero; a value beyond 64 bits (or NaN) gives 0, as the processor's own
// conversion would, instead of undefined behaviour.
int64_t truncateTo64(double d)
{
    // Written as a negated range test because every comparison with NaN is false, which sends NaN
    // to the zero as well.
    if (!(d > -9223372036854775808.0 && d < 9223372036854775808.0)) return 0;
    return static_cast<int64_t>(d);
}
} // namespace

int push_luavalue(unsigned int v)
{
    g_lua.pushNumber(v);
    return 1;
}

bool luavalue_cast(int index, unsigned int& v)
{
    double d = 0;
    if (!luavalue_cast(index, d)) return false;
    // Going through 64 signed bits lets negative numbers wrap: -1 gives 4294967295, and 4294967296
    // gives 0.
    v = static_cast<unsigned int>(truncateTo64(d));
    return true;
}

int push_luavalue(unsigned long long v)
{
    // A double is exact only up to 2^53, so 9007199254740993 reaches the script as
    // 9007199254740992.
    g_lua.pushNumber(static_cast<double>(v));
    return 1;
}

bool luavalue_cast(int index, unsigned long long& v)
{
    double d = 0;
    if (!luavalue_cast(index, d)) return false;
    // The upper half of the range does not fit a signed 64-bit value and is converted directly.
    // The rest goes through truncateTo64, where -1 wraps to the largest value and 2^64 or more
    // gives 0.
    if (d >= 9223372036854775808.0 && d < 18446744073709551616.0)
        v = static_cast<unsigned long long>(d);
    else
        v = static_cast<unsigned long long>(truncateTo64(d));
    return true;
}

int push_luavalue(long v)
{
    g_lua.pushNumber(static_cast<double>(v));
    return 1;
}

int push_luavalue(long long v)
{
    g_lua.pushNumber(static_cast<double>(v));
    return 1;
}

// Without this overload a C string would be pushed as a boolean, since C++ prefers the built-in
// pointer to bool conversion over building a std::string.
int push_luavalue(const char* cstr)
{
    g_lua.pushCString(cstr);
    return 1;
}

int push_luavalue(const std::string& str)
{
    g_lua.pushString(str);
    return 1;
}

// Reports success for every kind of value, so a caller that must tell text from other kinds has to
// test the type itself.
bool luavalue_cast(int index, std::string& str)
{
    str = g_lua.toString(index);
    return true;
}

int push_luavalue(const LuaCppFunction& func)
{
    g_lua.pushCppFunction(func);
    return 1;
}

namespace
{
long fieldAsInteger(const char* key, int index)
{
    // The field is pushed and popped again, so a negative index still names the same table at the
    // next call.
    g_lua.getField(key, index);
    return g_lua.popInteger();
}

// Expects the table on top of the stack and leaves it there, ready for the next field.
void setIntegerField(const char* key, long value)
{
    g_lua.pushInteger(value);
    g_lua.setField(key);
}

// A table gives the named fields (fromTable says whether they make a value), a text the value's
// text form, nil the default value.
template <typename T, typename FromTable> bool castGeometry(int index, T& value, FromTable fromTable)
{
    if (g_lua.isTable(index)) return fromTable();
    if (g_lua.isString(index)) return stdext::try_cast(g_lua.toString(index), value);
    if (g_lua.isNoneOrNil(index)) {
        value = T();
        return true;
    }
    return false;
}
} // namespace

int push_luavalue(const Point& point)
{
    g_lua.createTable(0, 2);
    setIntegerField("x", point.x);
    setIntegerField("y", point.y);
    return 1;
}

bool luavalue_cast(int index, Point& point)
{
    return castGeometry(index, point, [&] {
        point.x = static_cast<int>(fieldAsInteger("x", index));
        point.y = static_cast<int>(fieldAsInteger("y", index));
        return true;
    });
}

int push_luavalue(const Size& size)
{
    g_lua.createTable(0, 2);
    setIntegerField("width", size.width());
    setIntegerField("height", size.height());
    return 1;
}

bool luavalue_cast(int index, Size& size)
{
    return castGeometry(index, size, [&] {
        size.setWidth(static_cast<int>(fieldAsInteger("width", index)));
        size.setHeight(static_cast<int>(fieldAsInteger("height", index)));
        return true;
    });
}

int push_luavalue(const Rect& rect)
{
    g_lua.createTable(0, 4);
    setIntegerField("x", rect.left());
    setIntegerField("y", rect.top());
    setIntegerField("width", rect.width());
    setIntegerField("height", rect.height());
    return 1;
}

namespace
{
// The last column or row, first + (length - 1), must be an int, as in the text form.
bool lastFits(int first, int length)
{
    // Summed in 64 bits so that the check cannot overflow itself. With first 2147483647 a length
    // of 1 fits, while a length of 2 gives 2147483648 and is refused.
    const int64 last = static_cast<int64>(first) + length - 1;
    // The smallest int is refused as a length because length - 1 would already leave the int
    // range, even where adding first brings the sum back into it.
    return length > std::numeric_limits<int>::min() && last >= std::numeric_limits<int>::min() &&
           last <= std::numeric_limits<int>::max();
}
} // namespace

bool luavalue_cast(int index, Rect& rect)
{
    return castGeometry(index, rect, [&] {
        const int x = static_cast<int>(fieldAsInteger("x", index));
        const int y = static_cast<int>(fieldAsInteger("y", index));
        const int width = static_cast<int>(fieldAsInteger("width", index));
        const int height = static_cast<int>(fieldAsInteger("height", index));
        // The fields were read into locals, so a refused table leaves rect as it was.
        if (!lastFits(x, width) || !lastFits(y, height)) return false;
        rect.setRect(x, y, width, height);
        return true;
    });
}

int push_luavalue(const Color& color)
{
    g_lua.createTable(0, 4);
    setIntegerField("r", color.r());
    setIntegerField("g", color.g());
    setIntegerField("b", color.b());
    setIntegerField("a", color.a());
    return 1;
}

bool luavalue_cast(int index, Color& color)
{
    return castGeometry(index, color, [&] {
        // each channel keeps its low 8 bits: 256 gives 0, -1 gives 255
        color.setRed(static_cast<uint8>(fieldAsInteger("r", index)));
        color.setGreen(static_cast<uint8>(fieldAsInteger("g", index)));
        color.setBlue(static_cast<uint8>(fieldAsInteger("b", index)));
        color.setAlpha(static_cast<uint8>(fieldAsInteger("a", index)));
        return true;
    });
}

namespace
{
// Markup files and script tables nest as deep as their authors like, and a script table may
// even contain itself: conversions stop at this depth.
constexpr int MaxNodeDepth = 200;

// Tries boolean, then int, then double, so whole numbers within int range go as integers. Text
// that reads as one of these does not reach the script as text.
void pushNodeValue(const std::string& text)
{
    bool b = false;
    int i = 0;
    double d = 0;
    if (stdext::try_cast(text, b))
        g_lua.pushBoolean(b);
    else if (stdext::try_cast(text, i))
        g_lua.pushInteger(i);
    else if (stdext::try_cast(text, d))
        g_lua.pushNumber(d);
    else
        g_lua.pushString(text);
}

void checkNodeDepth(int depth)
{
    // Lua guarantees a C function only a limited number of stack slots, and each nested table
    // keeps one occupied during the recursion, so room is requested at every level.
    if (depth > MaxNodeDepth || !g_lua.checkStack(4))
        throw LuaException(stdext::format("markup nested deeper than %d levels", MaxNodeDepth), 0);
}

// Pushes exactly one value. A node's own value wins over its children, and a node with neither
// becomes nil.
void pushSubNode(const QVMLNodePtr& node, int depth)
{
    if (node->hasValue()) {
        pushNodeValue(node->value());
        return;
    }
    const std::vector<QVMLNodePtr> children = node->children();
    if (children.empty()) {
        g_lua.pushNil();
        return;
    }
    checkNodeDepth(depth);
    g_lua.newTable();
    int i = 1;
    bool stored = false;
    for (const QVMLNodePtr& child : children) {
        pushSubNode(child, depth + 1);
        // An empty child is dropped without using up a number, so the numbered entries stay free
        // of gaps.
        if (g_lua.isNil()) {
            g_lua.pop();
            continue;
        }
        stored = true;
        if (child->isUnique()) {
            g_lua.pushString(child->tag());
            // Moves the tag below the value, the order in which rawSet takes key and value.
            g_lua.insert(-2);
            g_lua.rawSet();
        } else {
            g_lua.rawSeti(i++);
        }
    }
    // If every child came out as nil, so does this node, and its parent then drops it in the same
    // way.
    if (!stored) {
        g_lua.pop();
        g_lua.pushNil();
    }
}

bool castNode(int index, QVMLNodePtr& node, int depth)
{
    // The caller's pointer is replaced before any check, so a failed cast leaves an empty node in
    // it and not the earlier one.
    node = QVMLNode::create();
    node->setUnique();
    // The depth test is also what ends the walk of a table that contains itself.
    if (!g_lua.isTable(index) || depth > MaxNodeDepth || !g_lua.checkStack(4)) return false;
    g_lua.pushNil();
    // The nil just pushed as the first key shifts relative positions by one: a table at -1 is now
    // at -2.
    if (index < 0) --index;
    while (g_lua.next(index)) {
        // toString reads a number key without converting it, so the walk goes on undisturbed
        const std::string key = g_lua.isString(-2) ? g_lua.toString(-2) : std::string();
        if (g_lua.isTable()) {
            QVMLNodePtr child;
            if (!castNode(-1, child, depth + 1)) {
                // Removes both value and key, as the iteration is abandoned halfway.
                g_lua.pop(2);
                return false;
            }
            // A key that is neither text nor a number, such as a boolean, leaves the child without
            // a tag and not unique.
            if (key.empty())
                child->setUnique(false);
            else
                child->setTag(key);
            node->addChild(child);
        } else {
            // Lua converts only strings and numbers to text, so booleans are spelled out.
            const std::string value = g_lua.isBoolean() ? (g_lua.toBoolean() ? "true" : "false") : g_lua.toString();
            QVMLNodePtr child = QVMLNode::create(key);
            child->setUnique(!key.empty());
            child->setValue(value);
            node->addChild(child);
        }
        // Drops the value but keeps the key, from which next finds the following entry.
        g_lua.pop();
    }
    return true;
}
} // namespace

int push_luavalue(const QVMLNodePtr& node)
{
    if (!node) {
        g_lua.pushNil();
        return 1;
    }
    // Depth 0 cannot exceed the limit, so this call serves to reserve stack room. Unlike a nested
    // node, a root without children gives an empty table and not nil.
    checkNodeDepth(0);
    g_lua.newTable();
    int n = 1;
    for (const QVMLNodePtr& child : node->children()) {
        pushSubNode(child, 1);
        if (child->isUnique() && child->hasTag())
            g_lua.setField(child->tag());
        else
            g_lua.rawSeti(n++);
    }
    return 1;
}

// Only a table converts; nil fails here, while the geometry casts accept it as the default value.
bool luavalue_cast(int index, QVMLNodePtr& node)
{
    return castNode(index, node, 0);
}
