/*
 * Checks how values cross between Lua and C++ in both directions. Most tests evaluate a Lua
 * expression and cast the value it leaves on the stack to a C++ type, or push a C++ value, store
 * it as the script global v and let a Lua expression describe it. Refused casts are compared by
 * their error text. The helpers take off the stack what they put on it, and some tests check the
 * stack size afterwards, since a conversion that fails half-way must leave nothing behind. The
 * last test starts and stops the engine itself.
 */
#include "support/ScriptFixture.h"

#include <cstdint>

// scripts know classes by their native names: these stay out of the anonymous namespace, under
// names no other test file of the folder uses
class TestCastItem : public LuaObject
{
};
// Shares only the base class with TestCastItem, so an object of it is a valid script object but
// the wrong class for a TestCastItemPtr.
class TestCastPanel : public LuaObject
{
};
using TestCastItemPtr = stdext::shared_object_ptr<TestCastItem>;

// A value type with conversions of its own, declared after the engine's headers as the game's are.
struct TestSpot {
    int x = 0;
};
// The factor of ten marks values that went through this function: x = 4 arrives in the script as
// 40. The returned 1 is the number of values pushed.
int push_luavalue(const TestSpot& spot)
{
    g_lua.pushInteger(spot.x * 10);
    return 1;
}
// Undoes the factor of the push, so 50 gives x = 5. On a refusal spot is left as it was.
bool luavalue_cast(int index, TestSpot& spot)
{
    if (!g_lua.isNumber(index)) return false;
    spot.x = static_cast<int>(g_lua.toInteger(index)) / 10;
    return true;
}

// One byte wide, so that a cast of 257 has bits to lose.
enum class TestByteEnum : uint8 { Low = 1 };

namespace
{

class LuaValueCastsTest : public ScriptFixture
{
protected:
    // the expression's value cast to T; the cast error text when it fails
    template <typename T> std::string castError(const std::string& expression)
    {
        eval(expression);
        try {
            g_lua.castValue<T>(-1);
        } catch (const LuaBadValueCastException& e) {
            // The cast only reads the value, so it is still on the stack after a throw and has to
            // be popped on this path too.
            g_lua.pop();
            const std::string what = e.what();
            // Only the first line is compared, as a stack traceback may follow it. Without a line
            // break find gives npos and substr keeps the whole text.
            return what.substr(0, what.find('\n'));
        }
        g_lua.pop();
        return "no error";
    }

    template <typename T> T cast(const std::string& expression)
    {
        eval(expression);
        return g_lua.popValue<T>();
    }

