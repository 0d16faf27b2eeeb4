-- String building and comparison: texts built by concatenation, then compared.
local small = arg[1] ~= nil
local rounds = small and 200 or 40000
local expected = "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,"
local matches, later, total = 0, 0, 0
for _ = 1, rounds do
    local text = ""
    for j = 0, 19 do text = text .. tostring(j) .. "," end
    total = total + #text
    if text == expected then matches = matches + 1 end
    if text > "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19" then later = later + 1 end
end
if total ~= rounds * 50 or matches ~= rounds or later ~= rounds then error("strings: wrong result") end
