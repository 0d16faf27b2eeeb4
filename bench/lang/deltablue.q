-- DeltaBlue: the incremental constraint solver (planner, variables, constraints), run
-- over a chain of equalities and over a projection of scale constraints.
-- Strengths are INTEGERs, a smaller one stronger: required 0, strong preferred 1,
-- preferred 2, strong default 3, normal 4, weak default 5, weakest 6. Directions of a
-- binary constraint: none 0, forward 1, backward 2. Variables and constraints are
-- DUMMYs, so = and <> compare their identity.
module is DELTABLUE
import KERNEL;
end;

-- An ordered collection: the items from FIRSTAT to LASTAT of ITEMS, which doubles when
-- it is full.
class cOrdered has ITEMS; FIRSTAT; LASTAT;
    SETUP() do
        self.ITEMS := [].Resize(8);
        self.FIRSTAT := 1;
        self.LASTAT := 0;
        result := self;
    end;
    ADD(item) use last; do
        last := self.LASTAT + 1;
        if last > self.ITEMS.Count() then self.ITEMS := self.ITEMS.Resize(last * 2); end;
        self.ITEMS.PutAt(item, last);
        self.LASTAT := last;
    end;
    SIZE() do result := self.LASTAT - self.FIRSTAT + 1; end;
    AT(index) do result := self.ITEMS @ (self.FIRSTAT + index - 1); end;
    REMOVEFIRST() use first; do
        first := self.FIRSTAT;
        result := self.ITEMS @ first;
        self.ITEMS.PutAt(void, first);
        self.FIRSTAT := first + 1;
    end;
    REMOVE(item) use row; kept; i; each; last; do
        row := self.ITEMS;
        kept := self.FIRSTAT;
        last := self.LASTAT;
        from i := kept; while i <= last loop
            each := row @ i;
            if each <> item then row.PutAt(each, kept); kept := kept + 1; end;
        step i := i + 1; end;
        from i := kept; while i <= last loop row.PutAt(void, i); step i := i + 1; end;
        self.LASTAT := kept - 1;
    end;
end;

class cVariable is DUMMY; has VALUE; CONSTRAINTS; DETERMINEDBY; MARK; WALKSTRENGTH; STAY;
    SETUP(amount) do
        self.VALUE := amount;
        self.CONSTRAINTS := (new cOrdered).SETUP();
        self.MARK := 0;
        self.WALKSTRENGTH := 6;
        self.STAY := true;
        result := self;
    end;
    ADDCONSTRAINT(c) do self.CONSTRAINTS.ADD(c); end;
    REMOVECONSTRAINT(c) do
        self.CONSTRAINTS.REMOVE(c);
        if self.DETERMINEDBY = c then self.DETERMINEDBY := void; end;
    end;
end;

class cConstraint is DUMMY; has STRENGTH;
    ADDCONSTRAINT(planner) do
        self.ADDTOGRAPH();
        planner.INCREMENTALADD(self);
    end;
    SATISFY(stamp, planner) use out; overridden; do
        self.CHOOSEMETHOD(stamp);
        if self.ISSATISFIED() then
            self.MARKINPUTS(stamp);
            out := self.OUTPUT();
            overridden := out.DETERMINEDBY;
            if overridden <> void then overridden.MARKUNSATISFIED(); end;
            out.DETERMINEDBY := self;
            if not planner.ADDPROPAGATE(self, stamp) then KERNEL.Signal(2); end;
            out.MARK := stamp;
            result := overridden;
        else
            if self.STRENGTH = 0 then KERNEL.Signal(3); end;
        end;
    end;
    DESTROYCONSTRAINT(planner) do
        if self.ISSATISFIED() then planner.INCREMENTALREMOVE(self); end;
        self.REMOVEFROMGRAPH();
    end;
    ISINPUT() do result := false; end;
end;

class cUnary is cConstraint; has MYOUTPUT; SATISFIED;
    SETUP(v, level, planner) do
        self.STRENGTH := level;
        self.MYOUTPUT := v;
        self.SATISFIED := false;
        self.ADDCONSTRAINT(planner);
        result := self;
    end;
    ADDTOGRAPH() do self.MYOUTPUT.ADDCONSTRAINT(self); self.SATISFIED := false; end;
    CHOOSEMETHOD(stamp) use out; do
        out := self.MYOUTPUT;
        if out.MARK <> stamp then
            self.SATISFIED := self.STRENGTH < out.WALKSTRENGTH;
        else
            self.SATISFIED := false;
        end;
    end;
    ISSATISFIED() do result := self.SATISFIED; end;
    MARKINPUTS(stamp) do end;
    OUTPUT() do result := self.MYOUTPUT; end;
    RECALCULATE() use out; do
        out := self.MYOUTPUT;
        out.WALKSTRENGTH := self.STRENGTH;
        out.STAY := not self.ISINPUT();
        if out.STAY then self.EXECUTE(); end;
    end;
    MARKUNSATISFIED() do self.SATISFIED := false; end;
    INPUTSKNOWN(stamp) do result := true; end;
    REMOVEFROMGRAPH() do
        if self.MYOUTPUT <> void then self.MYOUTPUT.REMOVECONSTRAINT(self); end;
        self.SATISFIED := false;
    end;
