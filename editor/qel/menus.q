-- The menus: the menu bar object gUIMenuBar (a copy of oEditMenuBar), menu items and the
-- dynamic item lists. Every menu item the qel side handles carries, as its command ID,
-- its item number in the menu bar's item table; commands and their enabled state reach
-- the table through POSTITEM and UPDATEITEM.

class cUIMenuBar is ANY; has
    -- HANDLE: the 'MBAR' 128 resource.
    DATA;
    -- BOOLEAN: the item states are refreshed at the next UPDATE.
    DIRTY;
    -- ARRAY: the item table. Entry n is NONE or item n's row [receiver, trigger, update,
    -- value]: the item is carried out by sending trigger to receiver, and is possible
    -- when update, sent the same way, answers true (always when update is NONE); value,
    -- when it is not NONE, is the argument of both.
    ITEMS;

    -- Builds the menu bar: INITIALIZEITEMS, the menus of 'MBAR' 128, INITIALIZEMENUS.
    INITIALIZE() external "cUIMenuBarInitialize";
    -- Refreshes every menu's item states through UPDATEITEM, when DIRTY.
    UPDATE() external "cUIMenuBarUpdate";
    -- TERMINATEMENUS, then TERMINATEITEMS.
    TERMINATE() external "cUIMenuBarTerminate";
    -- No effect.
    SHOWMAXIMIZED() external "cUIMenuBarShowMaximized";
    -- Shows the contextual menu at x, y of view and carries out the choice.
    TRACKCONTEXTUALMENU(view, x, y) external "cUIMenuBarTrackContextualMenu";

    INITIALIZEITEMS() do self.ITEMS := []; end;
    TERMINATEITEMS() do self.ITEMS := void; end;
    INITIALIZEMENUS() do end;
    TERMINATEMENUS() do end;
    -- The states change: the next UPDATE refreshes them.
    INVALIDATE() do self.DIRTY := true; end;
    -- The table holds count items (those beyond it are dropped, new ones are empty).
    RESIZE(count) do self.ITEMS := self.ITEMS.Resize(count); end;
    -- INTEGER: the number of items of the table.
    COUNT() do if self.ITEMS = void then result := 0; else result := self.ITEMS.Count(); end; end;
    -- Item item's row.
    SETITEM(item, receiver, trigger, update, value) do
        self.ITEMS.PutAt([receiver, trigger, update, value], item);
    end;
    -- A dynamic list's item: carried out by the menu bar's trigger with value.
    PUTITEM(item, value, trigger, update) do self.SETITEM(item, self, trigger, update, value); end;
    REMOVEITEM(item) do self.ITEMS.PutAt(void, item); end;
    -- Carries item out; nothing for an empty item.
    POSTITEM(item) use row; do
        row := self.ITEMROW(item);
        if row <> void then self.SENDROW(row, row.GetAt(2)); end;
    end;
    -- Enables item index of menu (a HANDLE) when item is possible; it arrives disabled.
    UPDATEITEM(item, menu, index) use row; possible; entry; do
        row := self.ITEMROW(item);
        if row <> void then
            if row.GetAt(3) = void then possible := true; else possible := self.SENDROW(row, row.GetAt(3)); end;
            if possible = true then
                entry := new cUIMenuItem;
                entry.DATA := menu;
                entry.DATAINDEX := index;
                entry.ENABLEDATA(true);
            end;
        end;
    end;
    -- The row of item, or NONE.
    ITEMROW(item) do
        if self.ITEMS <> void then
            if item >= 1 and item <= self.ITEMS.Count() then result := self.ITEMS.GetAt(item); end;
        end;
    end;
    -- The answer of message sent to the row's receiver, with its value when it has one.
    SENDROW(row, message) use receiver; value; do
        receiver := row.GetAt(1);
        value := row.GetAt(4);
        if value is? NONE then result := receiver.(message)(); else result := receiver.(message)(value); end;
    end;
end;

-- The authoring program's menu bar: 1100 items, the standard commands' rows and five
-- dynamic lists at the ends of their menus.
object oEditMenuBar is cUIMenuBar has
    -- cUIMenuLists: plug-ins' About items ('MENU' 127), recent files (126), find (131),
    -- plug-ins' help (125), windows (134).
    ABOUTPLUGINMENU;
    OPENRECENTMENU;
    FINDMENU;
    HELPPLUGINMENU;
    WINDOWMENU;
    -- cUIMenuBar's own, the table sized to 1100 items, each list given its menu.
    INITIALIZEMENUS() external "oEditMenuBarInitializeMenus";
    -- The table with the rows of the commands that work now, and the empty lists.
    INITIALIZEITEMS() do
        self.ITEMS := [].Resize(1100);
        self.SETITEM(14, gApplication, DOQUIT, void, void);
        self.ABOUTPLUGINMENU := self.NEWLIST(900, 940);
        self.OPENRECENTMENU := self.NEWLIST(940, 960);
        self.FINDMENU := self.NEWLIST(960, 1000);
        self.HELPPLUGINMENU := self.NEWLIST(1000, 1040);
        self.WINDOWMENU := self.NEWLIST(1040, 1100);
    end;
    -- A list whose items have the command IDs first + 1 to last.
    NEWLIST(first, last) do
        result := new cUIMenuList;
        result.FIRSTID := first;
        result.LASTID := last;
    end;
end;

-- One item of a menu.
class cUIMenuItem is ANY; has
    -- HANDLE: the menu the item lives in.
    DATA;
    -- INTEGER: the item's index in that menu.
    DATAINDEX;
    -- INTEGER: the string list of the item's two texts (item 1 on, item 2 off).
    ID;
    -- Check mark on (true) or off.
    CHECKDATA(checked) external "cUIMenuItemCheckData";
    -- Enabled (true) or disabled.
    ENABLEDATA(enabled) external "cUIMenuItemEnableData";
    -- The item's submenu becomes the menu in DATA of menu (an object).
    LINKDATA(menu) external "cUIMenuItemLinkData";
    -- The item's text becomes item 1 (true) or 2 (false) of string list ID.
    TOGGLEDATA(on) external "cUIMenuItemToggleData";
end;

-- A dynamic list of items at the end of a menu, after DATACOUNT fixed ones; its items
-- have the command IDs FIRSTID + 1 on, at most up to LASTID.
class cUIMenuList is ANY; has
    -- HANDLE: the menu holding the list.
    DATA;
    -- INTEGER: the fixed items above the list.
    DATACOUNT;
    FIRSTID;
    LASTID;
    -- The messages handed with each item to the menu bar's table (PUTITEM).
    TRIGGERMESSAGE;
    UPDATEMESSAGE;
    -- Replaces the list's items with titles first to last (a collection of STRINGs) and
    -- their values (a collection), telling bar of each item removed and added.
    CHANGEITEMS(bar, first, last, titles, values) external "cUIMenuListChangeItems";
end;
