-- DeltaBlue: the incremental constraint solver (planner, variables, constraints), run
-- over a chain of equalities and over a projection of scale constraints.
local small = arg[1] ~= nil
local rounds, size = 100, 100
if small then rounds, size = 1, 10 end

-- Strengths: a smaller number is stronger.
local REQUIRED, STRONG_PREFERRED, PREFERRED, STRONG_DEFAULT, NORMAL, WEAK_DEFAULT, WEAKEST =
    0, 1, 2, 3, 4, 5, 6
local NONE, FORWARD, BACKWARD = 0, 1, 2

local function stronger(a, b) return a < b end
local function weaker(a, b) return a > b end
local function weakestOf(a, b) if a > b then return a end return b end

local function class(parent)
    local c = {}
    c.__index = c
    if parent then setmetatable(c, { __index = parent }) end
    return c
end

-- An ordered collection: items from first to last.
local Ordered = class()
function Ordered.new() return setmetatable({ items = {}, first = 1, last = 0 }, Ordered) end
function Ordered:add(item) self.last = self.last + 1; self.items[self.last] = item end
function Ordered:size() return self.last - self.first + 1 end
function Ordered:at(index) return self.items[self.first + index - 1] end
function Ordered:removeFirst()
    local item = self.items[self.first]
    self.items[self.first] = nil
    self.first = self.first + 1
    return item
end
function Ordered:remove(item)
    local items, kept = self.items, self.first
    for i = self.first, self.last do
        local each = items[i]
        if each ~= item then items[kept] = each; kept = kept + 1 end
    end
    for i = kept, self.last do items[i] = nil end
    self.last = kept - 1
end

local Variable = class()
function Variable.new(value)
    return setmetatable({ value = value, constraints = Ordered.new(), determinedBy = nil,
                          mark = 0, walkStrength = WEAKEST, stay = true }, Variable)
end
function Variable:addConstraint(c) self.constraints:add(c) end
function Variable:removeConstraint(c)
    self.constraints:remove(c)
    if self.determinedBy == c then self.determinedBy = nil end
end

local Constraint = class()
function Constraint:addConstraint(planner)
    self:addToGraph()
    planner:incrementalAdd(self)
end
function Constraint:satisfy(mark, planner)
    self:chooseMethod(mark)
    if not self:isSatisfied() then
        if self.strength == REQUIRED then error("deltablue: cannot satisfy a required constraint") end
        return nil
    end
    self:markInputs(mark)
    local out = self:output()
    local overridden = out.determinedBy
    if overridden ~= nil then overridden:markUnsatisfied() end
    out.determinedBy = self
    if not planner:addPropagate(self, mark) then error("deltablue: cycle") end
    out.mark = mark
    return overridden
end
function Constraint:destroyConstraint(planner)
    if self:isSatisfied() then planner:incrementalRemove(self) end
    self:removeFromGraph()
end
function Constraint:isInput() return false end

local Unary = class(Constraint)
function Unary:setUp(v, strength, planner)
    self.strength = strength
    self.myOutput = v
    self.satisfied = false
    self:addConstraint(planner)
    return self
end
function Unary:addToGraph() self.myOutput:addConstraint(self); self.satisfied = false end
function Unary:chooseMethod(mark)
    local out = self.myOutput
    self.satisfied = out.mark ~= mark and stronger(self.strength, out.walkStrength)
end
function Unary:isSatisfied() return self.satisfied end
function Unary:markInputs(mark) end
function Unary:output() return self.myOutput end
function Unary:recalculate()
    local out = self.myOutput
    out.walkStrength = self.strength
    out.stay = not self:isInput()
    if out.stay then self:execute() end
end
function Unary:markUnsatisfied() self.satisfied = false end
function Unary:inputsKnown(mark) return true end
function Unary:removeFromGraph()
    if self.myOutput ~= nil then self.myOutput:removeConstraint(self) end
    self.satisfied = false
end

local Stay = class(Unary)
function Stay.new(v, strength, planner) return setmetatable({}, Stay):setUp(v, strength, planner) end
function Stay:execute() end

local Edit = class(Unary)
function Edit.new(v, strength, planner) return setmetatable({}, Edit):setUp(v, strength, planner) end
function Edit:isInput() return true end
function Edit:execute() end

local Binary = class(Constraint)
function Binary:setUp(v1, v2, strength, planner)
    self.strength = strength
    self.v1 = v1
    self.v2 = v2
    self.direction = NONE
    self:addConstraint(planner)
    return self
