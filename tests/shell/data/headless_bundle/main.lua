-- A headless run draws its first frames without loading the windowed or audio back ends.
local director = CCDirector:sharedDirector()
local scene = CCScene:create()
scene:addChild(CCLayerColor:create(ccc4(0, 0, 255, 255)))
director:runWithScene(scene)
local frames = 0
director:getScheduler():scheduleScriptFunc(function()
  frames = frames + 1
  if frames ~= 2 then return end
  local maps = io.open("/proc/self/maps")
  local text = maps and maps:read("*a") or ""
  if maps then maps:close() end
  -- SDL2, SDL2_mixer and the sound and music libraries that only they pull in.
  for _, lib in ipairs({"libSDL2-2.0", "libSDL2_mixer", "libpulse", "libasound", "libfluidsynth"}) do
    if text:find(lib, 1, true) then print("loaded after the first frame: " .. lib) end
  end
  print("headless libraries checked")
end, 0, false)
