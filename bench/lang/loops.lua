-- Counting loops with integer arithmetic.
local small = arg[1] ~= nil
local n = small and 10000 or 10000000
local sum = 0
local i = 0
while i < n do
    sum = (sum + i * 7 - i // 3) % 1000003
    i = i + 1
end
local check = 0
for j = 0, n - 1 do check = (check + j * 7 - j // 3) % 1000003 end
if sum ~= check then error("loops: wrong result") end
