#include "foundation/Config.h"
#include "foundation/Event.h"
#include "foundation/Module.h"
#include "foundation/ScheduledEvent.h"
#include "net/Connection.h"
#include "net/InputMessage.h"
#include "net/OutputMessage.h"
#include "net/Protocol.h"
#include "net/ProtocolHttp.h"
#include "net/Server.h"
#include "particles/ParticleEffectType.h"
#include "sound/CombinedSoundSource.h"
#include "sound/SoundChannel.h"
#include "support/CaseNames.h"
#include "support/FrameworkApiFixture.h"
#include "ui/UIAnchorLayout.h"
#include "ui/UIGridLayout.h"
#include "ui/UIHorizontalLayout.h"
#include "ui/UITextEdit.h"
#include "ui/UIVerticalLayout.h"
#include "ui/UIWidget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

class FrameworkApiTest : public FrameworkApiFixture
{
protected:
    // the names of the functions a global table holds itself, sorted
    std::vector<std::string> namesOf(const std::string& global)
    {
        const std::string listed = evalString("(function(t) local names = {} for k, v in pairs(t) do "
                                              "if type(v) == 'function' then names[#names + 1] = k end end "
                                              "table.sort(names) return table.concat(names, ' ') end)(" +
                                              global + ")");
        std::vector<std::string> names;
        std::istringstream words(listed);
        for (std::string name; words >> name;)
            names.push_back(name);
        return names;
    }
};

struct TableCase {
    const char* global;
    // the count is given apart, so a slip in the list below shows as well
    std::size_t count;
    std::vector<std::string> names;
};

std::ostream& operator<<(std::ostream& out, const TableCase& c)
{
    return out << c.global;
}

class TableNames : public FrameworkApiTest, public testing::WithParamInterface<TableCase>
{
};

TEST_P(TableNames, AreExactlyTheFrameworksNames)
{
    std::vector<std::string> expected = GetParam().names;
    ASSERT_EQ(expected.size(), GetParam().count);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesOf(GetParam().global), expected);
}

