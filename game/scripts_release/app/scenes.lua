-- Scene changes shared by the start flow: the first scene runs, every later one replaces it.
local M = {}

function M.show(scene)
    local director = CCDirector:sharedDirector()
    if director:getRunningScene() then
        director:replaceScene(scene)
    else
        director:runWithScene(scene)
    end
    return scene
end

return M
