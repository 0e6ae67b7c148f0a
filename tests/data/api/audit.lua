-- Compares what scripts see with the framework's and the game's name lists: the global
-- functions, every table's own entries, each class's three globals and its base, and where
-- "create" is. Any difference ends the program with an error naming the table and the name.

local problems = {}
local function problem(...)
  problems[#problems + 1] = string.format(...)
end

-- the table's own entries against the list; a name may come twice only where the list says the
-- table binds it twice. Gives the number of distinct names.
local function compare(tableName, actual, names, twice)
  local wanted, distinct = {}, 0
  for _, name in ipairs(names) do
    if not wanted[name] then
      distinct = distinct + 1
    elseif not twice[name] then
      problem('%s: %s listed twice', tableName, name)
    end
    wanted[name] = true
    if rawget(actual, name) == nil then problem('%s: missing %s', tableName, name) end
  end
  for name in pairs(actual) do
    if not wanted[name] then problem('%s: extra %s', tableName, tostring(name)) end
  end
  return distinct
end

local classNames = {}

-- One list: its globals, singletons and classes. Returns the numbers of distinct entries,
-- globals, singletons and classes.
local function audit(file)
  local expected = dofile(file)
  local total, globals, singletons, classes = 0, 0, 0, 0
  for _, name in ipairs(expected.globals or {}) do
    if type(_G[name]) ~= 'function' then problem('globals: missing %s', name) end
    total, globals = total + 1, globals + 1
  end
  local bound, seen = {}, {}
  for _, step in ipairs(expected.steps) do
    local name, kind, base, count = step[1], step[2], step[3], step[4]
    local actual = rawget(_G, name)
    local names = expected.names[name]
    bound[name] = (bound[name] or 0) + count
    if kind == 'global' then
      if type(actual) ~= 'function' then problem('globals: missing %s', name) end
      total, globals = total + 1, globals + 1
    elseif kind == 'functions' then
      -- added to a singleton of an earlier step: counted with it
    elseif type(actual) ~= 'table' then
      problem('%s: not registered', name)
    else
      if kind == 'singleton' then
        singletons = singletons + 1
      else
        classes = classes + 1
        classNames[name] = true
        for _, suffix in ipairs({'_fieldmethods', '_mt'}) do
          if type(rawget(_G, name .. suffix)) ~= 'table' then problem('%s: no %s%s', name, name, suffix) end
        end
        local meta = getmetatable(actual)
        if not meta or meta.__index ~= rawget(_G, base) then problem('%s: its base is not %s', name, base) end
        -- the game's classes may reach a base's create; their own entries say where it is
        local create = actual.create
        if expected.createByOwnEntries then create = rawget(actual, 'create') end
        if names[1] ~= 'create' and create ~= nil then problem('%s: reaches a create it must not have', name) end
      end
      if not seen[name] then
        local twice = {}
        for _, again in ipairs((expected.twice or {})[name] or {}) do twice[again] = true end
        total = total + compare(name, actual, names, twice)
        seen[name] = true
      end
    end
  end
  for name, count in pairs(bound) do
    local names = expected.names[name]
    if names and #names ~= count then problem('%s: %d names listed, %d bound', name, #names, count) end
  end
  return total, globals, singletons, classes, expected
end

-- an object of every class scripts can make or get answers the inherited methods
local makers = {
  UIWidget = function() return UIWidget.create() end,
  UIVerticalLayout = function() return UIVerticalLayout.create(UIWidget.create()) end,
  UIHorizontalLayout = function() return UIHorizontalLayout.create(UIWidget.create()) end,
  UIGridLayout = function() return UIGridLayout.create(UIWidget.create()) end,
  UIAnchorLayout = function() return UIAnchorLayout.create(UIWidget.create()) end,
  UITextEdit = function() return UITextEdit.create() end,
  UIParticles = function() return UIParticles.create() end,
  ParticleEffectType = function() return ParticleEffectType.create() end,
  Protocol = function() return Protocol.create() end,
  ProtocolHttp = function() return ProtocolHttp.create() end,
  InputMessage = function() return InputMessage.create() end,
  OutputMessage = function() return OutputMessage.create() end,
  Config = function() return g_configs.getSettings() end,
  Event = function() return g_dispatcher.addEvent(function() end) end,
  ScheduledEvent = function() return g_dispatcher.scheduleEvent(function() end, 1000) end,
  SoundChannel = function() return g_sounds.getChannel(1) end,
}

local framework = {audit('framework-names.lua')}
local game = {audit('game-names.lua')}

-- every game class whose own entries hold "create" makes an object of that class
for _, step in ipairs(game[5].steps) do
  local name = step[1]
  if step[2] == 'class' and game[5].names[name][1] == 'create' then
    makers[name] = function() return _G[name].create() end
  end
end
for class, make in pairs(makers) do
  local ok, answer = pcall(function()
    local object = make()
    local name = object:getClassName()
    -- a widget holds its layout and the layout its widget until the widget is destroyed
    if object.destroy == UIWidget.destroy then object:destroy() end
    return name
  end)
  if not ok or answer ~= class then problem('%s: an object of it answered %s', class, tostring(answer)) end
end

-- a class table no list holds
for name, value in pairs(_G) do
  local class = type(name) == 'string' and type(value) == 'table' and name:match('^(.+)_mt$')
  if class and class ~= 'LuaObject' and not classNames[class] then problem('%s: an extra class', class) end
end

local function counts(label, numbers, wanted)
  for i, what in ipairs({'names in all', 'globals', 'singleton tables', 'classes'}) do
    if numbers[i] ~= wanted[i] then problem('%s: %d %s', label, numbers[i], what) end
  end
end
counts('framework', framework, {669, 12, 17, 26})
counts('game', game, {704, 5, 9, 27})

if #problems > 0 then
  error('the script names differ:\n' .. table.concat(problems, '\n'))
end
for _, list in ipairs({{'framework', framework}, {'game', game}}) do
  local numbers = list[2]
  print(string.format('%s names: %d in %d globals, %d singletons and %d classes', list[1], numbers[1], numbers[2],
                      numbers[3], numbers[4]))
end
g_app.onRun = function() g_app.exit() end
