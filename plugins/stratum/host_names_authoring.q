-- The host's names the natives reach by their Q_ constants (a module has a constant only
-- for a name its source mentions): the authoring program's window list brackets the
-- region-size alert.
object oImageLayerHostNames is ANY has
    NAMES() do
        result := [gUIWindowList, BEFOREOPENINGMODALWINDOW, AFTERCLOSINGMODALWINDOW];
    end;
end;