    // the pushed value as the script sees it
    template <typename T> std::string shown(const T& value, const std::string& show)
    {
        // Pushing leaves one value on top and setGlobal takes it off again. The global v stays
        // until the next call replaces it, so show must turn what it needs into text or a number
        // here.
        push_luavalue(value);
        g_lua.setGlobal("v");
        eval(show);
        return g_lua.popString();
    }
};

// Numeric text counts as its number and nil counts as 0, for whole and for floating types alike.
TEST_F(LuaValueCastsTest, NumbersAcceptNumbersNumericTextAndNil)
{
    struct Case {
        const char* expression;
        int value;
    } cases[] = {{"7", 7}, {"'12'", 12}, {"nil", 0}, {"0", 0}, {"-3", -3}, {"'0'", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(cast<int>(c.expression), c.value) << c.expression;
        EXPECT_EQ(cast<double>(c.expression), c.value) << c.expression;
    }
    EXPECT_EQ(cast<double>("'1.5'"), 1.5);
    EXPECT_FLOAT_EQ(cast<float>("0.25"), 0.25f);
}

// The message names both the Lua type and the full C++ type asked for. An enum is reported under
// its own name, not as the integer behind it.
TEST_F(LuaValueCastsTest, NumbersRefuseOtherValues)
{
    struct Case {
        const char* expression;
        const char* luaType;
    } cases[] = {{"false", "boolean"}, {"{}", "table"}, {"'abc'", "string"}, {"print", "function"}};
    for (const Case& c : cases) {
        const std::string type = c.luaType;
        EXPECT_EQ(castError<int>(c.expression), "LUA ERROR: attempt to cast a '" + type + "' lua value to 'int'");
        EXPECT_EQ(castError<double>(c.expression), "LUA ERROR: attempt to cast a '" + type + "' lua value to 'double'");
        EXPECT_EQ(castError<unsigned int>(c.expression),
                  "LUA ERROR: attempt to cast a '" + type + "' lua value to 'unsigned int'");
        EXPECT_EQ(castError<Fw::LogLevel>(c.expression),
                  "LUA ERROR: attempt to cast a '" + type + "' lua value to 'Fw::LogLevel'");
    }
}

// Values outside the range wrap modulo the width of the type. For 32 bits, -1 becomes 2^32 - 1 =
// 4294967295, and 4294967297.9 first loses its fraction and then 2^32, which leaves 1. 2^63 does
// not fit a signed 64-bit integer, so it covers the upper half of the unsigned range.
TEST_F(LuaValueCastsTest, UnsignedNumbersWrapAndPushBackUnsigned)
{
    EXPECT_EQ(cast<unsigned int>("-1"), 4294967295u);
    EXPECT_EQ(cast<unsigned int>("4294967295"), 4294967295u);
    EXPECT_EQ(cast<unsigned int>("4294967297.9"), 1u);
    EXPECT_EQ(cast<unsigned long long>("2^63"), 9223372036854775808ull);
    EXPECT_EQ(cast<unsigned long long>("-1"), 18446744073709551615ull);
    // Pushed through a signed 32-bit integer this value would show up as -1.
    EXPECT_EQ(shown(4294967295u, "string.format('%.0f', v)"), "4294967295");
    EXPECT_EQ(shown(static_cast<long long>(-5), "tostring(v)"), "-5");
}

// 257 is 256 + 1 and 65537 is 65536 + 1, so one byte and two bytes each keep 1. Enums travel as
// plain numbers, and nil gives the enumerator with value 0.
TEST_F(LuaValueCastsTest, NarrowKindsKeepTheirLowBits)
{
    EXPECT_EQ(cast<unsigned char>("257"), 1);
    EXPECT_EQ(cast<unsigned short>("65537"), 1);
    EXPECT_EQ(cast<TestByteEnum>("257"), TestByteEnum::Low);
    EXPECT_EQ(cast<Fw::LogLevel>("3"), Fw::LogError);
    EXPECT_EQ(cast<Fw::LogLevel>("nil"), Fw::LogDebug);
    EXPECT_EQ(shown(Fw::LogFatal, "tostring(v)"), "4");
}

// Truth follows Lua, where only nil and false are false, so 0 and an empty table count as true. A
// table asked for as text gives an empty string instead of an error.
TEST_F(LuaValueCastsTest, BooleansAndTextNeverFail)
{
    EXPECT_FALSE(cast<bool>("nil"));
    EXPECT_FALSE(cast<bool>("false"));
    EXPECT_TRUE(cast<bool>("0"));
    EXPECT_TRUE(cast<bool>("{}"));
    EXPECT_EQ(cast<std::string>("5"), "5");
    EXPECT_EQ(cast<std::string>("{}"), "");
    // Text may hold zero bytes in both directions. The explicit length 3 is needed because a
    // std::string built from the bare literal would end at the first zero.
    EXPECT_EQ(cast<std::string>("'a\\0b'"), std::string("a\0b", 3));
    EXPECT_EQ(shown(std::string("x\0y", 3), "tostring(#v)"), "3");
    EXPECT_EQ(shown("c text", "v"), "c text");
}

// Text must be exactly two numbers with a space between them: a comma or a trailing space is
// refused. Tables are more lenient, since a field that is absent or not a number counts as 0, so
// {x = 'a', y = 2} gives (0, 2).
TEST_F(LuaValueCastsTest, PointsFromTablesTextAndNil)
{
    struct Case {
        const char* expression;
        bool ok;
        Point point;
    } cases[] = {
        {"'10 20'", true, Point(10, 20)},
        {"'10 20 '", false, {}},
        {"'10,20'", false, {}},
        {"{x = 5}", true, Point(5, 0)},
        {"{x = 'a', y = 2}", true, Point(0, 2)},
        {"nil", true, Point(0, 0)},
        {"true", false, {}},
    };
    // Refused rows only need some error, so their point stays unused. The exact wording is checked
    // once, after the loop.
    for (const Case& c : cases) {
        if (c.ok)
            EXPECT_EQ(cast<Point>(c.expression), c.point) << c.expression;
        else
            EXPECT_NE(castError<Point>(c.expression), "no error") << c.expression;
    }
    EXPECT_EQ(castError<Point>("true"), "LUA ERROR: attempt to cast a 'boolean' lua value to 'TPoint<int>'");
    EXPECT_EQ(shown(Point(3, -4), "v.x .. ',' .. v.y"), "3,-4");
}

// Nil gives (-1, -1) and not zeros, while a field absent from a table still counts as 0.
TEST_F(LuaValueCastsTest, SizesFromTablesTextAndNil)
{
    EXPECT_EQ(cast<Size>("nil"), Size(-1, -1));
    EXPECT_EQ(cast<Size>("{width = 7}"), Size(7, 0));
    EXPECT_EQ(cast<Size>("'3 4'"), Size(3, 4));
    EXPECT_EQ(castError<Size>("'3'"), "LUA ERROR: attempt to cast a 'string' lua value to 'TSize<int>'");
    EXPECT_EQ(shown(Size(8, 9), "v.width .. ',' .. v.height"), "8,9");
}

// The corners are inclusive: right is 1 + 3 - 1 = 3 and bottom is 2 + 4 - 1 = 5. Pushing has to
// turn them back into width 3 and height 4, or a rectangle would change size on each trip through
// a script.
TEST_F(LuaValueCastsTest, RectsKeepCornersAndPushBackTheirSize)
{
    const Rect rect = cast<Rect>("{x = 1, y = 2, width = 3, height = 4}");
    EXPECT_EQ(rect.topLeft(), Point(1, 2));
    EXPECT_EQ(rect.bottomRight(), Point(3, 5));
    EXPECT_EQ(shown(rect, "v.x .. v.y .. v.width .. v.height"), "1234");

    const Rect null = cast<Rect>("nil");
    EXPECT_TRUE(null.isNull());
    EXPECT_EQ(shown(null, "v.x .. v.y .. v.width .. v.height"), "0000");
    EXPECT_EQ(cast<Rect>("'5 6 7 8'").bottomRight(), Point(11, 13));
}

// The edges come from x + width - 1, so 2147483647 + 2 - 1 is one too large and 0 - 2147483648 - 1
// is one too small. In the third case the right edge would be -2, which fits, but right minus left
// is -2147483649, which does not; it is refused as well.
TEST_F(LuaValueCastsTest, ARectWhoseEdgesPassTheIntRangeIsRefused)
{
    for (const char* expression :
         {"{x = 2147483647, y = 0, width = 2, height = 1}", "{x = 0, y = 0, width = 1, height = -2147483648}",
          "{x = 2147483647, y = 0, width = -2147483648, height = 1}", "'2147483647 0 2 1'"}) {
        const std::string type = expression[0] == '{' ? "table" : "string";
        EXPECT_EQ(castError<Rect>(expression), "LUA ERROR: attempt to cast a '" + type + "' lua value to 'TRect<int>'")
            << expression;
    }
    // The largest edges that still fit: right is 2147483646 + 2 - 1 = 2147483647, and a height of
    // 1 leaves bottom equal to y.
    const Rect widest = cast<Rect>("{x = 2147483646, y = -2147483648, width = 2, height = 1}");
    EXPECT_EQ(widest.bottomRight(), Point(2147483647, -2147483648));
}

// Channels keep their low eight bits, so 256 becomes 0 and -1 becomes 255. A table without a gives
// alpha 0, not an opaque colour, whereas nil gives white.
TEST_F(LuaValueCastsTest, ColorsFromTablesNamesAndNil)
{
    struct Case {
        const char* expression;
        Color color;
    } cases[] = {
        {"{r = 255, g = 0, b = 0}", Color(uint8(255), 0, 0, 0)},
        {"{r = 256, g = -1, b = 0, a = 255}", Color(uint8(0), 255, 0, 255)},
        {"nil", Color::white},
        {"'red'", Color::red},
        {"'#00ff0080'", Color(uint8(0), 255, 0, 128)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cast<Color>(c.expression).rgba(), c.color.rgba()) << c.expression;
    EXPECT_EQ(castError<Color>("'nosuchcolor'"), "LUA ERROR: attempt to cast a 'string' lua value to 'Color'");
    // Half of 255 is 127.5, and the fraction is cut off rather than rounded up.
    EXPECT_EQ(shown(Color(0.5f, 1.0f, 0.0f, 0.0f), "v.r .. ',' .. v.g .. ',' .. v.b .. ',' .. v.a"), "127,255,0,0");
}

// A script object of the wrong class is an ordinary null result that callers have to test for. A
// value that is no engine object is an error instead, and that includes userdata of Lua's own such
// as io.stdout.
TEST_F(LuaValueCastsTest, ObjectsOfAnotherClassGiveNullWithoutError)
{
    g_lua.registerClass<TestCastItem>();
    g_lua.registerClass<TestCastPanel>();
    const TestCastItemPtr item(new TestCastItem);
    setGlobalObject("item", item);
    setGlobalObject("panel", new TestCastPanel);

    EXPECT_EQ(cast<TestCastItemPtr>("item"), item);
    EXPECT_FALSE(cast<TestCastItemPtr>("panel"));
    EXPECT_FALSE(cast<TestCastItemPtr>("nil"));
    EXPECT_TRUE(cast<LuaObjectPtr>("panel"));
    EXPECT_EQ(castError<TestCastItemPtr>("5"),
              "LUA ERROR: attempt to cast a 'number' lua value to 'stdext::shared_object_ptr<TestCastItem>'");
    EXPECT_EQ(castError<LuaObjectPtr>("io.stdout"),
              "LUA ERROR: attempt to cast a 'userdata' lua value to 'stdext::shared_object_ptr<LuaObject>'");
    EXPECT_EQ(shown(TestCastItemPtr(), "type(v)"), "nil");
    // Pushing an object the script already holds must give a value that compares equal to the
    // earlier one.
    EXPECT_EQ(shown(item, "tostring(v == item)"), "true");
}

// An element that does not convert is left out without failing the whole cast, so {1, 'x', 3}
// gives two levels and later elements move down. In the text vector true does convert, to an empty
// string, and keeps its place.
TEST_F(LuaValueCastsTest, VectorsTakeTheValuesThatConvert)
{
    EXPECT_EQ(cast<std::vector<std::string>>("{'a', 5, true}"), (std::vector<std::string>{"a", "5", ""}));
    EXPECT_EQ(cast<std::vector<Fw::LogLevel>>("{1, 'x', 3}"), (std::vector<Fw::LogLevel>{Fw::LogInfo, Fw::LogError}));
    EXPECT_TRUE(cast<std::vector<int>>("{}").empty());
    EXPECT_EQ(castError<std::vector<int>>("7"),
              "LUA ERROR: attempt to cast a 'number' lua value to 'std::vector<int, std::allocator<int> >'");
}

TEST_F(LuaValueCastsTest, ContainersPushTablesEmptyOnesToo)
{
    // A function called on the spot, because eval takes an expression and not statements. It lists
    // each key and value, so the numbering from 1 is checked too.
    const char* show = "(function() local s = '' for k, x in pairs(v) do s = s .. k .. '=' .. tostring(x) .. ';' "
                       "end return s end)()";
    EXPECT_EQ(shown(std::vector<int>{4, 5}, show), "1=4;2=5;");
    EXPECT_EQ(shown(std::deque<std::string>{"a"}, show), "1=a;");
    EXPECT_EQ(shown(std::list<bool>{true}, show), "1=true;");
    EXPECT_EQ(shown(std::map<std::string, int>{{"k", 1}}, show), "k=1;");
    EXPECT_EQ(shown(std::tuple<int, std::string>{3, "t"}, show), "1=3;2=t;");
    // The digits are the outer length 2, then the inner lengths 1 and 0. The empty inner vector
    // must be a table, as # on nil would fail.
    EXPECT_EQ(shown(std::vector<std::vector<int>>{{1}, {}}, "#v .. #v[1] .. #v[2]"), "210");
    // The entries of a braced list are evaluated from left to right, so each call reads v before
    // the next one replaces it.
    for (const std::string& empty :
         {shown(std::vector<int>{}, "type(v) .. #v"), shown(std::deque<int>{}, "type(v) .. #v"),
          shown(std::list<int>{}, "type(v) .. #v"), shown(std::map<int, int>{}, "type(v) .. #v")})
        EXPECT_EQ(empty, "table0");
}

// The container templates come before TestSpot in the translation unit, so its conversions can
// only be found by argument-dependent lookup at instantiation. The factor of ten shows they were
// used: x of 1 and 2 add up to 30. When casting back, 'x' is refused and skipped, which makes 7
// the second element.
TEST_F(LuaValueCastsTest, ConversionsDeclaredLaterAreFoundForElements)
{
    EXPECT_EQ(shown(std::vector<TestSpot>{{1}, {2}}, "v[1] + v[2]"), "30");
    EXPECT_EQ(shown(std::map<int, TestSpot>{{1, {4}}}, "v[1]"), "40");
    const std::vector<TestSpot> spots = cast<std::vector<TestSpot>>("{50, 'x', 70}");
    ASSERT_EQ(spots.size(), 2u);
    EXPECT_EQ(spots[1].x, 7);
}

// Tagged children become named fields and untagged ones are numbered from 1. Values that read as
// numbers or booleans get that Lua type and others stay text: 0.5.1 is kept as it is, while a lone
// minus sign arrives as 0. A node with neither value nor children gives nil.
TEST_F(LuaValueCastsTest, AMarkupNodeIsPushedAsATable)
{
    const QVMLNodePtr node = QVMLNode::create("root");
    node->addChild(QVMLNode::create("a", "1"));
    node->addChild(QVMLNode::create("b", "true"));
    node->addChild(QVMLNode::create("c", "x"));
    for (const char* value : {"-5", "1.5"}) {
        const QVMLNodePtr item = QVMLNode::create();
        item->setValue(value);
        node->addChild(item);
    }
    const QVMLNodePtr list = QVMLNode::create("list", true);
    for (const char* value : {"10", "-", "0.5.1"}) {
        const QVMLNodePtr item = QVMLNode::create();
        item->setValue(value);
        list->addChild(item);
    }
    list->addChild(QVMLNode::create("empty", true));
    node->addChild(list);

    EXPECT_EQ(shown(node, "type(v.a) .. v.a .. tostring(v.b) .. v.c .. v[1] .. v[2]"), "number1truex-51.5");
    EXPECT_EQ(shown(node, "v.list[1] .. '|' .. v.list[2] .. '|' .. v.list[3] .. '|' .. #v.list .. "
                          "tostring(v.list.empty)"),
              "10|0|0.5.1|3nil");
    EXPECT_EQ(shown(QVMLNodePtr(), "type(v)"), "nil");
}

// Keys become the tags of the children, array positions included, so the second element of list is
// found under "2". The nodes are unique at every level checked here.
TEST_F(LuaValueCastsTest, ATableBecomesAMarkupNode)
{
    const QVMLNodePtr node = cast<QVMLNodePtr>("{name = 'x', list = {1, 2}, flag = false}");
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->isUnique());
    const QVMLNodePtr name = node->get("name");
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->isUnique());
    EXPECT_EQ(name->value(), "x");
    EXPECT_EQ(node->get("flag")->value(), "false");
    const QVMLNodePtr list = node->get("list");
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isUnique());
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ(list->get("1")->value(), "1");
    EXPECT_EQ(list->get("2")->value(), "2");
    EXPECT_TRUE(list->get("2")->isUnique());
    EXPECT_EQ(castError<QVMLNodePtr>("'text'"),
              "LUA ERROR: attempt to cast a 'string' lua value to 'stdext::shared_object_ptr<QVMLNode>'");
}

