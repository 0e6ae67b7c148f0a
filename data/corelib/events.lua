-- Several modules answer the same event (the game's start, a container opening): connect puts
-- one more handler on an object's event field, disconnect takes it off again. The handlers run
-- in the order they were connected; one connected or disconnected meanwhile waits for the next
-- event.

local chains = {}

local function chainOf(object, name)
  local byName = chains[object]
  if not byName then
    byName = {}
    chains[object] = byName
  end
  local chain = byName[name]
  if not chain then
    chain = {}
    byName[name] = chain
    object[name] = function(...)
      local result
      for _, handler in ipairs({unpack(chain)}) do
        result = handler(...) or result
      end
      return result
    end
  end
  return chain
end

function connect(object, handlers)
  for name, handler in pairs(handlers) do
    table.insert(chainOf(object, name), handler)
  end
end

function disconnect(object, handlers)
  local byName = chains[object]
  if not byName then return end
  for name, handler in pairs(handlers) do
    local chain = byName[name] or {}
    for i = #chain, 1, -1 do
      if chain[i] == handler then table.remove(chain, i) end
    end
  end
end