const TableCase Tables[] = {
    {"g_platform",
     13,
     {"spawnProcess", "getProcessId", "isProcessRunning", "copyFile", "fileExists", "removeFile", "killProcess",
      "getTempPath", "openUrl", "getCPUName", "getTotalSystemMemory", "getOSName", "getFileModificationTime"}},
    {"g_app",
     24,
     {"setName",
      "setCompactName",
      "setVersion",
      "isRunning",
      "isStopping",
      "getName",
      "getCompactName",
      "getVersion",
      "getBuildCompiler",
      "getBuildDate",
      "getBuildRevision",
      "getBuildCommit",
      "getBuildType",
      "getBuildArch",
      "getOs",
      "getStartupOptions",
      "exit",
      "setForegroundPaneMaxFps",
      "setBackgroundPaneMaxFps",
      "isOnInputEvent",
      "getForegroundPaneFps",
      "getBackgroundPaneFps",
      "getForegroundPaneMaxFps",
      "getBackgroundPaneMaxFps"}},
    {"g_crypt",
     12,
     {"genUUID", "setMachineUUID", "getMachineUUID", "encrypt", "decrypt", "sha1Encode", "md5Encode", "rsaGenerateKey",
      "rsaSetPublicKey", "rsaSetPrivateKey", "rsaCheckKey", "rsaGetSize"}},
    {"g_clock", 3, {"micros", "millis", "seconds"}},
    {"g_configs", 6, {"getSettings", "get", "loadSettings", "load", "unload", "create"}},
    {"g_logger", 9, {"log", "fireOldMessages", "setLogFile", "setOnLog", "debug", "info", "warning", "error", "fatal"}},
    {"g_modules",
     8,
     {"discoverModules", "autoLoadModules", "discoverModule", "ensureModuleLoaded", "unloadModules", "reloadModules",
      "getModule", "getModules"}},
    {"g_dispatcher", 3, {"addEvent", "scheduleEvent", "cycleEvent"}},
    {"g_resources", 22, {"addSearchPath",    "setupUserWriteDir",  "setWriteDir",       "searchAndAddPackages",
                         "removeSearchPath", "fileExists",         "directoryExists",   "getRealDir",
                         "getWorkDir",       "getUserDir",         "getWriteDir",       "getSearchPaths",
                         "getRealPath",      "listDirectoryFiles", "getDirectoryFiles", "readFileContents",
                         "guessFilePath",    "isFileType",         "getFileTime",       "makeDir",
                         "deleteFile",       "resolvePath"}},
    {"Config",
     11,
     {"save", "setValue", "setList", "getValue", "getList", "exists", "remove", "setNode", "getNode", "mergeNode",
      "getFileName"}},
    {"Module",
     16,
     {"load", "unload", "reload", "canReload", "canUnload", "isLoaded", "isReloadble", "isSandboxed", "getDescription",
      "getName", "getAuthor", "getWebsite", "getVersion", "getSandbox", "isAutoLoad", "getAutoLoadPriority"}},
    {"Event", 4, {"cancel", "execute", "isCanceled", "isExecuted"}},
    {"UITextEdit",
     47,
     {"create",
      "setCursorPos",
      "setSelection",
      "setCursorVisible",
      "setChangeCursorImage",
      "setTextHidden",
      "setValidCharacters",
      "setShiftNavigation",
      "setMultiline",
      "setEditable",
      "setSelectable",
      "setSelectionColor",
      "setSelectionBackgroundColor",
      "setMaxLength",
      "setTextVirtualOffset",
      "getTextVirtualOffset",
      "getTextVirtualSize",
      "getTextTotalSize",
      "moveCursorHorizontally",
      "moveCursorVertically",
      "appendText",
      "wrapText",
      "removeCharacter",
      "blinkCursor",
      "del",
      "paste",
      "copy",
      "cut",
      "selectAll",
      "clearSelection",
      "getDisplayedText",
      "getSelection",
      "getTextPos",
      "getCursorPos",
      "getMaxLength",
      "getSelectionStart",
      "getSelectionEnd",
      "getSelectionColor",
      "getSelectionBackgroundColor",
      "hasSelection",
      "isEditable",
      "isSelectable",
      "isCursorVisible",
      "isChangingCursorImage",
      "isTextHidden",
      "isShiftNavigation",
      "isMultiline"}},
    {"ScheduledEvent", 6, {"nextCycle", "ticks", "remainingTicks", "delay", "cyclesExecuted", "maxCycles"}},
    {"g_window",
     37,
     {"move",
      "resize",
      "show",
      "hide",
      "poll",
      "maximize",
      "restoreMouseCursor",
      "showMouse",
      "hideMouse",
      "setTitle",
      "setMouseCursor",
      "setMinimumSize",
      "setFullscreen",
      "setVerticalSync",
      "setIcon",
      "setClipboardText",
      "getDisplaySize",
      "getClipboardText",
      "getPlatformType",
      "getDisplayWidth",
      "getDisplayHeight",
      "getUnmaximizedSize",
      "getSize",
      "getWidth",
      "getHeight",
      "getUnmaximizedPos",
      "getPosition",
      "getX",
      "getY",
      "getMousePosition",
      "getKeyboardModifiers",
      "isKeyPressed",
      "isMouseButtonPressed",
      "isVisible",
      "isFullscreen",
      "isMaximized",
      "hasFocus"}},
    {"g_mouse", 6, {"loadCursors", "addCursor", "pushCursor", "popCursor", "isCursorChanged", "isPressed"}},
    {"g_graphics",
     11,
     {"isPainterEngineAvailable", "selectPainterEngine", "canCacheBackbuffer", "canUseShaders", "shouldUseShaders",
      "setShouldUseShaders", "getPainterEngine", "getViewportSize", "getVendor", "getRenderer", "getVersion"}},
    {"g_textures", 3, {"preload", "clearCache", "liveReload"}},
    {"g_ui",
     15,
     {"clearStyles", "importStyle", "getStyle", "getStyleClass", "loadUI", "displayUI", "createWidget",
      "createWidgetFromQVML", "getRootWidget", "getDraggingWidget", "getPressedWidget", "setDebugBoxesDrawing",
      "isDrawingDebugBoxes", "isMouseGrabbed", "isKeyboardGrabbed"}},
    {"g_fonts", 4, {"clearFonts", "importFont", "fontExists", "setDefaultFont"}},
    {"g_particles", 2, {"importParticle", "getEffectsTypes"}},
    {"ShaderProgram", 0, {}},
    {"PainterShaderProgram", 1, {"addMultiTexture"}},
    {"ParticleEffectType", 3, {"create", "getName", "getDescription"}},
    {"UILayout",
     16,
     {"update", "updateLater", "applyStyle", "addWidget", "removeWidget", "disableUpdates", "enableUpdates",
      "setParent", "getParentWidget", "isUpdateDisabled", "isUpdating", "isUIAnchorLayout", "isUIBoxLayout",
      "isUIHorizontalLayout", "isUIVerticalLayout", "isUIGridLayout"}},
    {"UIBoxLayout", 2, {"setSpacing", "setFitChildren"}},
    {"UIVerticalLayout", 3, {"create", "setAlignBottom", "isAlignBottom"}},
    {"UIHorizontalLayout", 2, {"create", "setAlignRight"}},
    {"UIGridLayout",
     13,
     {"create", "setCellSize", "setCellWidth", "setCellHeight", "setCellSpacing", "setFlow", "setNumColumns",
      "setNumLines", "getNumColumns", "getNumLines", "getCellSize", "getCellSpacing", "isUIGridLayout"}},
    {"UIAnchorLayout", 4, {"create", "removeAnchors", "centerIn", "fill"}},
    {"Server", 4, {"create", "close", "isOpen", "acceptNext"}},
    {"Connection", 1, {"getIp"}},
    {"Protocol",
     14,
     {"create", "connect", "disconnect", "isConnected", "isConnecting", "getConnection", "setConnection", "send",
      "recv", "setXteaKey", "getXteaKey", "generateXteaKey", "enableXteaEncryption", "enableChecksum"}},
    {"ProtocolHttp", 5, {"create", "connect", "disconnect", "send", "recv"}},
    {"InputMessage",
     18,
     {"create", "setBuffer", "getBuffer", "skipBytes", "getU8", "getU16", "getU32", "getU64", "getString", "peekU8",
      "peekU16", "peekU32", "peekU64", "decryptRsa", "getReadSize", "getUnreadSize", "getMessageSize", "eof"}},
    {"OutputMessage",
     14,
     {"create", "getBuffer", "reset", "addU8", "addU16", "addU32", "addU64", "addString", "addPaddingBytes",
      "encryptRsa", "getMessageSize", "setMessageSize", "getWritePos", "setWritePos"}},
    {"g_sounds",
     8,
     {"preload", "play", "getChannel", "stopAll", "enableAudio", "disableAudio", "setAudioEnabled", "isAudioEnabled"}},
    {"SoundSource", 0, {}},
    {"CombinedSoundSource", 0, {}},
    {"StreamSoundSource", 0, {}},
    {"SoundChannel",
     10,
     {"play", "stop", "enqueue", "enable", "disable", "setGain", "getGain", "setEnabled", "isEnabled", "getId"}},
};