TEST_F(LuaValueCastsTest, ATableThatContainsItselfIsRefusedAsMarkup)
{
    // A marker below the cast's own values. Finding just this one afterwards shows that the
    // refused walk through the table, which would never end by itself, removed everything it had
    // pushed.
    g_lua.pushInteger(1);
    EXPECT_NE(castError<QVMLNodePtr>("(function() local t = {a = 1} t.self = t return t end)()"), "no error");
    EXPECT_EQ(g_lua.stackSize(), 1);
    g_lua.pop();
}

// The push goes one table deeper per level, so a chain of 1000 has to end in an exception. The
// tables begun by then must be off the stack again.
TEST_F(LuaValueCastsTest, MarkupNestedTooDeeplyIsRefusedWhenPushed)
{
    const QVMLNodePtr root = QVMLNode::create("root");
    QVMLNodePtr node = root;
    for (int i = 0; i < 1000; ++i) {
        const QVMLNodePtr child = QVMLNode::create("n", true);
        node->addChild(child);
        node = child;
    }
    node->setValue("leaf");
    EXPECT_THROW(push_luavalue(root), LuaException);
    EXPECT_EQ(g_lua.stackSize(), 0);
}

// The arguments reach the script in order, so 2 and "x" are joined to "2x". Nil gives an empty
// std::function, which must be tested before it is called.
TEST_F(LuaValueCastsTest, AScriptFunctionBecomesACallbackThatPassesArguments)
{
    run("function record(level, text) got = level .. text end");
    const auto callback = cast<std::function<void(int, const std::string&)>>("record");
    ASSERT_TRUE(callback);
    callback(2, "x");
    eval("got");
    EXPECT_EQ(g_lua.popString(), "2x");
    EXPECT_FALSE(cast<std::function<void()>>("nil"));
    EXPECT_EQ(castError<std::function<void()>>("5"),
              "LUA ERROR: attempt to cast a 'number' lua value to 'std::function<void ()>'");
}

