-- Run by a wanderer with a kind (the moor wisp) each time it gives up a chase, with the wanderer
-- as a light userdata: it fades where it stands and shows itself again at home.
local creatures = require "app.creatures"

local FADE_SECONDS = 0.6   -- each way

function mystic_movingMonsterMove(pointer)
    local wanderer = tolua.cast(pointer, "RandomSprite")
    local home = wanderer and creatures.homeOf(wanderer)
    if not home then return end
    wanderer:stopActionByTag(creatures.HOME_TAG)
    local actions = CCArray:create()
    actions:addObject(CCFadeOut:create(FADE_SECONDS))
    actions:addObject(CCPlace:create(home))
    actions:addObject(CCFadeIn:create(FADE_SECONDS))
    actions:addObject(CCCallFunc:create(function() creatures.arrived(wanderer) end))
    local blink = CCSequence:create(actions)
    blink:setTag(creatures.HOME_TAG)
    wanderer:runAction(blink)
end
