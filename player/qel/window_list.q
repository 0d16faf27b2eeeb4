-- The player's part of the window list (cUIWindowList, vessa/qel/modifiers.q): nothing of
-- its own; the player has no window list object.
class cUIHostWindowList is ANY; end;
