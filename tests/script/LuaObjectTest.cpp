/*
 * Checks how native objects look to scripts. Pushing an object makes a handle, a userdata that
 * holds one reference to it, while fields set by scripts belong to the object and are shared by
 * its handles. Reads try getters in the class's fieldmethods tables first, then the object's own
 * fields, then the functions of the class and its bases. Native events go through callLuaField,
 * which must notice handlers stored after an earlier event found none. Use counts serve as the
 * measure of live handles, and the later tests pass forged or foreign values to the handle
 * metamethods.
 */
#include "support/ScriptFixture.h"

#include <gmock/gmock.h>

// scripts know classes by their native names: these stay out of the anonymous namespace, under
// names no other test file of the folder uses
class TestWidget : public LuaObject
{
};
class TestButton : public TestWidget
{
};
class TestOrphan : public LuaObject
{
};
using TestWidgetPtr = stdext::shared_object_ptr<TestWidget>;

namespace
{

class LuaObjectTest : public ScriptFixture
{
protected:
    void SetUp() override
    {
        // The engine has to be running before classes can be registered, and TestWidget goes
        // before TestButton, which names it as its base. TestOrphan is registered by name so that
        // it can refer to a base that does not exist.
        ScriptFixture::SetUp();
        g_lua.registerClass<TestWidget>();
        g_lua.registerClass<TestButton, TestWidget>();
        g_lua.registerClass("TestOrphan", "NoSuchBase");
    }
};

// Each push makes its own userdata. Comparison with == looks at the object behind it, but rawequal
// and table indexing go by the identity of the handle, so t[b] = 2 adds a second entry and leaves
// t[a] at 1.
TEST_F(LuaObjectTest, TwoPushesOfOneObjectAreEqualButDifferentKeys)
{
    const TestWidgetPtr widget(new TestWidget);
    setGlobalObject("a", widget);
    setGlobalObject("b", widget);
    setGlobalObject("c", new TestWidget);
    EXPECT_EQ(evalString("tostring(a == b) .. tostring(a == c) .. tostring(rawequal(a, b))"), "truefalsefalse");
    run("t = {} t[a] = 1 t[b] = 2");
    EXPECT_EQ(eval("t[a], t[b]"), 2);
    EXPECT_EQ(g_lua.popInteger(), 2);
    EXPECT_EQ(g_lua.popInteger(), 1);
}

TEST_F(LuaObjectTest, FieldsAreSharedByHandlesAndSurviveTheirCollection)
{
    const TestWidgetPtr widget(new TestWidget);
    setGlobalObject("a", widget);
    setGlobalObject("b", widget);
    run("a.name = 'kept' a.list = {1, 2, 3}");
    EXPECT_EQ(evalString("b.name"), "kept");

    run("a = nil b = nil");
    g_lua.collectGarbage();
    // Both handles are gone and only the native pointer is left, which also shows that stored
    // fields do not keep their object alive.
    EXPECT_EQ(widget->getUseCount(), 1);

    // A new handle made after the collection still finds the fields: 'kept' followed by the list
    // length 3.
    setGlobalObject("h", widget);
    EXPECT_EQ(evalString("h.name .. #h.list"), "kept3");
}

TEST_F(LuaObjectTest, ASubclassObjectPushedAsItsBaseReportsTheSubclass)
{
    // The pointer's static type is the base class, so the class reported to scripts has to come
    // from the object's dynamic type.
    const LuaObjectPtr button(new TestButton);
    setGlobalObject("h", button);
    EXPECT_EQ(evalString("h:getClassName()"), "TestButton");
    EXPECT_EQ(evalString("getmetatable(h) == TestButton_mt and 'own class' or 'base class'"), "own class");
}

TEST_F(LuaObjectTest, KeysAreTakenAsText)
{
    const TestWidgetPtr widget(new TestWidget);
    setGlobalObject("h", widget);
    // The number 1 is stored under the text "1", which is how native code finds it below. A
    // boolean has no text form and reads as the empty key, so h[true] reaches the field stored
    // under "".
    run("h[1] = 'one'");
    widget->luaGetField("1");
    EXPECT_EQ(g_lua.popString(), "one");

    g_lua.pushString("empty");
    widget->luaSetField("");
    EXPECT_EQ(evalString("h[true]"), "empty");
}

TEST_F(LuaObjectTest, ABaseGetterAnswersBeforeTheObjectsOwnField)
{
    const LuaObjectPtr button(new TestButton);
    setGlobalObject("h", button);
    run("h.title = 'own'");
    run("TestWidget_fieldmethods.get_title = function(self) return 'getter of ' .. self:getClassName() end");
    // The own field title already exists, yet the getter from the base class wins. It receives the
    // handle itself, so it reports TestButton although it was defined for TestWidget.
    EXPECT_EQ(evalString("h.title"), "getter of TestButton");
}

TEST_F(LuaObjectTest, ASetterFieldMethodTakesTheWriteInsteadOfTheObject)
{
    const TestWidgetPtr widget(new TestWidget);
    setGlobalObject("h", widget);
    run("TestWidget_fieldmethods.set_size = function(self, value) stored = value * 2 end");
    run("h.size = 21");
    // The setter took the write, so no field was ever stored and the fields table may still be
    // nil, hence the empty substitute. Nil is on top and is popped before stored, which is 21 * 2
    // = 42.
    EXPECT_EQ(eval("stored, rawget(h:getFieldsTable() or {}, 'size')"), 2);
    EXPECT_TRUE(g_lua.isNil());
    g_lua.pop();
    EXPECT_EQ(g_lua.popInteger(), 42);
}

TEST_F(LuaObjectTest, RegisteredMemberFieldsAnswerReadsAndWrites)
{
    int written = 0;
    g_lua.registerClassMemberField(
        "TestWidget", "level",
        [](LuaInterface* lua) {
            // Inside a callback the stack holds just the arguments of that call, so this drops
            // them before the result is pushed.
            lua->pop(lua->stackSize());
            lua->pushInteger(7);
            return 1;
        },
        [&written](LuaInterface* lua) {
            written = static_cast<int>(lua->popInteger());
            return 0;
        });
    g_lua.registerClassMemberField(
        "TestWidget", "readOnly",
        [](LuaInterface* lua) {
            lua->pushString("fixed");
            return 1;
        },
        nullptr);
    setGlobalObject("h", new TestButton);
    EXPECT_EQ(evalString("h.level .. h.readOnly"), "7fixed");
    // The field level goes to its setter. The field readOnly was registered without one, so the
    // write is not refused but lands in the object's own fields, as the rawget below shows.
    run("h.level = 3 h.readOnly = 'own'");
    EXPECT_EQ(written, 3);
    EXPECT_EQ(evalString("rawget(h:getFieldsTable(), 'readOnly')"), "own");
}

TEST_F(LuaObjectTest, OwnFieldsComeBeforeClassFunctions)
{
    setGlobalObject("h", new TestButton);
    run("function TestWidget.describe(self) return 'class ' .. self:getClassName() end");
    // The object has no field of that name yet, so the function is found in the base class table.
    // Once the script stores an own describe, that one is used instead, the reverse of the rule
    // for getters.
    EXPECT_EQ(evalString("h:describe()"), "class TestButton");
    run("h.describe = function() return 'own' end");
    EXPECT_EQ(evalString("h:describe()"), "own");
}

// An event that nothing can answer is decided without a handle; whatever a script stores in
// between, by any of the ways a script can reach an object's fields or the class tables, answers
// the next one.
struct LateHandlerCase {
    // Becomes part of the generated test name, so it may hold only letters, digits and underscores
    // and must be unique in the table.
    const char* name;
    // run before the first event, and between the two
    const char* before;
    // Stores the handler between the two events. It can rely on the globals h and poke, which the
    // test defines first.
    const char* after;
};

// Several cases set h.x first because an object has no fields table until its first field is
// stored. The handlers end up in poke, called with the object and the event's number, whichever
// route leads there.
const LateHandlerCase s_lateHandlers[] = {
    {"ObjectField", "", "h.onPoke = poke"},
    {"ClassTable", "", "TestButton.onPoke = poke"},
    {"BaseClassTable", "", "function TestWidget.onPoke(self, n) poke(self, n) end"},
    {"RootClassTable", "", "LuaObject.onPoke = poke"},
    {"RawsetOnAClass", "", "rawset(TestWidget, 'onPoke', poke)"},
    {"Getter", "", "TestWidget_fieldmethods.get_onPoke = function() return poke end"},
    {"GetterByRawset", "", "rawset(LuaObject_fieldmethods, 'get_onPoke', function() return poke end)"},
    {"FieldTableTakenBefore", "h.x = 1 fields = h:getFieldsTable()", "fields.onPoke = poke"},
    {"RawsetOnTheFieldTable", "h.x = 1", "rawset(h:getFieldsTable(), 'onPoke', poke)"},
    {"InheritedScriptClass",
     "Script = setmetatable({}, {__index = TestButton}) h.x = 1 setmetatable(h:getFieldsTable(), {__index = Script})",
     "function Script.onPoke(self, n) poke(self, n) end"},
    {"NewBaseOfAClass", "Extra = setmetatable({}, {__index = LuaObject}) setmetatable(TestWidget, {__index = Extra})",
     "Extra.onPoke = poke"},
    {"NewBaseByTheDebugLibrary",
     "Extra = setmetatable({}, {__index = TestWidget}) debug.setmetatable(TestButton, {__index = Extra})",
     "Extra.onPoke = poke"},
    {"FieldTableFoundInTheRegistry", "h.x = 1 registry = debug.getregistry()",
     "for _, t in pairs(registry) do if type(t) == 'table' and rawget(t, 'x') == 1 then t.onPoke = poke end end"},
};

class LuaObjectLateHandlerTest : public LuaObjectTest, public ::testing::WithParamInterface<LateHandlerCase>
{
};

// Event 1 finds no handler and must leave poked empty; event 2 comes after the handler was stored
// and adds the class name and its number. A remembered "no handler" from the first event would
// give an empty text instead of "TestButton2".
TEST_P(LuaObjectLateHandlerTest, AnswersTheNextEvent)
{
    const LuaObjectPtr button(new TestButton);
    setGlobalObject("h", button);
    run("poked = '' function poke(self, n) poked = poked .. self:getClassName() .. n end");
    run(GetParam().before);
    button->callLuaField("onPoke", 1);
    run(GetParam().after);
    button->callLuaField("onPoke", 2);
    EXPECT_EQ(evalString("poked"), "TestButton2");
}

INSTANTIATE_TEST_SUITE_P(Ways, LuaObjectLateHandlerTest, ::testing::ValuesIn(s_lateHandlers),
                         [](const ::testing::TestParamInfo<LateHandlerCase>& info) { return info.param.name; });

TEST_F(LuaObjectTest, AFieldStoredByNativeCodeAnswersTheNextEvent)
{
    const LuaObjectPtr widget(new TestWidget);
    // With no handler stored the call is no error: it gives the default false for the requested
    // type.
    EXPECT_FALSE(widget->callLuaField<bool>("onPoke"));
    eval("function() return true end");
    // Takes the function that eval left on the stack. This write does not pass through a script
    // handle, so it has to undo the earlier "no handler" decision by itself.
    widget->luaSetField("onPoke");
    EXPECT_TRUE(widget->callLuaField<bool>("onPoke"));
}

TEST_F(LuaObjectTest, ASubclassOfAReplacedBaseAnswersWhatTheReplacementHolds)
{
    // Puts a plain table in place of the registered base. Registering TestButton again links it to
    // whatever the global TestWidget holds now, so the handler in that table must answer events.
    run("TestWidget = {onPoke = function() return true end}");
    g_lua.registerClass<TestButton, TestWidget>();
    const LuaObjectPtr button(new TestButton);
    EXPECT_TRUE(button->callLuaField<bool>("onPoke"));
}

TEST_F(LuaObjectTest, AnEventNobodyCanAnswerMakesNoHandle)
{
    const LuaObjectPtr widget(new TestWidget);
    run("function TestWidget.onOther() end");
    for (int i = 0; i < 3; ++i)
        widget->callLuaField("onPoke", i);
    // A handle would hold a second reference, so a count of 1 proves that none was made, even
    // though the class table does contain another function.
    EXPECT_EQ(widget->getUseCount(), 1);
    widget->callLuaField("onOther");
    // The event with a handler needed a handle to pass as self. Nothing has collected it yet, so
    // it still counts.
    EXPECT_EQ(widget->getUseCount(), 2);
}

TEST_F(LuaObjectTest, AKeyEndsAtItsFirstZeroByte)
{
    setGlobalObject("h", new TestWidget);
    // The doubled backslash lets Lua see the escape for a zero byte. The value is stored under
    // 'name' alone, so a raw lookup with the full key finds nil.
    run("h['name\\0ignored'] = 'kept'");
    EXPECT_EQ(evalString("h.name .. tostring(rawget(h:getFieldsTable(), 'name\\0ignored'))"), "keptnil");
}

TEST_F(LuaObjectTest, AClassWhoseBaseWasNotRegisteredInheritsNothing)
{
    setGlobalObject("h", new TestOrphan);
    // The unknown base contributes no functions: the read gives one nil and raises no error.
    EXPECT_EQ(eval("h.getUseCount"), 1);
    EXPECT_TRUE(g_lua.isNil());
    g_lua.pop();
}

TEST_F(LuaObjectTest, TheUseCountCountsEveryLiveHandle)
{
    const TestWidgetPtr widget(new TestWidget);
    setGlobalObject("a", widget);
    setGlobalObject("b", widget);
    // One reference belongs to the native pointer and one to each of the two handles. Setting a to
    // nil is not enough to lower the count; the reference goes when the collector finalizes that
    // handle.
    EXPECT_EQ(widget->getUseCount(), 3);
    run("a = nil");
    g_lua.collectGarbage();
    EXPECT_EQ(widget->getUseCount(), 2);
}

TEST_F(LuaObjectTest, TheFieldsTableIsNilUntilTheFirstField)
{
    const TestWidgetPtr widget(new TestWidget);
    setGlobalObject("h", widget);
    EXPECT_EQ(evalString("type(h:getFieldsTable())"), "nil");
    // Asking about a field must also work while the object has no fields table at all.
    EXPECT_FALSE(widget->hasLuaField("x"));
    run("h.x = 5");
    EXPECT_EQ(evalString("type(h:getFieldsTable()) .. h:getFieldsTable().x"), "table5");
    EXPECT_TRUE(widget->hasLuaField("x"));
}

TEST_F(LuaObjectTest, ADeadObjectReleasesItsFields)
{
    TestWidgetPtr widget(new TestWidget);
    g_lua.newTable();
    // Makes two stack entries for one table: luaSetField consumes the first and weakRef the
    // second. After that the object's field is the only strong reference, so the weak one tells
    // whether it was released.
    g_lua.pushValue();
    widget->luaSetField("payload");
    const int id = g_lua.weakRef();

    widget.reset();
    g_lua.collectGarbage();
    g_lua.getWeakRef(id);
    EXPECT_TRUE(g_lua.isNil());
    g_lua.pop();
}

TEST_F(LuaObjectTest, ACopyStartsWithoutFields)
{
    TestWidget original;
    g_lua.pushInteger(1);
    original.luaSetField("x");
    // A copy that took over the original's fields table would have two objects releasing the same
    // one when they are destroyed, so it has to start with none.
    TestWidget copy(original);
    EXPECT_TRUE(original.hasLuaField("x"));
    EXPECT_FALSE(copy.hasLuaField("x"));
}

TEST_F(LuaObjectTest, OtherUserdataIsNoObject)
{
    // A file, a proxy with a metatable of its own and a number each give a null object instead of
    // an error. The light userdata below covers the kind that is only a bare pointer.
    for (const char* value : {"io.stdout", "newproxy(true)", "1"}) {
        eval(value);
        EXPECT_FALSE(g_lua.toObject(-1)) << value;
        g_lua.pop();
    }
    int local = 0;
    g_lua.pushLightUserdata(&local);
    EXPECT_FALSE(g_lua.popObject());
}

// What a script can build to pass for a handle: the debug library lets it give any userdata a
// handle's metatable, or copy every entry of that metatable into its own.
TEST_F(LuaObjectTest, AForgedHandleIsNoObject)
{
    struct Case {
        const char* name;
        const char* forge;
        // Undoes what the forgery changed. The temporary file gets its own metatable back so that
        // it can be closed as a file again.
        const char* cleanUp;
    } cases[] = {
        {"proxy with the entries of a handle's metatable",
         "forged = newproxy(true) for k, v in pairs(getmetatable(h)) do getmetatable(forged)[k] = v end", ""},
        {"file with a handle's metatable", "forged = io.tmpfile() debug.setmetatable(forged, getmetatable(h))",
         "debug.setmetatable(forged, debug.getregistry()['FILE*']) forged:close()"},
        {"proxy with a handle's metatable", "forged = newproxy() debug.setmetatable(forged, getmetatable(h))", ""},
    };
    const TestWidgetPtr widget(new TestWidget);
    setGlobalObject("h", widget);
    for (const Case& c : cases) {
        run(c.forge);
        EXPECT_THAT(
            evalString("select(2, pcall(h.getClassName, forged))"),
            testing::HasSubstr("attempt to cast a 'userdata' lua value to 'stdext::shared_object_ptr<LuaObject>'"))
            << c.name;
        // Lua 5.1 calls an equality handler only if both operands carry the same one. Each forgery
        // does, by sharing or by copying, so the handler itself has to reject it.
        EXPECT_EQ(evalString("tostring(h == forged)"), "false") << c.name;
        EXPECT_THAT(evalString("select(2, pcall(function() forged.x = 1 end))"), testing::HasSubstr("holds no object"))
            << c.name;
        // Runs the handle's finalizer on the forgery by hand. It must not release a reference that
        // the forgery never held.
        run("getmetatable(h).__gc(forged)");
        run(c.cleanUp);
        run("forged = nil");
        g_lua.collectGarbage();
        // One reference is the native pointer's and one is h's. Fewer would mean that a forgery
        // had released one, more that it had gained one.
        EXPECT_EQ(widget->getUseCount(), 2) << c.name;
    }
    EXPECT_EQ(g_lua.stackSize(), 0);
}

// Scripts reach the handlers through getmetatable and may call them with any number of values.
TEST_F(LuaObjectTest, HandleMetamethodsTakeExactlyTheirArguments)
{
    // Missing arguments count as nil: without a key, __index reads the empty key and so calls
    // get_, and without a value, __newindex stores nil. Surplus ones must be ignored, since a
    // handler that counted from the top of the stack would take 'surplus' for the key or the
    // value.
    struct Case {
        const char* call;
        const char* result;
    } cases[] = {
        {"tostring(mt.__eq())", "false"},
        {"tostring(mt.__eq(h))", "false"},
        {"tostring(mt.__eq(h, other, 'surplus'))", "true"},
        {"tostring(mt.__index(h))", "getter of the handle"},
        {"tostring(mt.__index(h, 'name', 'surplus'))", "getter of the handle"},
        {"tostring(mt.__index(h, 'name') == mt.__index(h, 'name', h, h))", "true"},
        {"(mt.__newindex(h, 'size') or '') .. tostring(stored)", "nil"},
        {"(mt.__newindex(h, 'size', 4, 'surplus') or '') .. tostring(stored)", "4"},
    };
    const TestWidgetPtr widget(new TestWidget);
    setGlobalObject("h", widget);
    setGlobalObject("other", widget);
    // The getter and the setter compare self with h, so a handler that passed on the wrong stack
    // entry shows up in the text they produce.
    run("mt = getmetatable(h)\n"
        "local function getter(self) return self == h and 'getter of the handle' or 'getter of ' .. tostring(self) "
        "end\n"
        "TestWidget_fieldmethods.get_ = getter TestWidget_fieldmethods.get_name = getter\n"
        "TestWidget_fieldmethods.set_size = function(self, value) stored = self == h and tostring(value) or 'wrong "
        "self' end");
    for (const Case& c : cases) {
        // Gives stored a known value first, so that a setter that was skipped reads as 'untouched'
        // and not as the expected 'nil'.
        run("stored = 'untouched'");
        EXPECT_EQ(evalString(c.call), c.result) << c.call;
        EXPECT_EQ(g_lua.stackSize(), 0) << c.call;
        // a handler that wrote outside its frame leaves the state to crash here
        g_lua.collectGarbage();
    }
    EXPECT_EQ(evalString("h:getClassName()"), "TestWidget");
}

TEST_F(LuaObjectTest, TheHandleCollectorCalledByAScriptReleasesOnlyHandles)
{
    const TestWidgetPtr widget(new TestWidget);
    setGlobalObject("h", widget);
    run("collect = getmetatable(h).__gc\n"
        "collect(io.stdout) collect(newproxy(true)) collect(5) collect()");
    // Still the native pointer and h: the calls with other values or with none released nothing,
    // and the standard output file was not closed.
    EXPECT_EQ(widget->getUseCount(), 2);
    EXPECT_EQ(evalString("io.type(io.stdout)"), "file");

    // Releases the reference at once although h is still reachable. From here on h is a handle
    // without an object, and calling a method on it is an ordinary script error.
    run("collect(h)");
    EXPECT_EQ(widget->getUseCount(), 1);
    EXPECT_THAT(evalString("select(2, pcall(h.getClassName, h))"),
                testing::HasSubstr("failed to call a member function because the passed object is nil"));
    EXPECT_EQ(g_lua.stackSize(), 0);
}

// Does without the fixture because the engine has to end while the object is still alive.
TEST(LuaObjectLifetime, AnObjectOutlivingTheEngineDiesQuietly)
{
    g_lua.init();
    g_lua.registerClass<TestWidget>();
    TestWidgetPtr widget(new TestWidget);
    g_lua.pushString("value");
    widget->luaSetField("x");
    g_lua.terminate();

    EXPECT_THROW(widget->luaGetField("x"), stdext::exception);
    // The object still refers to a field in an engine that no longer exists, so its destructor has
    // to cope without a script state to release it in.
    widget.reset();
}

} // namespace