INSTANTIATE_TEST_SUITE_P(Framework, TableNames, testing::ValuesIn(Tables),
                         caseNamesBy([](const TableCase& c) { return c.global; }));

struct ClassCase {
    const char* name;
    const char* base;
};

std::ostream& operator<<(std::ostream& out, const ClassCase& c)
{
    return out << c.name;
}

class ClassTables : public FrameworkApiTest, public testing::WithParamInterface<ClassCase>
{
};

// Method and field-method lookups fall back to the base's tables, so a class sees its base's
// methods; a base registered after its class would leave that fallback empty.
TEST_P(ClassTables, FallBackToTheirBase)
{
    const std::string name = GetParam().name;
    const std::string base = GetParam().base;
    EXPECT_EQ(evalString("tostring(getmetatable(" + name + ").__index == " + base + ") .. ' ' .. " +
                         "tostring(getmetatable(" + name + "_fieldmethods).__index == " + base +
                         "_fieldmethods) .. ' ' .. " + "type(" + name + "_mt)"),
              "true true table");
}

INSTANTIATE_TEST_SUITE_P(
    Framework, ClassTables,
    testing::Values(ClassCase{"Config", "LuaObject"}, ClassCase{"Module", "LuaObject"}, ClassCase{"Event", "LuaObject"},
                    ClassCase{"ScheduledEvent", "Event"}, ClassCase{"UIWidget", "LuaObject"},
                    ClassCase{"UILayout", "LuaObject"}, ClassCase{"UIBoxLayout", "UILayout"},
                    ClassCase{"UIVerticalLayout", "UIBoxLayout"}, ClassCase{"UIHorizontalLayout", "UIBoxLayout"},
                    ClassCase{"UIGridLayout", "UILayout"}, ClassCase{"UIAnchorLayout", "UILayout"},
                    ClassCase{"UITextEdit", "UIWidget"}, ClassCase{"ShaderProgram", "LuaObject"},
                    ClassCase{"PainterShaderProgram", "LuaObject"}, ClassCase{"ParticleEffectType", "LuaObject"},
                    ClassCase{"Server", "LuaObject"}, ClassCase{"Connection", "LuaObject"},
                    ClassCase{"Protocol", "LuaObject"}, ClassCase{"ProtocolHttp", "LuaObject"},
                    ClassCase{"InputMessage", "LuaObject"}, ClassCase{"OutputMessage", "LuaObject"},
                    ClassCase{"SoundSource", "LuaObject"}, ClassCase{"CombinedSoundSource", "SoundSource"},
                    ClassCase{"StreamSoundSource", "SoundSource"}, ClassCase{"SoundChannel", "LuaObject"}),
    CaseByName());

