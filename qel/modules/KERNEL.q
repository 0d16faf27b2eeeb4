-- The KERNEL module: the basic classes, the kernel's objects and their methods.
-- External methods are declared in the order of the kernel's natives table (their
-- selectors); the dispatcher that qelc generates from this file must keep that order.
-- The reference slots (the Q_ constants) follow KERNEL.slots instead of the order this
-- file first names them, so a name new to this file must be entered there as well.
module is KERNEL end;

-- The objects KERNEL, DEBUGGER and MEMORY each have a class of their own (_KERNEL,
-- _DEBUGGER, _MEMORY) that holds their methods.

object KERNEL is ANY has
    Cancel() external "KernelCancel";
    ConfigureQ(...) external "KernelConfigureQ";
    ConfigureQOption(name) external "KernelConfigureQOption";
    Fetch(name) external "KernelFetch";
    GetError() external "KernelGetError";
    IsLocked() external "KernelIsLocked";
    LoadFile(path) external "KernelLoadFile";
    LoadFileBuffer(path, data, size) external "KernelLoadFileBuffer";
    LoadPlugin(path) external "KernelLoadPlugin";
    LoadScript(path) external "KernelLoadScript";
    Lock() external "KernelLock";
    SetError(code) external "KernelSetError";
    Signal(code) external "KernelSignal";
    TestQOption(name) external "KernelTestQOption";
    TypeOf(value) external "KernelTypeOf";
    TypeOfItem(value) external "KernelTypeOfItem";
    Unlock() external "KernelUnlock";
end;

-- ANY: the root class. Its qel-written methods give every value the copy, conversion,
-- optional-send and text-writing protocols; classes with fields refine them by
-- redefining DubFields, EchoFields and EchoIDFields.
class ANY has
    -- What other becomes as an instance of self's class (Conform to self's class).
    Become(other) do result := other.Conform(KERNEL.TypeOf(self)); end;
    Clone() external "AnyClone";
    -- Self converted to the class type: self when it already conforms; else self's answer
    -- to To<type name> when self has that method; else the answer of a default instance
    -- of type to From<name of self's class>; NONE when neither conversion exists. Names
    -- are looked up without regard to case, so ToString serves STRING.
    Conform(type) use name; message; prototype; do
        if self is? type then
            result := self;
        else
            name := type.ToString();
            message := ("To" + name).ToMessage();
            if message <> void then
                if self has? message then result := self.(message)(); end;
            end;
            if result = void then
                message := ("From" + KERNEL.TypeOf(self).ToString()).ToMessage();
                prototype := new type;
                if message <> void then
                    if prototype has? message then result := prototype.(message)(self); end;
                end;
            end;
        end;
    end;
    -- A new default instance of self's class (NONE fields, empty sequences, zero values).
    Default() use type; do type := KERNEL.TypeOf(self); result := new type; end;
    -- A deep copy: a shallow copy whose owned parts DubFields copies in turn. Values that
    -- refer to themselves, directly or not, recurse without end.
    Dub() do result := self.Clone(); result.DubFields(); end;
    -- Replaces the fields of a fresh shallow copy by their dubs; nothing for a class
    -- without fields. A class that owns what its fields hold redefines it.
    DubFields() do end;
    -- Writes self as a qel instance: a record is written as its class's name followed by
    -- "with", the properties EchoFields writes and "end".
    Echo(generator) do
        generator.EchoType(KERNEL.TypeOf(self));
        generator.EchoText(" with");
        generator.Tab();
        self.EchoFields(generator);
        generator.Untab();
        generator.Return();
        generator.EchoText("end");
    end;
    -- Writes the properties of self's fields (EchoFieldValue for each); none here.
    EchoFields(generator) do end;
    -- Writes a reference to self; a value without identity is written as its instance.
    EchoID(generator) do self.Echo(generator); end;
    -- Writes the properties of the named-object form; by default those of EchoFields.
    EchoIDFields(generator) do self.EchoFields(generator); end;
    -- Writes self as the named object unit "object O_<CLASS>_<number> is ... end;"
    -- whose fields are written by EchoIDFields, so they may refer to other named objects.
    EchoObject(generator, number) use name; do
        name := KERNEL.TypeOf(self).ToString();
        generator.EchoText("object ");
        generator.EchoIdentifier(name, number);
        generator.EchoText(" is ");
        generator.EchoText(name);
        generator.EchoText(" with");
        generator.Tab();
        self.EchoIDFields(generator);
        generator.Untab();
        generator.Return();
        generator.EchoText("end;");
        generator.Return();
    end;
    Equal(other) external "AnyEqual";
    -- Sets self up after new; answers self so that creation and set-up chain.
    Initialize() do result := self; end;
    NotEqual(other) external "AnyNotEqual";
    -- Self's answer to message (sent with the extra arguments) when self has it as a
    -- method or field; NONE, without a send, when it has not.
    Supply(message, ...) do
        if self has? message then result := self.(message)(...); end;
    end;
    -- Releases what self holds outside qel; nothing here.
    Terminate() do end;
    -- A value answers Evaluate and Ready as a finished run answering it would: a future
    -- is replaced by its result in place once any resolution finds its run finished (a
    -- later start, another Evaluate), so code written for a FUTURE may find the result
    -- there instead. FUTURE redefines both with its natives.
    Evaluate() do result := self; end;
    Ready() do result := true; end;
    binary =(other) do result := self.Equal(other); end;
    binary <>(other) do result := self.NotEqual(other); end;
