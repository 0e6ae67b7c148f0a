secret = 42
function getSecret()
  return secret
end
