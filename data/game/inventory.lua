-- The player's inventory slots and the container window. A right click or a double click on an
-- item uses it (a bag opens); the container window shows the last container opened.

Inventory = {}

-- the slots the server numbers 1 (head) to 10 (ammunition)
local slotCount = 10
local inventory, containerWindow, containerItems
local shown

local function usable(slot)
  slot.onMouseRelease = function(widget, mousePos, button)
    if button ~= 2 or not widget:containsPoint(mousePos) then return false end
    local item = widget:getItem()
    if item then g_game.use(item) end
    return item ~= nil
  end
  slot.onDoubleClick = function(widget)
    local item = widget:getItem()
    if item then g_game.use(item) end
    return item ~= nil
  end
end

local function slotWidget(index)
  return inventory:getChildById('slot' .. index)
end

local function onInventoryChange(player, slot, item)
  local widget = slotWidget(slot)
  if not widget then return end
  if item then
    widget:setItem(item)
  else
    widget:clearItem()
  end
end

function Inventory.fill(player)
  for slot = 1, slotCount do
    onInventoryChange(player, slot, player:getInventoryItem(slot))
  end
end

local function showItems(container)
  containerItems:destroyChildren()
  for slot = 0, container:getCapacity() - 1 do
    local widget = g_ui.createWidget('Slot', containerItems)
    widget:setId('containerSlot' .. slot)
    local item = container:getItem(slot)
    if item then widget:setItem(item) end
    usable(widget)
  end
end

local function onOpen(container)
  shown = container
  containerWindow:setText(container:getName())
  showItems(container)
  containerWindow:show()
  g_logger.info('Container "' .. container:getName() .. '" opened, ' .. container:getCapacity() .. ' slots')
end

local function onClose(container)
  if container ~= shown then return end
  shown = nil
  containerWindow:hide()
  containerItems:destroyChildren()
end

-- any change of the container shown lays out its items again
local function onChange(container)
  if container == shown then showItems(container) end
end

local playerHandlers = {onInventoryChange = onInventoryChange}
local containerHandlers = {
  onOpen = onOpen,
  onClose = onClose,
  onAddItem = onChange,
  onUpdateItem = onChange,
  onRemoveItem = onChange,
  onSizeChange = onChange
}

function Inventory.init(sidePanel)
  inventory = sidePanel:getChildById('inventory')
  containerWindow = sidePanel:getChildById('containerWindow')
  containerItems = containerWindow:getChildById('containerItems')
  for slot = 1, slotCount do
    local widget = g_ui.createWidget('Slot', inventory)
    widget:setId('slot' .. slot)
    usable(widget)
  end
  containerWindow:getChildById('closeContainerButton').onClick = function()
    if shown then g_game.close(shown) end
  end
  connect(LocalPlayer, playerHandlers)
  connect(Container, containerHandlers)
end

function Inventory.clear()
  for slot = 1, slotCount do
    slotWidget(slot):clearItem()
  end
  if shown then onClose(shown) end
end

function Inventory.terminate()
  disconnect(LocalPlayer, playerHandlers)
  disconnect(Container, containerHandlers)
  inventory, containerWindow, containerItems, shown = nil, nil, nil, nil
end
