-- A collection filled and summed by index: a row of n places written and read back.
local small = arg[1] ~= nil
local n, rounds = 20000, 100
if small then n, rounds = 1000, 2 end
for _ = 1, rounds do
    local row = {}
    for i = 1, n do row[i] = i end
    local sum = 0
    for i = 1, n do sum = sum + row[i] end
    if sum ~= n * (n + 1) // 2 then error("collection: wrong result") end
    if #row ~= n then error("collection: wrong count") end
end
