-- The KERNEL classes and messages that host natives reach by their Q_ constants. A module
-- has a constant only for a name its source mentions: this object mentions them.
object oKernelImports is ANY has
    -- ARRAY: the classes INTEGERS and STRING, the object KERNEL and the messages Resize,
    -- Count, GetAt and LoadFileBuffer.
    NAMES() do result := [INTEGERS, STRING, KERNEL, Resize, Count, GetAt, LoadFileBuffer]; end;
end;
