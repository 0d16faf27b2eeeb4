-- The KERNEL module: the basic classes, the kernel's objects and their methods.
-- External methods are declared in the order of the kernel's natives table (their
-- selectors); the dispatcher that qelc generates from this file must keep that order.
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

class ANY has
    Become(other) do end;
    Clone() external "AnyClone";
    Conform(type) do end;
    Default() do end;
    Dub() do end;
    DubFields() do end;
    Echo(generator) do end;
    EchoFields(generator) do end;
    EchoID(generator) do end;
    EchoIDFields(generator) do end;
    EchoObject(generator) do end;
    Equal(other) external "AnyEqual";
    Initialize() do end;
    NotEqual(other) external "AnyNotEqual";
    Supply(message) do end;
    Terminate() do end;
    binary =(other) do result := self.Equal(other); end;
    binary <>(other) do result := self.NotEqual(other); end;
end;

class ARRAY is ANY; has
    Count() external "ArrayCount";
    EachDown(action, ...) external "ArrayEachDown";
    EachUp(action, ...) external "ArrayEachUp";
    FirstThat(test, ...) external "ArrayFirstThat";
    FromArray(array) do result := array; end;
    FromCollection(collection) do result := collection.Items; end;
    GetAt(index) external "ArrayGetAt";
    LastThat(test, ...) external "ArrayLastThat";
    Map(action, ...) external "ArrayMap";
    Merge(...) external "ArrayMerge";
    Munger(...) external "ArrayMunger";
    NextThat(test, index, ...) external "ArrayNextThat";
    PreviousThat(test, index, ...) external "ArrayPreviousThat";
    PutAt(index, value) external "ArrayPutAt";
    Resize(size) external "ArrayResize";
    Reverse() external "ArrayReverse";
    Take(...) external "ArrayTake";
    ToArray() do result := self; end;
    ToCollection() do end;
    unary #() external "ArrayCount";
    binary +(other) external "ArrayMerge";
    binary @(index) external "ArrayGetAt";
end;

class BOOLEAN is ANY; has
    Compare(other) external "BooleanCompare";
    FromBoolean(value) do result := value; end;
    FromInteger(value) do result := value.ToBoolean(); end;
    FromString(value) do result := value.ToBoolean(); end;
    ToBoolean() do result := self; end;
    ToInteger() do if self then result := 1; else result := 0; end; end;
    ToString() do if self then result := "true"; else result := "false"; end; end;
    unary not() external "Boolean_NOT";
    binary and(other) external "Boolean_AND";
    binary or(other) external "Boolean_OR";
    binary xor(other) external "Boolean_XOR";
end;

class CHARACTER is ANY; has
    Compare(other) external "CharacterCompare";
    FromCharacter(value) do result := value; end;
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

class COLLECTION is ANY; has
    Items;
    Append(item) do end;
    Empty() do end;
    Fit() do end;
    IsEmpty() do result := self.Items.Count() = 0; end;
    InsertAt(index, item) do end;
    ItemsChanged() do end;
    Member(item) do end;
    Pop() do end;
    Prepend(item) do end;
    Push(item) do end;
    RemoveAll() do end;
    RemoveAt(index) do end;
    RemoveFirst() do end;
    RemoveLast() do end;
    WithArray(array) do self.Items := array; result := self; end;
    WithSize(size) do end;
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

class GENERATOR is ANY; has
    File;
    Tabs;
    Usage;
    CloseFile() external "GeneratorCloseFile";
    EchoAny(...) do end;
    EchoArray(...) do end;
    EchoArrayText(...) do end;
    EchoBoolean(value) external "GeneratorEchoBoolean";
    EchoCharacter(value) external "GeneratorEchoCharacter";
    EchoField(...) do end;
    EchoFieldValue(...) do end;
    EchoFieldValueText(...) do end;
    EchoIdentifier(value) external "GeneratorEchoIdentifier";
    EchoIDArray(...) do end;
    EchoIDField(...) do end;
    EchoIDFieldValue(...) do end;
    EchoInteger(value) external "GeneratorEchoInteger";
    EchoQ(...) do end;
    EchoMessage(...) do end;
    EchoNone() external "GeneratorEchoNone";
    EchoRational(value) external "GeneratorEchoRational";
    EchoReal(value) external "GeneratorEchoReal";
    EchoString(value) external "GeneratorEchoString";
    EchoText(value) external "GeneratorEchoText";
    EchoType(...) do end;
    EchoVector(...) do end;
    OpenFile(path) external "GeneratorOpenFile";
    Return(...) do end;
    StartOption(...) do end;
    StopOption(...) do end;
    Tab(...) do end;
    Untab(...) do end;
    UseComment(...) do end;
    UseReturn(...) do end;
    UseSpace(...) do end;
