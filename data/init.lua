-- The sample work directory: a login window, a character list and a game window over the
-- things of client version 860. Started with "--demo-port PORT --demo-key N:E" (the demo
-- world's server at 127.0.0.1 and its public RSA key), it logs the demo account in at once;
-- "--exit-after N" ends it after N seconds.

g_window.setTitle('Quorvane')
g_window.resize({width = 800, height = 600})
g_app.setBackgroundPaneMaxFps(60)
g_app.setForegroundPaneMaxFps(30)

-- the font drawn at build time, the default of every text
g_fonts.importFont('/fonts/sans-mono-14')
-- the font of the names above creatures
g_fonts.importFont('/fonts/verdana-11px-rounded')

-- the settings (the login window's account and "remember") live in the user's directory
g_resources.setupUserWriteDir('.quorvane')
g_configs.loadSettings('/settings.qvml')

local options = g_app.getStartupOptions()

-- The dispatcher schedules at most 2^31 - 1 milliseconds ahead: a longer delay would wrap and
-- end the sample at once.
local maxExitAfter = 2147483
local seconds = options:match('%-%-exit%-after[= ](%d+)')
if seconds and tonumber(seconds) > maxExitAfter then
  g_logger.warning('--exit-after ' .. seconds .. ' refused: at most ' .. maxExitAfter ..
                   ' seconds, the sample runs until it is closed')
elseif seconds then
  leave = function() g_app.exit() end
  g_dispatcher.scheduleEvent(leave, tonumber(seconds) * 1000)
end

g_app.onFps = function(fps)
  g_window.setTitle('Quorvane - ' .. fps .. ' fps')
end

-- the game's things: the sample's files are made at build time for version 860
g_game.setProtocolVersion(860)
g_game.setClientVersion(860)
g_things.loadDat('/things/860/things')
g_sprites.loadSpr('/things/860/things')

g_ui.importStyle('/ui/styles')
g_modules.discoverModules()
g_modules.autoLoadModules(9999)

local port = options:match('%-%-demo%-port[= ](%d+)')
local modulus, exponent = options:match('%-%-demo%-key[= ](%d+):(%d+)')
if port and modulus and tonumber(port) <= 65535 then
  Login.enterDemo(tonumber(port), modulus, exponent)
elseif options:match('%-%-demo%-') then
  g_logger.warning('the demo world needs --demo-port PORT and --demo-key N:E: the login window waits')
end