end;

class cStay is cUnary; has
    EXECUTE() do end;
end;

class cEdit is cUnary; has
    ISINPUT() do result := true; end;
    EXECUTE() do end;
end;

class cBinary is cConstraint; has V1; V2; DIRECTION;
    SETUP(left, right, level, planner) do
        self.STRENGTH := level;
        self.V1 := left;
        self.V2 := right;
        self.DIRECTION := 0;
        self.ADDCONSTRAINT(planner);
        result := self;
    end;
    CHOOSEMETHOD(stamp) use left; right; do
        left := self.V1; right := self.V2;
        if left.MARK = stamp then
            if right.MARK <> stamp then
                if self.STRENGTH < right.WALKSTRENGTH then self.DIRECTION := 1; else self.DIRECTION := 0; end;
            else
                self.DIRECTION := 0;
            end;
        end;
        if right.MARK = stamp then
            if left.MARK <> stamp then
                if self.STRENGTH < left.WALKSTRENGTH then self.DIRECTION := 2; else self.DIRECTION := 0; end;
            else
                self.DIRECTION := 0;
            end;
        end;
        if left.WALKSTRENGTH > right.WALKSTRENGTH then
            if self.STRENGTH < left.WALKSTRENGTH then self.DIRECTION := 2; else self.DIRECTION := 0; end;
        else
            if self.STRENGTH < right.WALKSTRENGTH then self.DIRECTION := 1; else self.DIRECTION := 2; end;
        end;
    end;
    ADDTOGRAPH() do
        self.V1.ADDCONSTRAINT(self);
        self.V2.ADDCONSTRAINT(self);
        self.DIRECTION := 0;
    end;
    ISSATISFIED() do result := self.DIRECTION <> 0; end;
    MARKINPUTS(stamp) do self.INPUT().MARK := stamp; end;
    INPUT() do if self.DIRECTION = 1 then result := self.V1; else result := self.V2; end; end;
    OUTPUT() do if self.DIRECTION = 1 then result := self.V2; else result := self.V1; end; end;
    RECALCULATE() use in; out; do
        in := self.INPUT(); out := self.OUTPUT();
        if self.STRENGTH > in.WALKSTRENGTH then
            out.WALKSTRENGTH := self.STRENGTH;
        else
            out.WALKSTRENGTH := in.WALKSTRENGTH;
        end;
        out.STAY := in.STAY;
        if out.STAY then self.EXECUTE(); end;
    end;
    MARKUNSATISFIED() do self.DIRECTION := 0; end;
    INPUTSKNOWN(stamp) use in; do
        in := self.INPUT();
        if in.MARK = stamp then
            result := true;
        else if in.STAY then
            result := true;
        else
            result := in.DETERMINEDBY = void;
        end;
    end;
    REMOVEFROMGRAPH() do
        if self.V1 <> void then self.V1.REMOVECONSTRAINT(self); end;
        if self.V2 <> void then self.V2.REMOVECONSTRAINT(self); end;
        self.DIRECTION := 0;
    end;
end;

class cEquality is cBinary; has
    EXECUTE() do self.OUTPUT().VALUE := self.INPUT().VALUE; end;
end;

