-- The sample work directory: a framed panel with a button, a name and a password field, paced
-- as a game would pace it. "--exit-after N" on the command line ends it after N seconds.

g_window.setTitle('Quorvane')
g_window.resize({width = 640, height = 480})
g_app.setBackgroundPaneMaxFps(60)
g_app.setForegroundPaneMaxFps(30)

-- the font drawn at build time, the default of every text
g_fonts.importFont('/fonts/sans-mono-14')
-- the font of the names above creatures
g_fonts.importFont('/fonts/verdana-11px-rounded')

g_modules.discoverModule('/sample/sample.qvmod')
g_modules.ensureModuleLoaded('sample')

-- The dispatcher schedules at most 2^31 - 1 milliseconds ahead: a longer delay would wrap and
-- end the sample at once.
local maxExitAfter = 2147483
local seconds = g_app.getStartupOptions():match('%-%-exit%-after[= ](%d+)')
if seconds and tonumber(seconds) > maxExitAfter then
  g_logger.warning('--exit-after ' .. seconds .. ' refused: at most ' .. maxExitAfter ..
                   ' seconds, the sample runs until it is closed')
elseif seconds then
  leave = function() g_app.exit() end
  g_dispatcher.scheduleEvent(leave, tonumber(seconds) * 1000)
end

-- the sample window: its styles, then the window made of them
g_ui.importStyle('/ui/styles')
g_ui.displayUI('/ui/window')

g_app.onFps = function(fps)
  g_window.setTitle('Quorvane - ' .. fps .. ' fps')
end

-- A name and a password field below the panel: Tab goes from one to the other, typing a name
-- logs it, and the password stays out of the log and off the clipboard.
local login = UIWidget.create()
login:setId('login')
login:setParent(g_ui.getRootWidget())
login:setRect({x = 20, y = 380, width = 300, height = 64})
local function field(id, y)
  local edit = UITextEdit.create()
  edit:setId(id)
  edit:setParent(login)
  edit:setRect({x = 30, y = 380 + y, width = 280, height = 20})
  edit:setBackgroundColor('#202040')
  return edit
end
local nameField = field('nameField', 8)
nameField.onTextChange = function(self, text) g_logger.info('name: ' .. text) end
local passwordField = field('passwordField', 36)
passwordField:setTextHidden(true)
login:focus()
nameField:focus()