end;

class HANDLE is ANY;
end;

class INTEGER is ANY; has
    Compare(other) external "IntegerCompare";
    FromRational(value) do result := value.ToInteger(); end;
    FromReal(value) do result := value.ToInteger(); end;
    FromSignature(value) do end;
    ToBoolean() external "IntegerToBoolean";
    ToCharacter() external "IntegerToCharacter";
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

class MESSAGE is ANY; has
    FromMessage(value) do result := value; end;
    Supplying(type) do end;
    ToMessage() do result := self; end;
    ToString() external "MessageToString";
end;

class POINTER is ANY;
end;

class RATIONAL is ANY; has
    Compare(other) external "RationalCompare";
    ToInteger() external "RationalToInteger";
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

class REAL is ANY; has
    Compare(other) external "RealCompare";
    ToInteger() external "RealToInteger";
    ToRational() external "RealToRational";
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

class STRING is ANY; has
    Compare(other) external "StringCompare";
    Count() external "StringCount";
    CountCharacters() external "StringCountCharacters";
    Find(text, ...) external "StringFind";
    FromCharacters(value) do result := value.ToString(); end;
    FromMachine(value) do result := value.ToString(); end;
    FromType(value) do result := value.ToString(); end;
    Hash() external "StringHash";
    Merge(...) external "StringMerge";
    Munger(...) external "StringMunger";
    Replace(...) external "StringReplace";
    Resize(size) external "StringResize";
    Take(...) external "StringTake";
    ToBoolean() external "StringToBoolean";
    ToCharacter() external "StringToCharacter";
    ToCharacters() external "StringToCharacters";
    ToInteger() external "StringToInteger";
    ToMachine() external "StringToMachine";
    ToMessage() external "StringToMessage";
    ToNone() external "StringToNone";
    ToRational() external "StringToRational";
    ToReal() external "StringToReal";
    ToType() external "StringToType";
    unary #() external "StringCount";
    unary ~() external "StringHash";
    binary +(other) external "StringMerge";
    binary -(other) external "StringCompare";
end;

class TYPE is ANY; has
    Conforming(value) do end;
    MakeFromMessage(message) external "TypeMakeFromMessage";
    MakeToMessage(message) external "TypeMakeToMessage";
    ToString() external "TypeToString";
end;

class VECTOR is ANY; has
    Compare(other) external "VectorCompare";
    Count() external "VectorCount";
    Find(item, ...) external "VectorFind";
    FindAt(item, index, ...) external "VectorFindAt";
    GetAt(index) external "VectorGetAt";
    Hash() external "VectorHash";
    Map(action, ...) external "VectorMap";
    Merge(...) external "VectorMerge";
    Munger(...) external "VectorMunger";
    PutAt(index, value) external "VectorPutAt";
    Replace(...) external "VectorReplace";
    Resize(size) external "VectorResize";
    Reverse() external "VectorReverse";
    Take(...) external "VectorTake";
    unary #() external "VectorCount";
    unary ~() external "VectorHash";
    binary -(other) external "VectorCompare";
    binary +(other) external "VectorMerge";
    binary @(index) external "VectorGetAt";
end;

class BOOLEANS is VECTOR;
end;

class CHARACTERS is VECTOR; has
    ToString() external "CharactersToString";
end;

class INTEGERS is VECTOR;
end;

class RATIONALS is VECTOR;
end;

class REALS is VECTOR;
end;

class NONE is ANY; has
    FromNone(value) do end;
    binary =(other) external "None_EQUAL";
    binary <>(other) external "None_NOT_EQUAL";
end;

