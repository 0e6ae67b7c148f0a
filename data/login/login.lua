-- The login window. Its defaults are the demo world's account; "remember" keeps the password in
-- the settings, protected by g_crypt, and nowhere else. The password is never logged.

Login = {
  defaults = {account = 'demo', password = 'demo', character = 'Hero', world = 'Demo'},
  -- the characters the account may play: filled from the start-up options, no server lists them
  characters = {}
}

local backdrop, window

local function field(id)
  return window:getChildById(id)
end

local function settings()
  return g_configs.getSettings()
end

local function setStatus(text)
  field('statusLabel'):setText(text)
end

-- what the settings kept, else the defaults
local function fill()
  local account = settings():getValue('account')
  field('accountField'):setText(account ~= '' and account or Login.defaults.account)
  local remembered = settings():getValue('remember') == 'true'
  local kept = remembered and g_crypt.decrypt(settings():getValue('password')) or ''
  field('passwordField'):setText(kept ~= '' and kept or Login.defaults.password)
  field('rememberBox'):setChecked(remembered)
end

local function keep(account, password, remember)
  settings():setValue('account', account)
  settings():setValue('remember', tostring(remember))
  if remember then
    settings():setValue('password', g_crypt.encrypt(password))
  else
    settings():remove('password')
  end
end

function Login.submit()
  local account = field('accountField'):getText()
  local password = field('passwordField'):getText()
  keep(account, password, field('rememberBox'):isChecked())
  Login.hide()
  Characters.show(account, password, Login.characters)
end

local function onKeyDown(widget, keyCode)
  if keyCode == 1 then
    g_logger.info('Leaving: Escape on the login window')
    g_app.exit()
    return true
  elseif keyCode == 5 then
    Login.submit()
    return true
  end
  return false
end

function Login.init()
  backdrop = g_ui.displayUI('/login/login')
  window = backdrop:getChildById('loginWindow')
  window.onKeyDown = onKeyDown
  field('okButton').onClick = function()
    g_logger.info('Login button clicked')
    Login.submit()
  end
  field('rememberBox').onClick = function(box) box:setChecked(not box:isChecked()) end
  field('accountField').onTextChange = function(self, text) g_logger.info('account: ' .. text) end
  fill()
  connect(g_game, {onGameEnd = Login.show})
  Login.show()
  g_logger.info('Login window shown: Escape leaves')
end

function Login.terminate()
  disconnect(g_game, {onGameEnd = Login.show})
  backdrop:destroy()
  backdrop, window = nil, nil
end

function Login.show(status)
  fill()
  setStatus(status or '')
  backdrop:show()
  backdrop:raise()
  window:focus()
  field('accountField'):focus()
end

function Login.hide()
  backdrop:hide()
end

-- The demo world's server at 127.0.0.1 on the given port, its public key given too: the
-- defaults log in at once and play the one character, no click.
function Login.enterDemo(port, rsaModulus, rsaExponent)
  g_crypt.rsaSetPublicKey(rsaModulus, rsaExponent)
  local demo = Login.defaults
  Login.characters = {{name = demo.character, world = demo.world, host = '127.0.0.1', port = port}}
  Login.hide()
  Characters.show(demo.account, demo.password, Login.characters)
  Characters.enter(1)
end
