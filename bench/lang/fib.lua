-- Recursive Fibonacci through a method of an object (one dynamic send per call).
local Fibber = {}
Fibber.__index = Fibber
function Fibber:fib(n)
    if n < 2 then return n end
    return self:fib(n - 1) + self:fib(n - 2)
end
local small = arg[1] ~= nil
local n, expected = 32, 2178309
if small then n, expected = 15, 610 end
local fibber = setmetatable({}, Fibber)
if fibber:fib(n) ~= expected then error("fib: wrong result") end
