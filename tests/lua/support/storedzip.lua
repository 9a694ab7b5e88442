-- Zip archives with stored (uncompressed) entries, written in Lua for the update scenarios:
-- storedzip.bytes{{name, contents}, ...} returns the archive; a name ending in "/" is a folder.
-- storedzip.crc32(s) and storedzip.le(n, bytes) are the checksum and little-endian helpers.
local M = {}

function M.crc32(s)
    local crc = 0xffffffff
    for i = 1, #s do
        crc = bit.bxor(crc, s:byte(i))
        for _ = 1, 8 do
            local mask = -bit.band(crc, 1)
            crc = bit.bxor(bit.rshift(crc, 1), bit.band(0xedb88320, mask))
        end
    end
    return bit.bnot(crc)
end

function M.le(n, bytes)
    local out = {}
    for i = 1, bytes do
        out[i] = string.char(bit.band(bit.rshift(n, 8 * (i - 1)), 0xff))
    end
    return table.concat(out)
end

local le = M.le

function M.bytes(entries)
    local body, central, offset = {}, {}, 0
    for _, e in ipairs(entries) do
        local name, data = e[1], e[2] or ""
        local crc = M.crc32(data)
        local common = le(20, 2) .. le(0, 2) .. le(0, 2) .. le(0, 2) .. le(0, 2) .. le(crc, 4) ..
            le(#data, 4) .. le(#data, 4) .. le(#name, 2) .. le(0, 2)
        local localHeader = "PK\3\4" .. common .. name
        body[#body + 1] = localHeader .. data
        central[#central + 1] = "PK\1\2" .. le(20, 2) .. common .. le(0, 2) .. le(0, 2) ..
            le(0, 2) .. le(0, 4) .. le(offset, 4) .. name
        offset = offset + #localHeader + #data
    end
    local dir = table.concat(central)
    return table.concat(body) .. dir .. "PK\5\6" .. le(0, 2) .. le(0, 2) .. le(#entries, 2) ..
        le(#entries, 2) .. le(#dir, 4) .. le(offset, 4) .. le(0, 2)
end

return M
