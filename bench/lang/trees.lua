-- Binary trees: allocation and collection of many small objects.
local function make(depth)
    if depth == 0 then return {} end
    return {left = make(depth - 1), right = make(depth - 1)}
end
local function count(node)
    if node.left == nil then return 1 end
    return 1 + count(node.left) + count(node.right)
end
local small = arg[1] ~= nil
local maxDepth = small and 8 or 14
local total = 0
for depth = 4, maxDepth, 2 do
    local iterations = 1 << (maxDepth - depth + 4)
    for _ = 1, iterations do total = total + count(make(depth)) end
end
local expected = 0
for depth = 4, maxDepth, 2 do expected = expected + (1 << (maxDepth - depth + 4)) * ((1 << (depth + 1)) - 1) end
if total ~= expected then error("trees: wrong result") end