end
function Binary:chooseMethod(mark)
    local v1, v2 = self.v1, self.v2
    if v1.mark == mark then
        if v2.mark ~= mark and stronger(self.strength, v2.walkStrength) then
            self.direction = FORWARD
        else
            self.direction = NONE
        end
    end
    if v2.mark == mark then
        if v1.mark ~= mark and stronger(self.strength, v1.walkStrength) then
            self.direction = BACKWARD
        else
            self.direction = NONE
        end
    end
    if weaker(v1.walkStrength, v2.walkStrength) then
        if stronger(self.strength, v1.walkStrength) then self.direction = BACKWARD else self.direction = NONE end
    else
        if stronger(self.strength, v2.walkStrength) then self.direction = FORWARD else self.direction = BACKWARD end
    end
end
function Binary:addToGraph()
    self.v1:addConstraint(self)
    self.v2:addConstraint(self)
    self.direction = NONE
end
function Binary:isSatisfied() return self.direction ~= NONE end
function Binary:markInputs(mark) self:input().mark = mark end
function Binary:input() if self.direction == FORWARD then return self.v1 end return self.v2 end
function Binary:output() if self.direction == FORWARD then return self.v2 end return self.v1 end
function Binary:recalculate()
    local input, out = self:input(), self:output()
    out.walkStrength = weakestOf(self.strength, input.walkStrength)
    out.stay = input.stay
    if out.stay then self:execute() end
end
function Binary:markUnsatisfied() self.direction = NONE end
function Binary:inputsKnown(mark)
    local input = self:input()
    if input.mark == mark then return true end
    if input.stay then return true end
    return input.determinedBy == nil
end
function Binary:removeFromGraph()
    if self.v1 ~= nil then self.v1:removeConstraint(self) end
    if self.v2 ~= nil then self.v2:removeConstraint(self) end
    self.direction = NONE
end

local Equality = class(Binary)
function Equality.new(v1, v2, strength, planner)
    return setmetatable({}, Equality):setUp(v1, v2, strength, planner)
end
function Equality:execute() self:output().value = self:input().value end

local Scale = class(Binary)
function Scale.new(source, scale, offset, target, strength, planner)
    local c = setmetatable({}, Scale)
    c.scale = scale
    c.offset = offset
    return c:setUp(source, target, strength, planner)
end
function Scale:addToGraph()
    Binary.addToGraph(self)
    self.scale:addConstraint(self)
    self.offset:addConstraint(self)
end
function Scale:removeFromGraph()
    Binary.removeFromGraph(self)
    if self.scale ~= nil then self.scale:removeConstraint(self) end
    if self.offset ~= nil then self.offset:removeConstraint(self) end
end
function Scale:markInputs(mark)
    Binary.markInputs(self, mark)
    self.scale.mark = mark
    self.offset.mark = mark
end
function Scale:execute()
    if self.direction == FORWARD then
        self.v2.value = self.v1.value * self.scale.value + self.offset.value
    else
        self.v1.value = (self.v2.value - self.offset.value) // self.scale.value
    end
end
function Scale:recalculate()
    local input, out = self:input(), self:output()
    out.walkStrength = weakestOf(self.strength, input.walkStrength)
    out.stay = input.stay and self.scale.stay and self.offset.stay
    if out.stay then self:execute() end
end

local Plan = class()
function Plan.new() return setmetatable({ list = Ordered.new() }, Plan) end
function Plan:addConstraint(c) self.list:add(c) end
function Plan:execute()
    local list = self.list
    for i = 1, list:size() do list:at(i):execute() end
end

local Planner = class()
function Planner.new() return setmetatable({ currentMark = 0 }, Planner) end
function Planner:newMark() self.currentMark = self.currentMark + 1; return self.currentMark end
function Planner:incrementalAdd(c)
    local mark = self:newMark()
    local overridden = c:satisfy(mark, self)
    while overridden ~= nil do overridden = overridden:satisfy(mark, self) end
end
function Planner:incrementalRemove(c)
    local out = c:output()
    c:markUnsatisfied()
    c:removeFromGraph()
    local unsatisfied = self:removePropagateFrom(out)
    local strength = REQUIRED
    repeat
        for i = 1, unsatisfied:size() do
            local u = unsatisfied:at(i)
            if u.strength == strength then self:incrementalAdd(u) end
        end
        strength = strength + 1
    until strength == WEAKEST