end;

-- ARRAY: a row of Values. Positions are 1-based; the natives check them.
class ARRAY is ANY; has
    Count() external "ArrayCount";
    -- In place: every element becomes its dub (the elements of a fresh Clone).
    DubFields() do self.Map(Dub); end;
    EachDown(action, ...) external "ArrayEachDown";
    EachUp(action, ...) external "ArrayEachUp";
    Echo(generator) do generator.EchoArray(self); end;
    FirstThat(test, ...) external "ArrayFirstThat";
    FromArray(array) do result := array; end;
    -- A new ARRAY of the collection's items.
    FromCollection(collection) do result := collection.ToArray(); end;
    GetAt(index) external "ArrayGetAt";
    LastThat(test, ...) external "ArrayLastThat";
    Map(action, ...) external "ArrayMap";
    Merge(other) external "ArrayMerge";
    Munger(source, target, count) external "ArrayMunger";
    NextThat(index, test, ...) external "ArrayNextThat";
    PreviousThat(index, test, ...) external "ArrayPreviousThat";
    PutAt(value, index) external "ArrayPutAt";
    Resize(size) external "ArrayResize";
    Reverse() external "ArrayReverse";
    Take(start, count) external "ArrayTake";
    ToArray() do result := self; end;
    -- A new COLLECTION over a copy of self's elements.
    ToCollection() do result := (new COLLECTION).WithArray(self.Take(1, self.Count())); end;
    unary #() external "ArrayCount";
    binary +(other) external "ArrayMerge";
    binary @(index) external "ArrayGetAt";
end;

class BOOLEAN is ANY; has
    Compare(other, ...) external "BooleanCompare";
    Echo(generator) do generator.EchoBoolean(self); end;
    FromBoolean(value) do result := value; end;
    -- true for an INTEGER other than 0.
    FromInteger(value) do result := value.ToBoolean(); end;
    -- true or false for the texts "true" and "false" in any case; NONE otherwise.
    FromString(value) do result := value.ToBoolean(); end;
    ToBoolean() do result := self; end;
    ToInteger() do if self then result := 1; else result := 0; end; end;
    ToString() do if self then result := "true"; else result := "false"; end; end;
    unary not() external "Boolean_NOT";
    binary and(other) external "Boolean_AND";
    binary or(other) external "Boolean_OR";
    binary xor(other) external "Boolean_XOR";
end;

