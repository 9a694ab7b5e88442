-- Entry script of the launch tests' bundle. It records what it finds when it runs, so the test
-- can tell what the launch set up before it.
launch = {}
launch.ran = true
local ok, shadow = pcall(require, "shadow")
launch.shadow = ok and shadow or ("require failed: " .. tostring(shadow))
local ok2, secret = pcall(require, "secret")
launch.secret = ok2 and secret or ("require failed: " .. tostring(secret))
local f = io.open((os.getenv("XDG_CACHE_HOME") or "") .. "/.brightmoor_korea", "r")
launch.dataDirExisted = f ~= nil
if f then f:close() end