class cScale is cBinary; has SCALE; OFFSET;
    SETUPSCALE(source, factor, shift, target, level, planner) do
        self.SCALE := factor;
        self.OFFSET := shift;
        result := self.SETUP(source, target, level, planner);
    end;
    ADDTOGRAPH() do
        self.cBinary:ADDTOGRAPH();
        self.SCALE.ADDCONSTRAINT(self);
        self.OFFSET.ADDCONSTRAINT(self);
    end;
    REMOVEFROMGRAPH() do
        self.cBinary:REMOVEFROMGRAPH();
        if self.SCALE <> void then self.SCALE.REMOVECONSTRAINT(self); end;
        if self.OFFSET <> void then self.OFFSET.REMOVECONSTRAINT(self); end;
    end;
    MARKINPUTS(stamp) do
        self.cBinary:MARKINPUTS(stamp);
        self.SCALE.MARK := stamp;
        self.OFFSET.MARK := stamp;
    end;
    EXECUTE() do
        if self.DIRECTION = 1 then
            self.V2.VALUE := self.V1.VALUE * self.SCALE.VALUE + self.OFFSET.VALUE;
        else
            self.V1.VALUE := (self.V2.VALUE - self.OFFSET.VALUE) / self.SCALE.VALUE;
        end;
    end;
    RECALCULATE() use in; out; do
        in := self.INPUT(); out := self.OUTPUT();
        if self.STRENGTH > in.WALKSTRENGTH then
            out.WALKSTRENGTH := self.STRENGTH;
        else
            out.WALKSTRENGTH := in.WALKSTRENGTH;
        end;
        out.STAY := false;
        if in.STAY then if self.SCALE.STAY then out.STAY := self.OFFSET.STAY; end; end;
        if out.STAY then self.EXECUTE(); end;
    end;
end;

class cPlan has LIST;
    SETUP() do self.LIST := (new cOrdered).SETUP(); result := self; end;
    ADDCONSTRAINT(c) do self.LIST.ADD(c); end;
    EXECUTE() use steps; i; total; do
        steps := self.LIST;
        total := steps.SIZE();
        from i := 1; while i <= total loop steps.AT(i).EXECUTE(); step i := i + 1; end;
    end;
end;

class cPlanner has CURRENTMARK;
    SETUP() do self.CURRENTMARK := 0; result := self; end;
    NEWMARK() do self.CURRENTMARK := self.CURRENTMARK + 1; result := self.CURRENTMARK; end;
    INCREMENTALADD(c) use stamp; overridden; do
        stamp := self.NEWMARK();
        overridden := c.SATISFY(stamp, self);
        from while overridden <> void loop overridden := overridden.SATISFY(stamp, self); end;
    end;
    INCREMENTALREMOVE(c) use out; unsatisfied; level; i; total; u; do
        out := c.OUTPUT();
        c.MARKUNSATISFIED();
        c.REMOVEFROMGRAPH();
        unsatisfied := self.REMOVEPROPAGATEFROM(out);
        level := 0;
        from until level = 6 loop
            total := unsatisfied.SIZE();
            from i := 1; while i <= total loop
                u := unsatisfied.AT(i);
                if u.STRENGTH = level then self.INCREMENTALADD(u); end;
            step i := i + 1; end;
            level := level + 1;
        end;
    end;
    MAKEPLAN(sources) use stamp; plan; todo; c; do
        stamp := self.NEWMARK();
        plan := (new cPlan).SETUP();
        todo := sources;
        from while todo.SIZE() > 0 loop
            c := todo.REMOVEFIRST();
            if c.OUTPUT().MARK <> stamp then
                if c.INPUTSKNOWN(stamp) then
                    plan.ADDCONSTRAINT(c);
                    c.OUTPUT().MARK := stamp;
                    self.ADDCONSTRAINTSCONSUMINGTO(c.OUTPUT(), todo);
                end;
            end;
        end;
        result := plan;
    end;
    EXTRACTPLANFROMCONSTRAINTS(attached) use sources; i; total; c; do
        sources := (new cOrdered).SETUP();
        total := attached.SIZE();
        from i := 1; while i <= total loop
            c := attached.AT(i);
            if c.ISINPUT() then
                if c.ISSATISFIED() then sources.ADD(c); end;
            end;
        step i := i + 1; end;
        result := self.MAKEPLAN(sources);
    end;
    ADDPROPAGATE(c, stamp) use todo; d; do
        todo := (new cOrdered).SETUP();
        todo.ADD(c);
        result := true;
        from while todo.SIZE() > 0 loop
            d := todo.REMOVEFIRST();
            if d.OUTPUT().MARK = stamp then
                self.INCREMENTALREMOVE(c);
                result := false;
                todo := (new cOrdered).SETUP();
            else
                d.RECALCULATE();
                self.ADDCONSTRAINTSCONSUMINGTO(d.OUTPUT(), todo);
            end;
        end;
    end;
    REMOVEPROPAGATEFROM(out) use unsatisfied; todo; v; attached; i; total; c; determining; nextone; do
        out.DETERMINEDBY := void;
        out.WALKSTRENGTH := 6;
        out.STAY := true;
        unsatisfied := (new cOrdered).SETUP();
        todo := (new cOrdered).SETUP();
        todo.ADD(out);
        from while todo.SIZE() > 0 loop
            v := todo.REMOVEFIRST();
            attached := v.CONSTRAINTS;
            total := attached.SIZE();
            from i := 1; while i <= total loop
                c := attached.AT(i);
                if not c.ISSATISFIED() then unsatisfied.ADD(c); end;
            step i := i + 1; end;
            determining := v.DETERMINEDBY;
            from i := 1; while i <= total loop
                nextone := attached.AT(i);
                if nextone <> determining then
                    if nextone.ISSATISFIED() then
                        nextone.RECALCULATE();
                        todo.ADD(nextone.OUTPUT());
                    end;
                end;
            step i := i + 1; end;
        end;
        result := unsatisfied;
    end;
    ADDCONSTRAINTSCONSUMINGTO(v, collection) use determining; attached; i; total; c; do
        determining := v.DETERMINEDBY;
        attached := v.CONSTRAINTS;
        total := attached.SIZE();
        from i := 1; while i <= total loop
            c := attached.AT(i);
            if c <> determining then
                if c.ISSATISFIED() then collection.ADD(c); end;
            end;
        step i := i + 1; end;
    end;