-- CHARACTER: a Unicode code point. Compare takes an optional case-sensitive flag: with
-- false, both characters are compared in lower case.
class CHARACTER is ANY; has
    Compare(other, ...) external "CharacterCompare";
    Echo(generator) do generator.EchoCharacter(self); end;
    FromCharacter(value) do result := value; end;
    -- The character of a code point (no range test).
    FromInteger(value) do result := value.ToCharacter(); end;
    -- The one character of a text; NONE for any other text.
    FromString(value) do result := value.ToCharacter(); end;
    IsBackspace() external "CharacterIsBackspace";
    IsBegin() external "CharacterIsBegin";
    IsDelete() external "CharacterIsDelete";
    IsDigit() external "CharacterIsDigit";
    IsDown() external "CharacterIsDown";
    IsEnd() external "CharacterIsEnd";
    IsEnter() external "CharacterIsEnter";
    IsEscape() external "CharacterIsEscape";
    IsHelp() external "CharacterIsHelp";
    IsLeft() external "CharacterIsLeft";
    IsLetter() external "CharacterIsLetter";
    IsLower() external "CharacterIsLower";
    IsPageDown() external "CharacterIsPageDown";
    IsPageUp() external "CharacterIsPageUp";
    IsReturn() external "CharacterIsReturn";
    IsRight() external "CharacterIsRight";
    IsSpace() external "CharacterIsSpace";
    IsTab() external "CharacterIsTab";
    IsUp() external "CharacterIsUp";
    IsUpper() external "CharacterIsUpper";
    IsXDigit() external "CharacterIsXDigit";
    Lower() external "CharacterLower";
    Upper() external "CharacterUpper";
    ToCharacter() do result := self; end;
    ToInteger() external "CharacterToInteger";
    ToString() external "CharacterToString";
    binary -(other) external "CharacterCompare";
    binary <(other) external "Character_LESS";
    binary >(other) external "Character_MORE";
    binary <=(other) external "Character_LESS_EQUAL";
    binary >=(other) external "Character_MORE_EQUAL";
end;

-- COLLECTION: a row of items that grows and shrinks. Items is an ARRAY holding exactly
-- the items (NONE, as a fresh COLLECTION has, counts as no items). Every change makes a
-- new Items array, so an array handed to WithArray or answered by Items stays as it was
-- when the collection changes later; PutAt alone writes into Items in place. Positions
-- are 1-based; a position outside the items raises kRuntimeFailure. Every change ends
-- with ItemsChanged, which a subclass may redefine to follow the changes.
class COLLECTION is ANY; has
    Items;
    -- Adds item after the last item; answers self.
    Append(item) use row; do
        row := self.Items;
        if row is? NONE then self.Items := [item]; else self.Items := row + [item]; end;
        self.ItemsChanged();
        result := self;
    end;
    -- The number of items.
    Count() do if self.Items = void then result := 0; else result := self.Items.Count(); end; end;
    -- In place: Items becomes a dub of the items.
    DubFields() do if self.Items <> void then self.Items := self.Items.Dub(); end; end;
    EchoFields(generator) do generator.EchoFieldValue("Items", self.ToArray()); end;
    -- Makes self an empty collection; answers self.
    Empty() do
        self.Items := [];
        self.ItemsChanged();
        result := self;
    end;
    -- Drops the NONE items at the end (as WithSize or Resize leave them); answers self.
    Fit() use row; total; done; do
        row := self.ToArray();
        total := row.Count();
        done := total = 0;
        from until done loop
            if row.GetAt(total) = void then
                total := total - 1;
                done := total = 0;
            else
                done := true;
            end;
        end;
        self.Items := row.Take(1, total);
        self.ItemsChanged();
        result := self;
    end;
    FromArray(array) do result := (new COLLECTION).WithArray(array.Take(1, array.Count())); end;
    FromCollection(collection) do result := collection; end;
    -- The item at index. Items is indexed in place: copying it first would make every
    -- read cost the whole row. With no items (NONE) the send fails like a bad position.
    GetAt(index) do result := self.Items @ index; end;
    IsEmpty() do result := self.Count() = 0; end;
    -- Puts item at index (1 to Count() + 1), moving the items from there one up; answers
    -- self.
    InsertAt(index, item) use row; do
        row := self.Items;
        if row is? NONE then row := []; end;
        self.Items := row.Take(1, index - 1) + [item] + row.Take(index, row.Count() - index + 1);
        self.ItemsChanged();
        result := self;
    end;
    -- Called after every change of the items; nothing here.
    ItemsChanged() do end;
    -- true when an item equals item (=).
    Member(item) use index; total; do
        result := false;
        total := self.Count();
        from index := 1; while index <= total loop
            if self.Items.GetAt(index) = item then result := true; end;
        step index := index + 1;
        end;
    end;
    -- Removes and answers the last item; NONE for an empty collection.
    Pop() do result := self.RemoveLast(); end;
    -- Adds item before the first item; answers self.
    Prepend(item) use row; do
        row := self.Items;
        if row is? NONE then self.Items := [item]; else self.Items := [item] + row; end;
        self.ItemsChanged();
        result := self;
    end;
    -- Adds item at the end (the top of a stack); answers self.
    Push(item) do result := self.Append(item); end;
    -- In place: the item at index := value.
    PutAt(value, index) use row; do
        row := self.Items;
        if row is? NONE then
            row := [];
            self.Items := row;
        end;
        row.PutAt(value, index);
        self.ItemsChanged();
    end;
    -- Removes every item; answers them as an ARRAY.
    RemoveAll() do
        result := self.ToArray();
        self.Items := [];
        self.ItemsChanged();
    end;
    -- Removes and answers the item at index.
    RemoveAt(index) use row; do
        row := self.Items;
        if row is? NONE then row := []; end;
        result := row.GetAt(index);
        self.Items := row.Take(1, index - 1) + row.Take(index + 1, row.Count() - index);
        self.ItemsChanged();
    end;
    -- Removes and answers the first item; NONE for an empty collection.
    RemoveFirst() do if self.Count() > 0 then result := self.RemoveAt(1); end; end;
    -- Removes and answers the last item; NONE for an empty collection.
    RemoveLast() do if self.Count() > 0 then result := self.RemoveAt(self.Count()); end; end;
    -- A new COLLECTION of self's first size items, padded with NONE items.
    Resize(size) do result := (new COLLECTION).WithArray(self.ToArray().Resize(size)); end;
    -- A new ARRAY of the items.
    ToArray() do if self.Items = void then result := []; else result := self.Items.Take(1, self.Items.Count()); end; end;
    ToCollection() do result := self; end;
    -- Self over array itself (not a copy); answers self.
    WithArray(array) do
        self.Items := array;
        self.ItemsChanged();
        result := self;
    end;
    -- Self with size NONE items; answers self.
    WithSize(size) do
        self.Items := [].Resize(size);
        self.ItemsChanged();
        result := self;
    end;
    unary #() do result := self.Count(); end;
    binary @(index) do result := self.GetAt(index); end;
