-- Escape on the sample window leaves, as the window's close button does.

local function onKeyDown(widget, keyCode, keyboardModifiers)
  if keyCode == 1 then
    g_app.exit()
    return true
  end
  return false
end

function bindKeys()
  g_ui.getRootWidget().onKeyDown = onKeyDown
end

function unbindKeys()
  g_ui.getRootWidget().onKeyDown = nil
end
