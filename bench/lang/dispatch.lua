-- Method calls on a small class hierarchy: every call is a dynamic send.
local Shape = {}
Shape.__index = Shape
function Shape:area() return 0 end
function Shape:weight() return self:area() + 1 end
local Square = setmetatable({}, Shape)
Square.__index = Square
function Square:area() return self.side * self.side end
local Rect = setmetatable({}, Shape)
Rect.__index = Rect
function Rect:area() return self.width * self.height end
local Tri = setmetatable({}, Rect)
Tri.__index = Tri
function Tri:area() return Rect.area(self) // 2 end

local small = arg[1] ~= nil
local rounds = small and 1000 or 1000000
local a = setmetatable({side = 3}, Square)
local b = setmetatable({width = 2, height = 5}, Rect)
local c = setmetatable({width = 4, height = 6}, Tri)
local total = 0
for _ = 1, rounds do
    total = total + a:weight() + b:weight() + c:weight()
end
if total ~= rounds * 34 then error("dispatch: wrong result") end
