-- Formatting a REAL, and the mathematical functions of the real operators.

class cGetFormatRealOp has
    -- STRING: value (a REAL) with precision decimals.
    REALFORMAT(value, precision) external "cGetFormatRealOpRealFormat";
end;

-- Each EXECUTETYPE answers a REAL computed from the REAL x (argument 2); argument 1 is not read.

class cSetRealArcCosineOp has
    -- The arc cosine of x clamped to [-1, 1], in degrees.
    EXECUTETYPE(target, x) external "cSetRealArcCosineOpExecuteType";
end;

class cSetRealArcSineOp has
    -- The arc sine of x clamped to [-1, 1], in degrees.
    EXECUTETYPE(target, x) external "cSetRealArcSineOpExecuteType";
end;

class cSetRealArcTangentOp has
    -- The arc tangent of x, in degrees.
    EXECUTETYPE(target, x) external "cSetRealArcTangentOpExecuteType";
end;

class cSetRealCeilingOp has
    -- The smallest integral value not below x.
    EXECUTETYPE(target, x) external "cSetRealCeilingOpExecuteType";
end;

class cSetRealCosineOp has
    -- The cosine of x degrees.
    EXECUTETYPE(target, x) external "cSetRealCosineOpExecuteType";
end;

class cSetRealExponentialOp has
    -- E raised to x.
    EXECUTETYPE(target, x) external "cSetRealExponentialOpExecuteType";
end;

class cSetRealFloorOp has
    -- The largest integral value not above x.
    EXECUTETYPE(target, x) external "cSetRealFloorOpExecuteType";
end;

class cSetRealLogarithmOp has
    -- The natural logarithm of x (x must be above 0).
    EXECUTETYPE(target, x) external "cSetRealLogarithmOpExecuteType";
end;

class cSetRealPowerOp has
    -- X raised to the exponent y.
    EXECUTETYPE(target, x, y) external "cSetRealPowerOpExecuteType";
end;

class cSetRealRoundOp has
    -- X rounded to the nearest integral value, halves away from zero.
    EXECUTETYPE(target, x) external "cSetRealRoundOpExecuteType";
end;

class cSetRealSineOp has
    -- The sine of x degrees.
    EXECUTETYPE(target, x) external "cSetRealSineOpExecuteType";
end;

class cSetRealSquareOp has
    -- X raised to the power 2.
    EXECUTETYPE(target, x) external "cSetRealSquareOpExecuteType";
end;

class cSetRealSquareRootOp has
    -- The square root of x (x must not be negative).
    EXECUTETYPE(target, x) external "cSetRealSquareRootOpExecuteType";
end;

class cSetRealTangentOp has
    -- The tangent of x degrees.
    EXECUTETYPE(target, x) external "cSetRealTangentOpExecuteType";
end;