// Nothing in the script refers to this function, and the callback does not keep it alive, so the
// collection removes it. Calling it then must log one line and return, not throw into the C++
// caller.
TEST_F(LuaValueCastsTest, ACallbackOfACollectedFunctionLogsAndReturns)
{
    const auto callback = cast<std::function<void()>>("function() end");
    g_lua.collectGarbage();
    EXPECT_NO_THROW(callback());
    EXPECT_EQ(g_lua.stackSize(), 0);
    const std::string line = onlyLogLine();
    // rfind from position 0 tests for a prefix, since the traceback that follows is not fixed.
    EXPECT_EQ(line.rfind("ERROR: lua function callback failed: LUA ERROR: attempt to call an expired lua function "
                         "from C++,did you forget to hold a reference for that function?\nstack traceback:",
                         0),
              0u)
        << line;
}

// The global keeps this function alive, so the failure comes from the script's own error call and
// not from an expired reference.
TEST_F(LuaValueCastsTest, ACallbackWhoseFunctionFailsLogsTheError)
{
    run("function failing() error('callback bug') end");
    const auto callback = cast<std::function<void()>>("failing");
    EXPECT_NO_THROW(callback());
    const std::string line = onlyLogLine();
    EXPECT_EQ(line.rfind("ERROR: lua function callback failed: LUA ERROR:\n", 0), 0u) << line;
    EXPECT_NE(line.find("callback bug"), std::string::npos) << line;
}

