-- The performance probe and the scheduler's clock. 64-bit times are kept in pairs of
-- INTEGER fields: the high 32 bits in HI..., the low 32 bits in LO..., each half stored
-- as a signed INTEGER.

object oPerformance is ANY has
    HISTARTTIME;
    LOSTARTTIME;
    HITIME;
    LOTIME;
    HIDURATION;
    LODURATION;
    -- Starts a measurement: the microsecond clock now, no time, no duration.
    STARTTIME() external "oPerformanceStartTime";
    -- Microseconds since the start (TIME) and since the last sample (DURATION).
    SAMPLETIME() external "oPerformanceSampleTime";
with
    HISTARTTIME: 0;
    LOSTARTTIME: 0;
    HITIME: 0;
    LOTIME: 0;
    HIDURATION: 0;
    LODURATION: 0;
end;

class cPerformanceSample has
    INDEX;
    HITIME;
    LOTIME;
    HIDURATION;
    LODURATION;
    -- STRING: "[index] ss:mmm - ss:mmm -", the time and the duration within their minute.
    DOCOMMENT() external "cPerformanceDoComment";
end;

class cScheduler has
    -- INTEGER: the scheduler's current tick.
    CURRENTTICK;
    -- INTEGER: scheduler ticks per second (milliseconds, as COUNTTICK counts).
    GETTICKSCALE() do result := 1000; end;
    -- Starts the scheduler clock, seeds the random generator, CURRENTTICK := 0.
    INITIALIZETICK() external "cSchedulerInitializeTick";
    -- INTEGER: milliseconds since the last INITIALIZETICK.
    COUNTTICK() external "cSchedulerCountTick";
    -- INTEGER: the tick at which media time toTime (toScale units a second) is reached,
    -- from fromTime now, at rate percent of normal speed.
    COMPUTETICK(fromTime, fromScale, toTime, toScale, rate) external "cSchedulerComputeTick";
    -- INTEGER: the media time (scale units a second) reached now, less one unit, from time
    -- at startTick and rate percent.
    COMPUTETIME(time, scale, rate, startTick) external "cSchedulerComputeTime";
end;
