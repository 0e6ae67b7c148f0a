/*
 * Exercises the binder that lets scripts call C++ functions, members and lambdas, from argument
 * conversion to results and errors. Small native classes, a singleton and two free functions are
 * bound before each test; the scripts then call them and the tests compare the outcome as text.
 * The singleton object is global and outlives a test, so the fixture clears its record each time.
 * Most error checks go through pcall, which turns the raised error into a string the test can
 * read.
 */
#include "support/ScriptFixture.h"

#include <stdexcept>

// scripts know classes by their native names: these stay out of the anonymous namespace, under
// names no other test file of the folder uses
class TestThing : public LuaObject
{
public:
    bool isStackable() const { return m_stackable; }
    void setStackable(bool stackable) { m_stackable = stackable; }
    virtual std::string kind() const { return "thing"; }
    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    std::string describe(int count, const std::string& unit) const { return std::to_string(count) + unit; }
    // Reports how many values lie on the script stack while the member runs, which shows whether
    // arguments were left behind.
    int frameSize() const { return g_lua.stackSize(); }
    // The raw form takes the interface itself and returns the number of results it pushed. The
    // stack size is read before the push, so it counts only the arguments still waiting there.
    int getSandbox(LuaInterface* lua)
    {
        lua->pushString(m_name + " sandbox of " + std::to_string(lua->stackSize()));
        return 1;
    }

private:
    // True by default, so a test that sets it to false can tell a value read from its own object
    // from the default.
    bool m_stackable = true;
    std::string m_name;
};
using TestThingPtr = stdext::shared_object_ptr<TestThing>;

class TestItem : public TestThing
{
public:
    // Differs from the base text, so a call through the binding made for TestThing::kind shows
    // that virtual dispatch still works.
    std::string kind() const override { return "item"; }
};

// Shares no base with TestThing but LuaObject, which makes it the wrong kind of object for
// TestThing members.
class TestPanel : public LuaObject
{
};

class TestGame
{
public:
    void talk(const std::string& text) { said.push_back(text); }
    int add(int a, int b) const { return a + b; }
    int frameSize(int) const { return g_lua.stackSize(); }
    // Every text passed to talk, in call order.
    std::vector<std::string> said;
};
TestGame g_testGame;

namespace
{
int multiply(int a, int b)
{
    return a * b;
}

// Returns the steps and a status: findPath(5) gives {0, 1, 2, 3, 0} with 0, findPath(0) gives an
// empty list with 1.
std::tuple<std::vector<int>, int> findPath(int steps)
{
    std::vector<int> directions;
    for (int i = 0; i < steps; ++i)
        directions.push_back(i % 4);
    return {directions, steps > 0 ? 0 : 1};
}

class LuaBinderTest : public ScriptFixture
{
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        g_lua.registerClass<TestThing>();
        g_lua.registerClass<TestItem, TestThing>();
        g_lua.registerClass<TestPanel>();
        g_lua.bindClassStaticFunction<TestThing>("create", [] { return TestThingPtr(new TestThing); });
        g_lua.bindClassMemberFunction<TestThing>("kind", &TestThing::kind);
        g_lua.bindClassMemberFunction<TestThing>("getName", &TestThing::getName);
        g_lua.bindClassMemberFunction<TestThing>("setName", &TestThing::setName);
        g_lua.bindClassMemberFunction<TestThing>("describe", &TestThing::describe);
        g_lua.bindClassMemberFunction<TestThing>("getSandbox", &TestThing::getSandbox);
        // Bound under the derived class though the member pointer belongs to the base, so the
        // binder has to bring a TestItem object to a TestThing call.
        g_lua.bindClassMemberFunction<TestItem>("isStackable", &TestThing::isStackable);
        g_lua.registerSingletonClass("g_testGame");
        g_lua.bindSingletonFunction("g_testGame", "talk", &TestGame::talk, &g_testGame);
        g_lua.bindSingletonFunction("g_testGame", "add", &TestGame::add, &g_testGame);
        g_lua.bindGlobalFunction("multiply", &multiply);
        g_lua.bindGlobalFunction("findPath", &findPath);
        // A std::function has its own type with the signature spelled out; its three parameter
        // types let one function show how a missing number, text and flag are converted.
        g_lua.bindGlobalFunction("label", std::function<std::string(int, const std::string&, bool)>(
                                              [](int n, const std::string& text, bool flag) {
                                                  return std::to_string(n) + text + (flag ? "!" : ".");
                                              }));
        // The singleton is shared by all tests of the program, so texts from an earlier one would
        // otherwise remain.
        g_testGame.said.clear();
    }

