-- The KERNEL classes and messages that host natives reach by their Q_ constants. A module
-- has a constant only for a name its source mentions: this object mentions them.
object oKernelImports is ANY has
    -- ARRAY: the class INTEGERS and the messages Resize, Count and GetAt.
    NAMES() do result := [INTEGERS, Resize, Count, GetAt]; end;
end;