TEST_F(FrameworkApiTest, ScheduledEventsAnswerTheEventMethods)
{
    run("event = g_dispatcher.scheduleEvent(function() end, 1000) event:cancel()");
    EXPECT_EQ(evalString("event:getClassName() .. ' ' .. tostring(event:isCanceled()) .. ' ' .. event:delay()"),
              "ScheduledEvent true 1000");
}

// An object reaches a script only through its own class's tables: each of these would end the
// program were its class not registered.
TEST_F(FrameworkApiTest, EveryClassSoFarAnswersTheInheritedMethods)
{
    const UIWidgetPtr parent(new UIWidget);
    const ServerPtr server = Server::create(0, "");
    ASSERT_TRUE(server);
    const std::vector<LuaObjectPtr> objects = {
        ConfigPtr(new Config),
        ModulePtr(new Module("probe")),
        EventPtr(new Event([] {})),
        ScheduledEventPtr(new ScheduledEvent([] {}, 10, 1)),
        parent,
        LuaObjectPtr(new UIVerticalLayout(parent)),
        LuaObjectPtr(new UIHorizontalLayout(parent)),
        LuaObjectPtr(new UIGridLayout(parent)),
        LuaObjectPtr(new UIAnchorLayout(parent)),
        UITextEditPtr(new UITextEdit),
        ParticleEffectTypePtr(new ParticleEffectType),
        server,
        ConnectionPtr(new Connection),
        ProtocolPtr(new Protocol),
        ProtocolHttpPtr(new ProtocolHttp),
        InputMessagePtr(new InputMessage),
        OutputMessagePtr(new OutputMessage),
        LuaObjectPtr(new CombinedSoundSource({})),
        SoundChannelPtr(new SoundChannel(3)),
    };
    std::string expected;
    for (const LuaObjectPtr& object : objects) {
        g_lua.pushObject(object);
        g_lua.setGlobal("object");
        EXPECT_EQ(evalString("object:getClassName() .. ' ' .. type(object:getUseCount()) .. ' ' .. "
                             "tostring(object:getFieldsTable())"),
                  object->getClassName() + " number nil");
        expected += object->getClassName() + " ";
    }
    EXPECT_EQ(expected, "Config Module Event ScheduledEvent UIWidget UIVerticalLayout UIHorizontalLayout UIGridLayout "
                        "UIAnchorLayout UITextEdit ParticleEffectType Server Connection Protocol ProtocolHttp "
                        "InputMessage OutputMessage CombinedSoundSource SoundChannel ");
    run("object = nil");
    server->close();
}

} // namespace