    // each call's result as a string
    struct CallCase {
        const char* call;
        const char* result;
    };
    void expectResults(const std::vector<CallCase>& cases)
    {
        for (const CallCase& c : cases)
            EXPECT_EQ(evalString(c.call), c.result) << c.call;
    }

    // the first line of the error a script call raises
    std::string errorOf(const std::string& call)
    {
        // On an error pcall returns false and the message; select(2, ...) drops the false and
        // keeps the message.
        const std::string message = evalString("select(2, pcall(function() " + call + " end))");
        // The traceback starts on a later line and depends on the call site, so only the first
        // line is fit for an exact comparison. A message without a line break is kept whole.
        return message.substr(0, message.find('\n'));
    }
};

TEST_F(LuaBinderTest, SurplusArgumentsAreDroppedAndMissingOnesAreNil)
{
    // A missing argument arrives as nil and becomes the default of its type: label() sees 0, an
    // empty text and false, which gives "0.".
    expectResults({
        {"label(1, 'a', true, 'surplus', 5)", "1a!"},
        {"label(2, 'b')", "2b."},
        {"label(3)", "3."},
        {"label()", "0."},
    });
}

TEST_F(LuaBinderTest, FreeFunctionsAndLambdasAreBound)
{
    EXPECT_EQ(evalString("tostring(multiply(6, 7))"), "42");
    EXPECT_EQ(evalString("TestThing.create():getClassName()"), "TestThing");
}

TEST_F(LuaBinderTest, TheLastBadArgumentIsReported)
{
    // Both arguments are bad here, yet the message names the boolean, the last one. The table is
    // reported only when the second argument is good.
    EXPECT_EQ(errorOf("multiply({}, true)"),
              "C++ call failed: LUA ERROR: attempt to cast a 'boolean' lua value to 'int'");
    EXPECT_EQ(errorOf("multiply({}, 1)"), "C++ call failed: LUA ERROR: attempt to cast a 'table' lua value to 'int'");
}

TEST_F(LuaBinderTest, AFailedArgumentCastCarriesOneTraceback)
{
    const std::string message = evalString("select(2, pcall(multiply, {}, 1))");
    // The first and the last match are at the same position only if there is no second traceback.
    EXPECT_EQ(message.find("stack traceback:"), message.rfind("stack traceback:")) << message;
}

TEST_F(LuaBinderTest, AMemberCalledWithADotNeedsAnObject)
{
    // With a dot nothing is passed as self, so 'text' takes the place of the object and fails the
    // cast.
    EXPECT_EQ(errorOf("TestThing.setName('text')"),
              "C++ call failed: LUA ERROR: attempt to cast a 'string' lua value to "
              "'stdext::shared_object_ptr<TestThing>'");
    // Here the message continues after a line break, and errorOf cuts it down to the bare prefix;
    // the next check therefore searches the whole text.
    EXPECT_EQ(errorOf("TestThing.setName()"), "C++ call failed: LUA ERROR:");
    EXPECT_NE(evalString("select(2, pcall(TestThing.setName))")
                  .find("LUA ERROR:\nfailed to call a member function because the passed object is nil"),
              std::string::npos);
}

TEST_F(LuaBinderTest, AMemberCallsTheObjectWithItsArguments)
{
    // The test keeps its own pointer to the object the script changes, so it can read the new name
    // directly in C++.
    const TestThingPtr thing(new TestThing);
    setGlobalObject("thing", thing);
    run("thing:setName('sword')");
    EXPECT_EQ(thing->getName(), "sword");
    EXPECT_EQ(evalString("thing:getName() .. thing:describe(3, ' pieces', 'surplus')"), "sword3 pieces");
}

TEST_F(LuaBinderTest, ABaseMemberWorksOnADerivedObjectAndNotOnAnother)
{
    // Held as the base type although the object is a TestItem, so the script side has to go by the
    // real class of the object.
    const TestThingPtr item(new TestItem);
    item->setStackable(false);
    setGlobalObject("item", item);
    setGlobalObject("panel", new TestPanel);

    // The false comes from the setter called above, and the item from the override reached through
    // the function bound on TestThing.
    EXPECT_EQ(evalString("tostring(item:isStackable()) .. item:kind()"), "falseitem");
    // An object of an unrelated class is treated like no object at all: the error speaks of nil,
    // not of a failed cast.
    const std::string message = evalString("select(2, pcall(TestItem.isStackable, panel))");
    EXPECT_NE(message.find("failed to call a member function because the passed object is nil"), std::string::npos)
        << message;
}