end;

object DEBUGGER is ANY has
    Break(...) external "DebuggerBreak";
    EnableBreak(flag) external "DebuggerEnableBreak";
    IsBreakEnabled() external "DebuggerIsBreakEnabled";
    Print(...) external "DebuggerPrint";
end;

class DUMMY is ANY; has
    binary =(other) external "Dummy_EQUAL";
    binary <>(other) external "Dummy_NOT_EQUAL";
end;

class FUTURE is ANY; has
    Evaluate() external "FutureEvaluate";
    Ready() external "FutureReady";
end;

-- GENERATOR: writes qel source text to a file. The natives write the literals; these
-- methods write the syntax around them.
--   File   NONE while closed, the open stream while open (the natives keep it).
--   Tabs   the indentation depth (NONE counts as 0); Return indents by four spaces a level.
--   Usage  the layout (NONE counts as 0): bit 1 set writes no line breaks, bit 2 set
--          writes no spaces in their place; UseReturn and UseSpace change them.
-- Every method answers NONE unless it says otherwise.
class GENERATOR is ANY; has
    File;
    Tabs;
    Usage;
    CloseFile() external "GeneratorCloseFile";
    -- Writes any value as an instance (the value's own Echo).
    EchoAny(value) do value.Echo(self); end;
    -- Writes an ARRAY instance: "[" the elements' instances separated by ", " "]".
    EchoArray(array) use index; total; do
        self.EchoText("[");
        total := array.Count();
        from index := 1; while index <= total loop
            if index > 1 then self.EchoText(", "); end;
            array.GetAt(index).Echo(self);
        step index := index + 1;
        end;
        self.EchoText("]");
    end;
    -- Writes an ARRAY instance whose elements are STRINGs of ready qel text.
    EchoArrayText(texts) use index; total; do
        self.EchoText("[");
        total := texts.Count();
        from index := 1; while index <= total loop
            if index > 1 then self.EchoText(", "); end;
            self.EchoText(texts.GetAt(index));
        step index := index + 1;
        end;
        self.EchoText("]");
    end;
    EchoBoolean(value) external "GeneratorEchoBoolean";
    EchoCharacter(value) external "GeneratorEchoCharacter";
    -- Opens a property: a line break and "name: "; the caller writes the value and ";".
    EchoField(name) do
        self.Return();
        self.EchoText(name);
        self.EchoText(": ");
    end;
    -- Writes the property "name: <value's instance>;" on a line of its own.
    EchoFieldValue(name, value) do
        self.EchoField(name);
        value.Echo(self);
        self.EchoText(";");
    end;
    -- Writes the property "name: text;" whose value is ready qel text.
    EchoFieldValueText(name, text) do
        self.EchoField(name);
        self.EchoText(text);
        self.EchoText(";");
    end;
    EchoIdentifier(name, number) external "GeneratorEchoIdentifier";
    -- Writes an ARRAY instance whose elements are written as references (EchoID).
    EchoIDArray(array) use index; total; do
        self.EchoText("[");
        total := array.Count();
        from index := 1; while index <= total loop
            if index > 1 then self.EchoText(", "); end;
            array.GetAt(index).EchoID(self);
        step index := index + 1;
        end;
        self.EchoText("]");
    end;
    -- Opens a property whose value the caller writes as a reference.
    EchoIDField(name) do self.EchoField(name); end;
    -- Writes the property "name: <reference to value>;" (value's EchoID).
    EchoIDFieldValue(name, value) do
        self.EchoIDField(name);
        value.EchoID(self);
        self.EchoText(";");
    end;
    EchoInteger(value) external "GeneratorEchoInteger";
    -- Writes a whole document whose main entity is value: "module NAME is <instance>;".
    -- Loading the file (KERNEL.LoadFile) answers an equal value.
    EchoQ(name, value) do
        self.EchoText("module ");
        self.EchoText(name);
        self.EchoText(" is ");
        value.Echo(self);
        self.EchoText(";");
        self.Return();
    end;
    -- Writes a MESSAGE instance: its name (an operator's name is its operator form).
    EchoMessage(message) do self.EchoText(message.ToString()); end;
    EchoNone() external "GeneratorEchoNone";
    EchoRational(value) external "GeneratorEchoRational";
    EchoReal(value) external "GeneratorEchoReal";
    EchoString(value) external "GeneratorEchoString";
    EchoText(value) external "GeneratorEchoText";
    -- Writes a TYPE instance: the class's name.
    EchoType(type) do self.EchoText(type.ToString()); end;
    -- Writes a vector constant "{e, e}" of CHARACTERS, INTEGERS, RATIONALS or REALS, and
    -- the empty VECTOR as "{}" (an empty vector reads back as a VECTOR). BOOLEANS and
    -- non-empty plain VECTORs have no constant form and raise kRuntimeFailure.
    EchoVector(vector) use index; total; kind; do
        total := vector.Count();
        kind := KERNEL.TypeOfItem(vector);
        if total > 0 then
            if kind = void then KERNEL.Signal(536870913);
            else if kind = NONE then KERNEL.Signal(536870913);
            else if kind = BOOLEAN then KERNEL.Signal(536870913); end;
        end;
        self.EchoText("{");
        from index := 1; while index <= total loop
            if index > 1 then self.EchoText(", "); end;
            vector.GetAt(index).Echo(self);
        step index := index + 1;
        end;
        self.EchoText("}");
    end;
    OpenFile(path) external "GeneratorOpenFile";
    -- Ends a line: a line break and the indentation; with line breaks off a space, or
    -- nothing when spaces are off too.
    Return() use layout; index; do
        layout := self.Usage;
        if layout = void then layout := 0; end;
        if (layout & 1) = 0 then
            self.EchoText("\$0A");
            from index := self.Tab(0); while index > 0 loop
                self.EchoText("    ");
            step index := index - 1;
            end;
        else if (layout & 2) = 0 then
            self.EchoText(" ");
        end;
    end;
    -- Opens an option block: "release NAME:" for a name, "debug" for NONE; the block's
    -- items are indented one level deeper.
    StartOption(name) do
        if name = void then
            self.EchoText("debug");
        else
            self.EchoText("release ");
            self.EchoText(name);
            self.EchoText(":");
        end;
        self.Tab();
    end;
    -- Closes an option block: a line break and "end" (the caller writes the ";").
    StopOption() do
        self.Untab();
        self.Return();
        self.EchoText("end");
    end;
    -- Indents one level deeper, or by levels more (negative: less, never below 0);
    -- answers the new depth.
    Tab(...) use depth; do
        depth := self.Tabs;
        if depth = void then depth := 0; end;
        if #argument > 0 then depth := depth + (argument @ 1); else depth := depth + 1; end;
        if depth < 0 then depth := 0; end;
        self.Tabs := depth;
        result := depth;
    end;
    -- Indents one level less; answers the new depth.
    Untab() do result := self.Tab(-1); end;
    -- Writes the comment "-- text" at the end of the line, then a line break. With line
    -- breaks off nothing is written, as a comment would swallow the rest of the line.
    UseComment(text) use layout; do
        layout := self.Usage;
        if layout = void then layout := 0; end;
        if (layout & 1) = 0 then
            self.EchoText(" -- ");
            self.EchoText(text);
            self.Return();
        end;
    end;
    -- Line breaks on (true) or off (false).
    UseReturn(flag) use layout; do
        layout := self.Usage;
        if layout = void then layout := 0; end;
        if flag then self.Usage := layout & -2; else self.Usage := layout | 1; end;
    end;
    -- Spaces in place of line breaks on (true) or off (false).
    UseSpace(flag) use layout; do
        layout := self.Usage;
        if layout = void then layout := 0; end;
        if flag then self.Usage := layout & -3; else self.Usage := layout | 2; end;
    end;
end;

-- HANDLE and POINTER name host objects and have no qel text.
class HANDLE is ANY; has
    Echo(generator) do KERNEL.Signal(536870913); end;
end;

-- INTEGER: 32-bit two's complement; arithmetic wraps.
class INTEGER is ANY; has
    Compare(other, ...) external "IntegerCompare";
    Echo(generator) do generator.EchoInteger(self); end;
    FromBoolean(value) do result := value.ToInteger(); end;
    FromCharacter(value) do result := value.ToInteger(); end;
    FromInteger(value) do result := value; end;
    -- Truncated toward minus infinity (the upper 16 bits of the fixed-point number).
    FromRational(value) do result := value.ToInteger(); end;
    -- Truncated toward zero, saturating at the 32-bit limits.
    FromReal(value) do result := value.ToInteger(); end;
    -- The four-character code of a STRING of four characters below 256, the first in the
    -- highest byte ("TEXT" is $54455854); NONE for any other text.
    FromSignature(value) use codes; index; code; do
        codes := value.ToCharacters();
        if codes.Count() = 4 then
            result := 0;
            from index := 1; while index <= 4 loop
                code := codes.GetAt(index).ToInteger();
                if code > 255 then result := void; index := 4;
                else result := result * 256 + code; end;
            step index := index + 1;
            end;
        end;
    end;
    -- The decimal number a text begins with (after white space); NONE when none.
    FromString(value) do result := value.ToInteger(); end;
    ToBoolean() external "IntegerToBoolean";
    ToCharacter() external "IntegerToCharacter";
    ToInteger() do result := self; end;
    ToRational() external "IntegerToRational";
    ToReal() external "IntegerToReal";
    ToString() external "IntegerToString";
    unary +() external "Integer_PLUS";
    unary -() external "Integer_MINUS";
    unary ~() external "Integer_BIT_NOT";
    binary *(other) external "Integer_MULTIPLY";
    binary /(other) external "Integer_DIVIDE";
    binary %(other) external "Integer_MODULO";
    binary +(other) external "Integer_ADD";
    binary -(other) external "Integer_SUBTRACT";
    binary <(other) external "Integer_LESS";
    binary >(other) external "Integer_MORE";
    binary <=(other) external "Integer_LESS_EQUAL";
    binary >=(other) external "Integer_MORE_EQUAL";
    binary &(other) external "Integer_BIT_AND";
    binary |(other) external "Integer_BIT_OR";
    binary ^(other) external "Integer_BIT_XOR";
end;

class MACHINE is ANY; has
    GetHeapSize() external "MachineGetHeapSize";
    GetPoolSize() external "MachineGetPoolSize";
    GetStackSize() external "MachineGetStackSize";
    SetHeapSize(size) external "MachineSetHeapSize";
    SetPoolSize(size) external "MachineSetPoolSize";
    SetStackSize(size) external "MachineSetStackSize";
    TestHeapSize(size) external "MachineTestHeapSize";
    TestPoolSize(size) external "MachineTestPoolSize";
    TestStackSize(size) external "MachineTestStackSize";
    ToString() external "MachineToString";
end;

object MEMORY is ANY has
    CollectGarbage() external "MemoryCollectGarbage";
    EnableGarbageCollection(flag) external "MemoryEnableGarbageCollection";
    IsGarbageCollectionEnabled() external "MemoryIsGarbageCollectionEnabled";
    GetChunkCurrentSize() external "MemoryGetChunkCurrentSize";
    GetChunkPeakSize() external "MemoryGetChunkPeakSize";
    GetDataCurrentSize() external "MemoryGetDataCurrentSize";
    GetDataPeakSize() external "MemoryGetDataPeakSize";
    GetHeapCurrentSize() external "MemoryGetHeapCurrentSize";
    GetHeapPeakSize() external "MemoryGetHeapPeakSize";
    GetKernelCurrentSize() external "MemoryGetKernelCurrentSize";
    GetKernelPeakSize() external "MemoryGetKernelPeakSize";
    GetSize() external "MemoryGetSize";
    GetStackCurrentSize() external "MemoryGetStackCurrentSize";
    GetStackPeakSize() external "MemoryGetStackPeakSize";
    Grow(size) external "MemoryGrow";
end;

-- MESSAGE: a message, named or an operator.
class MESSAGE is ANY; has
    Echo(generator) do generator.EchoMessage(self); end;
    FromMessage(value) do result := value; end;
    -- The kernel-wide message of that name (any case); NONE when there is none.
    FromString(value) do result := value.ToMessage(); end;
    -- true when the class type has self as a method or a field.
    Supplying(type) use instance; do instance := new type; result := instance has? self; end;
    ToMessage() do result := self; end;
    ToString() external "MessageToString";
end;

class POINTER is ANY; has
    Echo(generator) do KERNEL.Signal(536870913); end;
end;

-- RATIONAL: 16.16 fixed point.
class RATIONAL is ANY; has
    Compare(other, ...) external "RationalCompare";
    Echo(generator) do generator.EchoRational(self); end;
    FromInteger(value) do result := value.ToRational(); end;
    FromRational(value) do result := value; end;
    -- Truncated toward zero, saturating at the 32-bit limits.
    FromReal(value) do result := value.ToRational(); end;
    -- "n" or "n:d"; NONE when the text begins with no number.
    FromString(value) do result := value.ToRational(); end;
    ToInteger() external "RationalToInteger";
    ToRational() do result := self; end;
    ToReal() external "RationalToReal";
    ToString() external "RationalToString";
    unary +() external "Rational_PLUS";
    unary -() external "Rational_MINUS";
    binary *(other) external "Rational_MULTIPLY";
    binary /(other) external "Rational_DIVIDE";
    binary +(other) external "Rational_ADD";
    binary -(other) external "Rational_SUBTRACT";
    binary <(other) external "Rational_LESS";
    binary >(other) external "Rational_MORE";
    binary <=(other) external "Rational_LESS_EQUAL";
    binary >=(other) external "Rational_MORE_EQUAL";
end;

-- REAL: single precision.
class REAL is ANY; has
    Compare(other, ...) external "RealCompare";
    Echo(generator) do generator.EchoReal(self); end;
    FromInteger(value) do result := value.ToReal(); end;
    FromRational(value) do result := value.ToReal(); end;
    FromReal(value) do result := value; end;
    -- The number a text begins with; NONE when none.
    FromString(value) do result := value.ToReal(); end;
    ToInteger() external "RealToInteger";
    ToRational() external "RealToRational";
    ToReal() do result := self; end;
    ToString() external "RealToString";
    unary +() external "Real_PLUS";
    unary -() external "Real_MINUS";
    binary *(other) external "Real_MULTIPLY";
    binary /(other) external "Real_DIVIDE";
    binary +(other) external "Real_ADD";
    binary -(other) external "Real_SUBTRACT";
    binary <(other) external "Real_LESS";
    binary >(other) external "Real_MORE";
    binary <=(other) external "Real_LESS_EQUAL";
    binary >=(other) external "Real_MORE_EQUAL";
end;

-- STRING: UTF-8 text; positions are 1-based byte positions. Hash answers a hash of the
-- bytes modulo a positive modulus; the operator ~ is the same native and so takes the
-- modulus too, sent by name: text.unary ~(97). Sent as ~text it has none and raises.
class STRING is ANY; has
    Compare(other) external "StringCompare";
    Count() external "StringCount";
    CountCharacters() external "StringCountCharacters";
    Echo(generator) do generator.EchoString(self); end;
    Find(text, start) external "StringFind";
    FromBoolean(value) do result := value.ToString(); end;
    FromCharacter(value) do result := value.ToString(); end;
    FromCharacters(value) do result := value.ToString(); end;
    FromInteger(value) do result := value.ToString(); end;
    FromMachine(value) do result := value.ToString(); end;
    FromMessage(value) do result := value.ToString(); end;
    FromRational(value) do result := value.ToString(); end;
    FromReal(value) do result := value.ToString(); end;
    FromString(value) do result := value; end;
    FromType(value) do result := value.ToString(); end;
    Hash(modulus) external "StringHash";
    Merge(other) external "StringMerge";
    Munger(source, target, count) external "StringMunger";
    Replace(other, position) external "StringReplace";
    Resize(size) external "StringResize";
    Take(start, count) external "StringTake";
    ToBoolean() external "StringToBoolean";
    ToCharacter() external "StringToCharacter";
    ToCharacters() external "StringToCharacters";
    ToInteger() external "StringToInteger";
    ToMachine() external "StringToMachine";
    ToMessage() external "StringToMessage";
    ToNone() external "StringToNone";
    ToRational() external "StringToRational";
    ToReal() external "StringToReal";
    ToString() do result := self; end;
    ToType() external "StringToType";
    unary #() external "StringCount";
    unary ~(modulus) external "StringHash";
    binary +(other) external "StringMerge";
    binary -(other) external "StringCompare";
end;

-- TYPE: a class.
class TYPE is ANY; has
    -- true when value is an instance of self or of a class that inherits from it.
    Conforming(value) do result := value is? self; end;
    Echo(generator) do generator.EchoType(self); end;
    -- The class of that name (any case, exported at the highest level); NONE otherwise.
    FromString(value) do result := value.ToType(); end;
    FromType(value) do result := value; end;
    MakeFromMessage(message) external "TypeMakeFromMessage";
    MakeToMessage(message) external "TypeMakeToMessage";
    ToString() external "TypeToString";
    ToType() do result := self; end;
end;

-- VECTOR and its packed forms: rows of 4-byte elements. Compare, Find and FindAt send
-- Compare to the elements and pass it the extra arguments given after their own; Hash
-- (and the operator ~, sent by name with the modulus) answers a hash modulo a positive
-- modulus.
class VECTOR is ANY; has
    Compare(other, ...) external "VectorCompare";
    Count() external "VectorCount";
    Echo(generator) do generator.EchoVector(self); end;
    Find(pattern, start, ...) external "VectorFind";
    FindAt(value, start, ...) external "VectorFindAt";
    GetAt(index) external "VectorGetAt";
    Hash(modulus) external "VectorHash";
    Map(action, ...) external "VectorMap";
    Merge(other) external "VectorMerge";
    Munger(source, target, count) external "VectorMunger";
    PutAt(value, index) external "VectorPutAt";
    Replace(other, position) external "VectorReplace";
    Resize(size) external "VectorResize";
    Reverse() external "VectorReverse";
    Take(start, count) external "VectorTake";
    unary #() external "VectorCount";
    unary ~(modulus) external "VectorHash";
    binary -(other, ...) external "VectorCompare";
    binary +(other) external "VectorMerge";
    binary @(index) external "VectorGetAt";
end;

class BOOLEANS is VECTOR;
end;

class CHARACTERS is VECTOR; has
    FromCharacters(value) do result := value; end;
    -- The code points of a text.
    FromString(value) do result := value.ToCharacters(); end;
    ToCharacters() do result := self; end;
    ToString() external "CharactersToString";
end;

class INTEGERS is VECTOR;
end;

class RATIONALS is VECTOR;
end;

class REALS is VECTOR;
end;

-- NONE: the absent value. As an element of a plain VECTOR it carries the element's 32-bit
-- word, so the vector natives' Compare orders two NONEs by their words as signed numbers
-- (plain NONEs, whose words are 0, are equal). NONE orders before every value of any
-- other class, and = and <> tell only whether the other value is a NONE.
class NONE is ANY; has
    Compare(other, ...) use words; do
        if self <> other then
            result := -1;
        else
            -- A vector element takes a Value's word whatever its tag, and answers it as an
            -- INTEGER of an INTEGERS vector.
            words := {0, 0}.Resize(2);
            words.PutAt(self, 1);
            words.PutAt(other, 2);
            result := words.GetAt(1).Compare(words.GetAt(2));
        end;
    end;
    Echo(generator) do generator.EchoNone(); end;
    FromNone(value) do end;
    ToNone() do end;
    binary =(other) external "None_EQUAL";
    binary <>(other) external "None_NOT_EQUAL";
end;