end;

class cTests has
    -- A chain of n + 1 variables held equal; editing the first moves the last.
    CHAINTEST(n) use planner; prev; first; last; i; v; edit; edits; plan; do
        planner := (new cPlanner).SETUP();
        from i := 0; while i <= n loop
            v := (new cVariable).SETUP(0);
            if prev <> void then (new cEquality).SETUP(prev, v, 0, planner); end;
            if i = 0 then first := v; end;
            if i = n then last := v; end;
            prev := v;
        step i := i + 1; end;
        (new cStay).SETUP(last, 3, planner);
        edit := (new cEdit).SETUP(first, 2, planner);
        edits := (new cOrdered).SETUP();
        edits.ADD(edit);
        plan := planner.EXTRACTPLANFROMCONSTRAINTS(edits);
        from i := 0; while i < 100 loop
            first.VALUE := i;
            plan.EXECUTE();
            if last.VALUE <> i then KERNEL.Signal(1); end;
        step i := i + 1; end;
    end;
    -- Edits v to value through a plan run ten times, then drops the edit.
    CHANGE(planner, v, amount) use edit; edits; plan; i; do
        edit := (new cEdit).SETUP(v, 2, planner);
        edits := (new cOrdered).SETUP();
        edits.ADD(edit);
        plan := planner.EXTRACTPLANFROMCONSTRAINTS(edits);
        from i := 0; while i < 10 loop
            v.VALUE := amount;
            plan.EXECUTE();
        step i := i + 1; end;
        edit.DESTROYCONSTRAINT(planner);
    end;
    -- n pairs of variables tied by dst = src * scale + offset, edited from either end.
    PROJECTIONTEST(n) use planner; factor; shift; src; dst; dests; i; do
        planner := (new cPlanner).SETUP();
        factor := (new cVariable).SETUP(10);
        shift := (new cVariable).SETUP(1000);
        dests := (new cOrdered).SETUP();
        from i := 0; while i < n loop
            src := (new cVariable).SETUP(i);
            dst := (new cVariable).SETUP(i);
            dests.ADD(dst);
            (new cStay).SETUP(src, 4, planner);
            (new cScale).SETUPSCALE(src, factor, shift, dst, 0, planner);
        step i := i + 1; end;
        self.CHANGE(planner, src, 17);
        if dst.VALUE <> 1170 then KERNEL.Signal(1); end;
        self.CHANGE(planner, dst, 1050);
        if src.VALUE <> 5 then KERNEL.Signal(1); end;
        self.CHANGE(planner, factor, 5);
        from i := 0; while i < n - 1 loop
            if dests.AT(i + 1).VALUE <> i * 5 + 1000 then KERNEL.Signal(1); end;
        step i := i + 1; end;
        self.CHANGE(planner, shift, 2000);
        from i := 0; while i < n - 1 loop
            if dests.AT(i + 1).VALUE <> i * 5 + 2000 then KERNEL.Signal(1); end;
        step i := i + 1; end;
    end;
end;

object tests is cTests end;

program DELTABLUE(...) use rounds; width; r; do
    rounds := 100; width := 100;
    if #argument > 0 then rounds := 1; width := 10; end;
    from r := 0; while r < rounds loop
        tests.CHAINTEST(width);
        tests.PROJECTIONTEST(width);
    step r := r + 1; end;
end;