// Handing a message to the dead callback logs a new one. That one must wait for the next poll,
// hence the count of 1 each time; handled in the same poll, the messages would never run out.
TEST_F(LuaValueCastsTest, ALogCallbackOfACollectedFunctionFailsOncePerPoll)
{
    g_logger.setOnLog(cast<Logger::OnLogCallback>("function() end"));
    g_lua.collectGarbage();
    g_logger.info("first line");
    // each failure is logged, and so handed to the same callback at the next poll
    for (int poll = 0; poll < 3; ++poll)
        EXPECT_EQ(g_logger.poll(), 1u) << poll;
    // The callback goes first, so that the last poll can empty the queue without causing another
    // failure.
    g_logger.setOnLog(nullptr);
    g_logger.poll();
    EXPECT_EQ(g_lua.stackSize(), 0);
}

TEST_F(LuaValueCastsTest, ANativeFunctionIsPushedCallable)
{
    // The function takes its argument off the stack itself and returns how many results it left
    // there.
    const LuaCppFunction twice = [](LuaInterface* lua) {
        lua->pushInteger(lua->popInteger() * 2);
        return 1;
    };
    EXPECT_EQ(shown(twice, "tostring(v(21))"), "42");
}

// Uses no fixture, because the engine has to be stopped in the middle of the test. The callback
// outlives the Lua state, so both calling it and destroying it at the end of the scope must do
// without that state.
TEST(LuaValueCastsLifetime, ACallbackCalledAfterTheEngineStoppedDoesNothing)
{
    g_lua.init();
    g_lua.runBuffer("function kept() end", "=test");
    g_lua.getGlobal("kept");
    const auto callback = g_lua.popValue<std::function<void()>>();
    g_lua.terminate();
    EXPECT_NO_THROW(callback());
}

} // namespace