end
function Planner:makePlan(sources)
    local mark = self:newMark()
    local plan = Plan.new()
    local todo = sources
    while todo:size() > 0 do
        local c = todo:removeFirst()
        if c:output().mark ~= mark then
            if c:inputsKnown(mark) then
                plan:addConstraint(c)
                c:output().mark = mark
                self:addConstraintsConsumingTo(c:output(), todo)
            end
        end
    end
    return plan
end
function Planner:extractPlanFromConstraints(constraints)
    local sources = Ordered.new()
    for i = 1, constraints:size() do
        local c = constraints:at(i)
        if c:isInput() then
            if c:isSatisfied() then sources:add(c) end
        end
    end
    return self:makePlan(sources)
end
function Planner:addPropagate(c, mark)
    local todo = Ordered.new()
    todo:add(c)
    while todo:size() > 0 do
        local d = todo:removeFirst()
        if d:output().mark == mark then
            self:incrementalRemove(c)
            return false
        end
        d:recalculate()
        self:addConstraintsConsumingTo(d:output(), todo)
    end
    return true
end
function Planner:removePropagateFrom(out)
    out.determinedBy = nil
    out.walkStrength = WEAKEST
    out.stay = true
    local unsatisfied = Ordered.new()
    local todo = Ordered.new()
    todo:add(out)
    while todo:size() > 0 do
        local v = todo:removeFirst()
        local constraints = v.constraints
        for i = 1, constraints:size() do
            local c = constraints:at(i)
            if not c:isSatisfied() then unsatisfied:add(c) end
        end
        local determining = v.determinedBy
        for i = 1, constraints:size() do
            local next = constraints:at(i)
            if next ~= determining then
                if next:isSatisfied() then
                    next:recalculate()
                    todo:add(next:output())
                end
            end
        end
    end
    return unsatisfied
end
function Planner:addConstraintsConsumingTo(v, collection)
    local determining = v.determinedBy
    local constraints = v.constraints
    for i = 1, constraints:size() do
        local c = constraints:at(i)
        if c ~= determining then
            if c:isSatisfied() then collection:add(c) end
        end
    end
end

-- A chain of n + 1 variables held equal; editing the first moves the last.
local function chainTest(n)
    local planner = Planner.new()
    local prev, first, last = nil, nil, nil
    for i = 0, n do
        local v = Variable.new(0)
        if prev ~= nil then Equality.new(prev, v, REQUIRED, planner) end
        if i == 0 then first = v end
        if i == n then last = v end
        prev = v
    end
    Stay.new(last, STRONG_DEFAULT, planner)
    local edit = Edit.new(first, PREFERRED, planner)
    local edits = Ordered.new()
    edits:add(edit)
    local plan = planner:extractPlanFromConstraints(edits)
    for i = 0, 99 do
        first.value = i
        plan:execute()
        if last.value ~= i then error("deltablue: chain test failed") end
    end
end

-- Edits v to value through a plan run ten times, then drops the edit.
local function change(planner, v, value)
    local edit = Edit.new(v, PREFERRED, planner)
    local edits = Ordered.new()
    edits:add(edit)
    local plan = planner:extractPlanFromConstraints(edits)
    for _ = 1, 10 do
        v.value = value
        plan:execute()
    end
    edit:destroyConstraint(planner)
end

-- n pairs of variables tied by dst = src * scale + offset, edited from either end.
local function projectionTest(n)
    local planner = Planner.new()
    local scale = Variable.new(10)
    local offset = Variable.new(1000)
    local src, dst = nil, nil
    local dests = Ordered.new()
    for i = 0, n - 1 do
        src = Variable.new(i)
        dst = Variable.new(i)
        dests:add(dst)
        Stay.new(src, NORMAL, planner)
        Scale.new(src, scale, offset, dst, REQUIRED, planner)
    end
    change(planner, src, 17)
    if dst.value ~= 1170 then error("deltablue: projection 1 failed") end
    change(planner, dst, 1050)
    if src.value ~= 5 then error("deltablue: projection 2 failed") end
    change(planner, scale, 5)
    for i = 0, n - 2 do
        if dests:at(i + 1).value ~= i * 5 + 1000 then error("deltablue: projection 3 failed") end
    end
    change(planner, offset, 2000)
    for i = 0, n - 2 do
        if dests:at(i + 1).value ~= i * 5 + 2000 then error("deltablue: projection 4 failed") end
    end
end

for _ = 1, rounds do
    chainTest(size)
    projectionTest(size)
end