TEST_F(LuaBinderTest, ASingletonFunctionTakesNoObject)
{
    run("g_testGame.talk('hello')");
    run("g_testGame:talk('with colon')");
    // The colon passes the singleton itself as the first argument. It lands in the text parameter
    // and converts to an empty string, while 'with colon' is dropped as surplus.
    EXPECT_EQ(g_testGame.said, (std::vector<std::string>{"hello", ""}));
    EXPECT_EQ(evalString("tostring(g_testGame.add(2, 3))"), "5");
}

TEST_F(LuaBinderTest, ATupleGivesSeveralResultsAndAContainerOneTable)
{
    // The results lie in the order of the tuple, so the status is on top and has to be popped
    // before the table can be checked.
    EXPECT_EQ(eval("findPath(5)"), 2);
    EXPECT_EQ(g_lua.popInteger(), 0);
    EXPECT_TRUE(g_lua.isTable());
    g_lua.pop();
    // The wrapping function turns two results into one string: the type "table", the length 0 and
    // the status 1 give "table01".
    EXPECT_EQ(evalString("(function() local path, result = findPath(0) return type(path) .. #path .. result end)()"),
              "table01");
}

TEST_F(LuaBinderTest, TheRawFormConvertsOnlyTheObject)
{
    const TestThingPtr thing(new TestThing);
    thing->setName("module");
    setGlobalObject("thing", thing);
    // The object has been taken off the stack but 'a' and 'b' have not, hence the 2.
    EXPECT_EQ(evalString("thing:getSandbox('a', 'b')"), "module sandbox of 2");
    // An explicit nil and a missing argument must end in the same error.
    for (const char* call : {"pcall(TestThing.getSandbox, nil)", "pcall(TestThing.getSandbox)"}) {
        const std::string message = evalString(std::string("select(2, ") + call + ")");
        EXPECT_NE(message.find("LUA ERROR:\nfailed to call a member function because the passed object is nil"),
                  std::string::npos)
            << call << ": " << message;
    }
    EXPECT_EQ(g_lua.stackSize(), 0);
}

// Whatever the script passes, the callable finds an empty frame: what it pushes sits at 1.
TEST_F(LuaBinderTest, TheCallableFindsTheFrameEmpty)
{
    g_lua.bindGlobalFunction("frameSize", [](int, const std::string&) { return g_lua.stackSize(); });
    // Index 1 is the bottom of the frame. If the script's argument were still there, toString(1)
    // would return it instead of "own". The pushed value is popped again so that the frame is left
    // as it was found.
    g_lua.bindGlobalFunction("firstOnFrame", [](int) {
        g_lua.pushString("own");
        const std::string first = g_lua.toString(1);
        g_lua.pop();
        return first;
    });
    g_lua.bindClassMemberFunction<TestThing>("frameSize", &TestThing::frameSize);
    g_lua.bindSingletonFunction("g_testGame", "frameSize", &TestGame::frameSize, &g_testGame);
    setGlobalObject("thing", new TestThing);
    expectResults({
        {"tostring(frameSize())", "0"},
        {"tostring(frameSize(1, 'a'))", "0"},
        {"tostring(frameSize(1, 'a', {}, 4))", "0"},
        {"tostring(thing:frameSize(1, 2))", "0"},
        {"tostring(g_testGame.frameSize(1, 2, 3))", "0"},
        {"firstOnFrame(1)", "own"},
        {"firstOnFrame('2', 3)", "own"},
    });
}

TEST_F(LuaBinderTest, ANullObjectResultIsNil)
{
    // An empty pointer must reach the script as a plain nil that it can test for, not as an object
    // wrapping nothing.
    g_lua.bindGlobalFunction("nothing", [] { return TestThingPtr(); });
    EXPECT_EQ(evalString("type(nothing())"), "nil");
}

TEST_F(LuaBinderTest, AnExceptionOfTheCallableIsReported)
{
    g_lua.bindGlobalFunction("failing",
                             [](int code) -> int { throw std::runtime_error("code " + std::to_string(code)); });
    EXPECT_EQ(errorOf("failing(7)"), "C++ call failed: code 7");
    // The exception leaves the callable early, and the count of running callbacks must still
    // return to zero.
    EXPECT_EQ(g_lua.getCallbackDepth(), 0);
}

} // namespace
