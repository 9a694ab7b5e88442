-- Run by a wanderer of an ordinary scene (RandomSprite) each time it gives up a chase, with the
-- wanderer as a light userdata: it walks home at creatures.HOME_SPEED and stands there, ready
-- to chase again.
local creatures = require "app.creatures"

function movingMonsterMove_static(pointer)
    local wanderer = tolua.cast(pointer, "RandomSprite")
    local home = wanderer and creatures.homeOf(wanderer)
    if not home then return end
    local dx, dy = home.x - wanderer:getPositionX(), home.y - wanderer:getPositionY()
    local seconds = math.sqrt(dx * dx + dy * dy) / creatures.HOME_SPEED
    wanderer:stopActionByTag(creatures.HOME_TAG)
    local back = CCSequence:createWithTwoActions(CCMoveTo:create(seconds, home),
        CCCallFunc:create(function() creatures.arrived(wanderer) end))
    back:setTag(creatures.HOME_TAG)
    wanderer:runAction(back)
end
