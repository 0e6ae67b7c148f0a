-- The framework's script names as scripts were written against them: every table's own
-- entries in registration order, and the registration steps with their kinds and bases.
return {
    globals = {
        "torect", "topoint", "tocolor", "tosize", "recttostring", "pointtostring", "colortostring",
        "sizetostring", "iptostring", "stringtoip", "listSubnetAddresses", "ucwords"
    },
    steps = {
        {"g_platform", "singleton", false, 13},
        {"g_app", "singleton", false, 17},
        {"g_crypt", "singleton", false, 12},
        {"g_clock", "singleton", false, 3},
        {"g_configs", "singleton", false, 6},
        {"g_logger", "singleton", false, 9},
        {"g_modules", "singleton", false, 8},
        {"g_dispatcher", "singleton", false, 3},
        {"g_resources", "singleton", false, 22},
        {"Config", "class", "LuaObject", 11},
        {"Module", "class", "LuaObject", 16},
        {"Event", "class", "LuaObject", 4},
        {"ScheduledEvent", "class", "Event", 6},
        {"g_app", "functions", false, 7},
        {"g_window", "singleton", false, 37},
        {"g_mouse", "singleton", false, 6},
        {"g_graphics", "singleton", false, 11},
        {"g_textures", "singleton", false, 3},
        {"g_ui", "singleton", false, 15},
        {"g_fonts", "singleton", false, 4},
        {"g_particles", "singleton", false, 2},
        {"UIWidget", "class", "LuaObject", 275},
        {"UILayout", "class", "LuaObject", 16},
        {"UIBoxLayout", "class", "UILayout", 2},
        {"UIVerticalLayout", "class", "UIBoxLayout", 3},
        {"UIHorizontalLayout", "class", "UIBoxLayout", 2},
        {"UIGridLayout", "class", "UILayout", 13},
        {"UIAnchorLayout", "class", "UILayout", 4},
        {"UITextEdit", "class", "UIWidget", 47},
        {"ShaderProgram", "class", "LuaObject", 0},
        {"PainterShaderProgram", "class", "LuaObject", 1},
        {"ParticleEffectType", "class", "LuaObject", 3},
        {"UIParticles", "class", "UIWidget", 2},
        {"Server", "class", "LuaObject", 4},
        {"Connection", "class", "LuaObject", 1},
        {"Protocol", "class", "LuaObject", 14},
        {"ProtocolHttp", "class", "LuaObject", 5},
        {"InputMessage", "class", "LuaObject", 18},
        {"OutputMessage", "class", "LuaObject", 14},
        {"g_sounds", "singleton", false, 8},
        {"SoundSource", "class", "LuaObject", 0},
        {"CombinedSoundSource", "class", "SoundSource", 0},
        {"StreamSoundSource", "class", "SoundSource", 0},
        {"SoundChannel", "class", "LuaObject", 10},
    },
    names = {
        g_platform = {
            "spawnProcess", "getProcessId", "isProcessRunning", "copyFile", "fileExists", "removeFile",
            "killProcess", "getTempPath", "openUrl", "getCPUName", "getTotalSystemMemory", "getOSName",
            "getFileModificationTime"
        },
        g_app = {
            "setName", "setCompactName", "setVersion", "isRunning", "isStopping", "getName",
            "getCompactName", "getVersion", "getBuildCompiler", "getBuildDate", "getBuildRevision",
            "getBuildCommit", "getBuildType", "getBuildArch", "getOs", "getStartupOptions", "exit",
            "setForegroundPaneMaxFps", "setBackgroundPaneMaxFps", "isOnInputEvent",
            "getForegroundPaneFps", "getBackgroundPaneFps", "getForegroundPaneMaxFps",
            "getBackgroundPaneMaxFps"
        },
        g_crypt = {
            "genUUID", "setMachineUUID", "getMachineUUID", "encrypt", "decrypt", "sha1Encode",
            "md5Encode", "rsaGenerateKey", "rsaSetPublicKey", "rsaSetPrivateKey", "rsaCheckKey",
            "rsaGetSize"
        },
        g_clock = {
            "micros", "millis", "seconds"
        },
        g_configs = {
            "getSettings", "get", "loadSettings", "load", "unload", "create"
        },
        g_logger = {
            "log", "fireOldMessages", "setLogFile", "setOnLog", "debug", "info", "warning", "error",
            "fatal"
        },
        g_modules = {
            "discoverModules", "autoLoadModules", "discoverModule", "ensureModuleLoaded",
            "unloadModules", "reloadModules", "getModule", "getModules"
        },
        g_dispatcher = {
            "addEvent", "scheduleEvent", "cycleEvent"
        },
        g_resources = {
            "addSearchPath", "setupUserWriteDir", "setWriteDir", "searchAndAddPackages",
            "removeSearchPath", "fileExists", "directoryExists", "getRealDir", "getWorkDir",
            "getUserDir", "getWriteDir", "getSearchPaths", "getRealPath", "listDirectoryFiles",
            "getDirectoryFiles", "readFileContents", "guessFilePath", "isFileType", "getFileTime",
            "makeDir", "deleteFile", "resolvePath"
        },
        Config = {
            "save", "setValue", "setList", "getValue", "getList", "exists", "remove", "setNode",
            "getNode", "mergeNode", "getFileName"
        },
        Module = {
            "load", "unload", "reload", "canReload", "canUnload", "isLoaded", "isReloadble",
            "isSandboxed", "getDescription", "getName", "getAuthor", "getWebsite", "getVersion",
            "getSandbox", "isAutoLoad", "getAutoLoadPriority"
        },
        Event = {
            "cancel", "execute", "isCanceled", "isExecuted"
        },
        ScheduledEvent = {
            "nextCycle", "ticks", "remainingTicks", "delay", "cyclesExecuted", "maxCycles"
        },
        g_window = {
            "move", "resize", "show", "hide", "poll", "maximize", "restoreMouseCursor", "showMouse",
            "hideMouse", "setTitle", "setMouseCursor", "setMinimumSize", "setFullscreen",
            "setVerticalSync", "setIcon", "setClipboardText", "getDisplaySize", "getClipboardText",
            "getPlatformType", "getDisplayWidth", "getDisplayHeight", "getUnmaximizedSize", "getSize",
            "getWidth", "getHeight", "getUnmaximizedPos", "getPosition", "getX", "getY",
            "getMousePosition", "getKeyboardModifiers", "isKeyPressed", "isMouseButtonPressed",
            "isVisible", "isFullscreen", "isMaximized", "hasFocus"
        },
        g_mouse = {
            "loadCursors", "addCursor", "pushCursor", "popCursor", "isCursorChanged", "isPressed"
        },
        g_graphics = {
            "isPainterEngineAvailable", "selectPainterEngine", "canCacheBackbuffer", "canUseShaders",
            "shouldUseShaders", "setShouldUseShaders", "getPainterEngine", "getViewportSize",
            "getVendor", "getRenderer", "getVersion"
        },
        g_textures = {
            "preload", "clearCache", "liveReload"
        },
        g_ui = {
            "clearStyles", "importStyle", "getStyle", "getStyleClass", "loadUI", "displayUI",
            "createWidget", "createWidgetFromQVML", "getRootWidget", "getDraggingWidget",
            "getPressedWidget", "setDebugBoxesDrawing", "isDrawingDebugBoxes", "isMouseGrabbed",
            "isKeyboardGrabbed"
        },
        g_fonts = {
            "clearFonts", "importFont", "fontExists", "setDefaultFont"
        },
        g_particles = {
            "importParticle", "getEffectsTypes"
        },
        UIWidget = {
            "create", "addChild", "insertChild", "removeChild", "focusChild", "focusNextChild",
            "focusPreviousChild", "lowerChild", "raiseChild", "moveChildToIndex", "lockChild",
            "unlockChild", "mergeStyle", "applyStyle", "addAnchor", "removeAnchor", "fill", "centerIn",
            "breakAnchors", "updateParentLayout", "updateLayout", "lock", "unlock", "focus", "lower",
            "raise", "grabMouse", "ungrabMouse", "grabKeyboard", "ungrabKeyboard", "bindRectToParent",
            "destroy", "destroyChildren", "setId", "setParent", "setLayout", "setRect", "setStyle",
            "setStyleFromNode", "setEnabled", "setVisible", "setOn", "setChecked", "setFocusable",
            "setPhantom", "setDraggable", "setFixedSize", "setClipping", "setLastFocusReason",
            "setAutoFocusPolicy", "setAutoRepeatDelay", "setVirtualOffset", "isVisible",
            "isChildLocked", "hasChild", "getChildIndex", "getMarginRect", "getPaddingRect",
            "getChildrenRect", "getAnchoredLayout", "getRootParent", "getChildAfter", "getChildBefore",
            "getChildById", "getChildByPos", "getChildByIndex", "recursiveGetChildById",
            "recursiveGetChildByPos", "recursiveGetChildren", "recursiveGetChildrenByPos",
            "recursiveGetChildrenByMarginPos", "backwardsGetWidgetById", "resize", "move", "rotate",
            "hide", "show", "disable", "enable", "isActive", "isEnabled", "isDisabled", "isFocused",
            "isHovered", "isPressed", "isFirst", "isMiddle", "isLast", "isAlternate", "isChecked",
            "isOn", "isDragging", "isHidden", "isExplicitlyEnabled", "isExplicitlyVisible",
            "isFocusable", "isPhantom", "isDraggable", "isFixedSize", "isClipping", "isDestroyed",
            "hasChildren", "containsMarginPoint", "containsPaddingPoint", "containsPoint", "getId",
            "getParent", "getFocusedChild", "getChildren", "getFirstChild", "getLastChild",
            "getLayout", "getStyle", "getChildCount", "getLastFocusReason", "getAutoFocusPolicy",
            "getAutoRepeatDelay", "getVirtualOffset", "getStyleName", "getLastClickPosition", "setX",
            "setY", "setWidth", "setHeight", "setSize", "setPosition", "setColor",
            "setBackgroundColor", "setBackgroundOffsetX", "setBackgroundOffsetY",
            "setBackgroundOffset", "setBackgroundWidth", "setBackgroundHeight", "setBackgroundSize",
            "setBackgroundRect", "setIcon", "setIconColor", "setIconOffsetX", "setIconOffsetY",
            "setIconOffset", "setIconWidth", "setIconHeight", "setIconSize", "setIconRect",
            "setIconClip", "setIconAlign", "setBorderWidth", "setBorderWidthTop",
            "setBorderWidthRight", "setBorderWidthBottom", "setBorderWidthLeft", "setBorderColor",
            "setBorderColorTop", "setBorderColorRight", "setBorderColorBottom", "setBorderColorLeft",
            "setMargin", "setMarginHorizontal", "setMarginVertical", "setMarginTop", "setMarginRight",
            "setMarginBottom", "setMarginLeft", "setPadding", "setPaddingHorizontal",
            "setPaddingVertical", "setPaddingTop", "setPaddingRight", "setPaddingBottom",
            "setPaddingLeft", "setOpacity", "setRotation", "getX", "getY", "getPosition", "getWidth",
            "getHeight", "getSize", "getRect", "getColor", "getBackgroundColor",
            "getBackgroundOffsetX", "getBackgroundOffsetY", "getBackgroundOffset",
            "getBackgroundWidth", "getBackgroundHeight", "getBackgroundSize", "getBackgroundRect",
            "getIconColor", "getIconOffsetX", "getIconOffsetY", "getIconOffset", "getIconWidth",
            "getIconHeight", "getIconSize", "getIconRect", "getIconClip", "getIconAlign",
            "getBorderTopColor", "getBorderRightColor", "getBorderBottomColor", "getBorderLeftColor",
            "getBorderTopWidth", "getBorderRightWidth", "getBorderBottomWidth", "getBorderLeftWidth",
            "getMarginTop", "getMarginRight", "getMarginBottom", "getMarginLeft", "getPaddingTop",
            "getPaddingRight", "getPaddingBottom", "getPaddingLeft", "getOpacity", "getRotation",
            "setImageSource", "setImageSourceBase64", "setImageClip", "setImageOffsetX",
            "setImageOffsetY", "setImageOffset", "setImageWidth", "setImageHeight", "setImageSize",
            "setImageRect", "setImageColor", "setImageFixedRatio", "setImageRepeated",
            "setImageSmooth", "setImageAutoResize", "setImageBorderTop", "setImageBorderRight",
            "setImageBorderBottom", "setImageBorderLeft", "setImageBorder", "getImageClip",
            "getImageOffsetX", "getImageOffsetY", "getImageOffset", "getImageWidth", "getImageHeight",
            "getImageSize", "getImageRect", "getImageColor", "isImageFixedRatio", "isImageSmooth",
            "isImageAutoResize", "getImageBorderTop", "getImageBorderRight", "getImageBorderBottom",
            "getImageBorderLeft", "getImageTextureWidth", "getImageTextureHeight", "resizeToText",
            "clearText", "setMultiColor", "addMultiColorTextPosition", "addMultiColorTextLength",
            "addColor", "setText", "setTextAlign", "setTextOffset", "setTextWrap", "setTextAutoResize",
            "setTextVerticalAutoResize", "setTextHorizontalAutoResize", "setFont", "getText",
            "getDrawText", "getTextAlign", "getTextOffset", "getTextWrap", "getFont", "getTextSize"
        },
        UILayout = {
            "update", "updateLater", "applyStyle", "addWidget", "removeWidget", "disableUpdates",
            "enableUpdates", "setParent", "getParentWidget", "isUpdateDisabled", "isUpdating",
            "isUIAnchorLayout", "isUIBoxLayout", "isUIHorizontalLayout", "isUIVerticalLayout",
            "isUIGridLayout"
        },
        UIBoxLayout = {
            "setSpacing", "setFitChildren"
        },
        UIVerticalLayout = {
            "create", "setAlignBottom", "isAlignBottom"
        },
        UIHorizontalLayout = {
            "create", "setAlignRight"
        },
        UIGridLayout = {
            "create", "setCellSize", "setCellWidth", "setCellHeight", "setCellSpacing", "setFlow",
            "setNumColumns", "setNumLines", "getNumColumns", "getNumLines", "getCellSize",
            "getCellSpacing", "isUIGridLayout"
        },
        UIAnchorLayout = {
            "create", "removeAnchors", "centerIn", "fill"
        },
        UITextEdit = {
            "create", "setCursorPos", "setSelection", "setCursorVisible", "setChangeCursorImage",
            "setTextHidden", "setValidCharacters", "setShiftNavigation", "setMultiline", "setEditable",
            "setSelectable", "setSelectionColor", "setSelectionBackgroundColor", "setMaxLength",
            "setTextVirtualOffset", "getTextVirtualOffset", "getTextVirtualSize", "getTextTotalSize",
            "moveCursorHorizontally", "moveCursorVertically", "appendText", "wrapText",
            "removeCharacter", "blinkCursor", "del", "paste", "copy", "cut", "selectAll",
            "clearSelection", "getDisplayedText", "getSelection", "getTextPos", "getCursorPos",
            "getMaxLength", "getSelectionStart", "getSelectionEnd", "getSelectionColor",
            "getSelectionBackgroundColor", "hasSelection", "isEditable", "isSelectable",
            "isCursorVisible", "isChangingCursorImage", "isTextHidden", "isShiftNavigation",
            "isMultiline"
        },
        ShaderProgram = {},
        PainterShaderProgram = {
            "addMultiTexture"
        },
        ParticleEffectType = {
            "create", "getName", "getDescription"
        },
        UIParticles = {
            "create", "addEffect"
        },
        Server = {
            "create", "close", "isOpen", "acceptNext"
        },
        Connection = {
            "getIp"
        },
        Protocol = {
            "create", "connect", "disconnect", "isConnected", "isConnecting", "getConnection",
            "setConnection", "send", "recv", "setXteaKey", "getXteaKey", "generateXteaKey",
            "enableXteaEncryption", "enableChecksum"
        },
        ProtocolHttp = {
            "create", "connect", "disconnect", "send", "recv"
        },
        InputMessage = {
            "create", "setBuffer", "getBuffer", "skipBytes", "getU8", "getU16", "getU32", "getU64",
            "getString", "peekU8", "peekU16", "peekU32", "peekU64", "decryptRsa", "getReadSize",
            "getUnreadSize", "getMessageSize", "eof"
        },
        OutputMessage = {
            "create", "getBuffer", "reset", "addU8", "addU16", "addU32", "addU64", "addString",
            "addPaddingBytes", "encryptRsa", "getMessageSize", "setMessageSize", "getWritePos",
            "setWritePos"
        },
        g_sounds = {
            "preload", "play", "getChannel", "stopAll", "enableAudio", "disableAudio",
            "setAudioEnabled", "isAudioEnabled"
        },
        SoundSource = {},
        CombinedSoundSource = {},
        StreamSoundSource = {},
        SoundChannel = {
            "play", "stop", "enqueue", "enable", "disable", "setGain", "getGain", "setEnabled",
            "isEnabled", "getId"
        },
    },
}
