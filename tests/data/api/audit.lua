-- Compares what scripts see with the framework's names: the global helpers, every table's own
-- entries, each class's three globals and its base, and where "create" is. Any difference ends
-- the program with an error naming the table and the name.

local expected = dofile('framework-names.lua')
local problems = {}
local function problem(...)
  problems[#problems + 1] = string.format(...)
end

local function compare(tableName, actual, names)
  local wanted = {}
  for _, name in ipairs(names) do
    if wanted[name] then problem('%s: %s listed twice', tableName, name) end
    wanted[name] = true
    if rawget(actual, name) == nil then problem('%s: missing %s', tableName, name) end
  end
  for name in pairs(actual) do
    if not wanted[name] then problem('%s: extra %s', tableName, tostring(name)) end
  end
  return #names
end

local total = 0
for _, name in ipairs(expected.globals) do
  if type(_G[name]) ~= 'function' then problem('globals: missing %s', name) end
  total = total + 1
end

local singletons, classes = 0, 0
local seen = {}
for _, step in ipairs(expected.steps) do
  local name, kind, base, count = step[1], step[2], step[3], step[4]
  local actual = rawget(_G, name)
  local names = expected.names[name]
  if kind == 'functions' then
    -- added to a singleton of an earlier step: counted with it
  elseif type(actual) ~= 'table' then
    problem('%s: not registered', name)
  else
    if kind == 'singleton' then
      singletons = singletons + 1
    else
      classes = classes + 1
      for _, suffix in ipairs({'_fieldmethods', '_mt'}) do
        if type(rawget(_G, name .. suffix)) ~= 'table' then problem('%s: no %s%s', name, name, suffix) end
      end
      local meta = getmetatable(actual)
      if not meta or meta.__index ~= rawget(_G, base) then problem('%s: its base is not %s', name, base) end
      if names[1] ~= 'create' and actual.create ~= nil then problem('%s: reaches a create it must not have', name) end
    end
    if not seen[name] then
      total = total + compare(name, actual, names)
      seen[name] = true
    end
  end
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
for class, make in pairs(makers) do
  local ok, answer = pcall(function() return make():getClassName() end)
  if not ok or answer ~= class then problem('%s: an object of it answered %s', class, tostring(answer)) end
end

if total ~= 669 then problem('%d names in all', total) end
if singletons ~= 17 then problem('%d singleton tables', singletons) end
if classes ~= 26 then problem('%d classes', classes) end

if #problems > 0 then
  error('the framework names differ:\n' .. table.concat(problems, '\n'))
end
print(string.format('framework names: %d in %d globals, %d singletons and %d classes', total,
                    #expected.globals, singletons, classes))
g_app.onRun = function() g_app.exit() end
