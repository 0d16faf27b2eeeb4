-- A memory loader for the text tools' tests: DATA, a byte buffer's POINTER, and SIZE.
class cTestMemoryStuff is ANY; has
    DATA;
    SIZE;
end;
