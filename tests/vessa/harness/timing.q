-- A scheduler whose tick scale the timing tests choose (any value, also 0 or none).
class cTestScheduler is cScheduler; has
    TICKSCALE;
    GETTICKSCALE() do result := self.TICKSCALE; end;
end;
