// The table plug-in in the harness: RunGridle loaded from the player's modules folder, and
// a script of recording and failing refinements of its classes.
#pragma once

#include "plugin_fixture.h"

#define QEL_STUB_QUALIFIED
#include "RunGridle_stub/plugin_stub.h"
#undef QEL_STUB_QUALIFIED

namespace gridle_test {

namespace G = qel_module_RunGridle;
using namespace plugin_test;

// Both recording classes append a call's text to CALLS before comparing it with FAILAT, so the
// failing call is the last one listed: with FAILAT "GET", CALLS ends in "GET" and then FAILCODE is
// raised. The whole text is compared, so any recorded call can be made to fail, and while FAILAT
// is NONE none does. SETCHARACTERSET stores the code before recording, so GIVENSET changes even
// when that call raises. Tests match these texts exactly: cell (column 2, row 1) holding x is
// "CELL [x] 2 1", column first, and DRAW puts the element's own X,Y before its arguments.
constexpr char kScript[] = R"(module GridleTestScript: 0;

-- A table that records the reader's messages as texts in CALLS and reads in the character
-- set GIVENSET (UTF-8 while NONE).
class cRecordingVariant is RunGridle!cTableVariant; has
    CALLS;
    FAILAT;
    FAILCODE;
    GIVENSET;
    RECORD(call) do
        if self.CALLS = void then self.CALLS := [call]; else self.CALLS := self.CALLS + [call]; end;
        if call = self.FAILAT then KERNEL.Signal(self.FAILCODE); end;
    end;
    SETCHARACTERSET(code) do self.GIVENSET := code; self.RECORD("SET " + code.ToString()); end;
    GETCHARACTERSET() do
        self.RECORD("GET");
        result := self.GIVENSET;
        if result = void then result := 5; end;
    end;
    PARSECOUNT(typed, columns, rows) do
        self.RECORD("COUNT " + typed.ToString() + " " + columns.ToString() + " " + rows.ToString());
    end;
    PARSETYPE(type, column) do self.RECORD("TYPE " + type + " " + column.ToString()); end;
    PARSENAME(name, column) do self.RECORD("NAME " + name + " " + column.ToString()); end;
    PARSECELL(value, column, row) do
        self.RECORD("CELL [" + value + "] " + column.ToString() + " " + row.ToString());
    end;
end;

-- A table whose GETCELLAT raises FAILCODE.
class cFailingCellVariant is RunGridle!cTableVariant; has
    FAILCODE;
    GETCELLAT(row, column, ...) do KERNEL.Signal(self.FAILCODE); end;
end;

class cGridleTestKit is ANY; has
    -- Two INTEGER columns named a and b, one row holding 1 and 2.
    TWOINTEGERS(variant) do
        variant.TYPES := ["INTEGER", "INTEGER"];
        variant.NAMES := ["a", "b"];
        variant.ROWS := [[1, 2]];
    end;
    -- The first row's first cell := value.
    SETFIRSTCELL(variant, value) do (variant.ROWS @ 1).PutAt(value, 1); end;
end;

-- A column element whose text methods record their calls instead of laying out and
-- drawing, and whose DRAWTEXT raises FAILCODE at FAILAT.
class cRecordingData is RunGridle!cData; has
    CALLS;
    FAILAT;
    FAILCODE;
    RECORD(call) do
        if self.CALLS = void then self.CALLS := [call]; else self.CALLS := self.CALLS + [call]; end;
        if call = self.FAILAT then KERNEL.Signal(self.FAILCODE); end;
    end;
    TEXTTODATA() do self.RECORD("TEXT " + self.TEXT); end;
    UNFORMATTEXT() do self.RECORD("UNFORMAT"); end;
    FORMATTEXT(width, height) do self.RECORD("FORMAT " + width.ToString() + " " + height.ToString()); end;
    ERASE(x, y, width, height) do
        self.RECORD("ERASE " + x.ToString() + " " + y.ToString() + " " + width.ToString() + " " + height.ToString());
    end;
    DRAWTEXT(x, y, width, height) do
        self.RECORD("DRAW " + self.X.ToString() + "," + self.Y.ToString() + " " + x.ToString() + " " +
                    y.ToString() + " " + width.ToString() + " " + height.ToString());
    end;
end;

-- A column element that lays out real text and whose DRAWTEXT raises FAILCODE.
class cFailingData is RunGridle!cData; has
    FAILCODE;
    DRAWTEXT(x, y, width, height) do KERNEL.Signal(self.FAILCODE); end;
end;
)";

// Base for the table plug-in's tests. The script's classes refine those of RunGridle by name, so
// they depend on that module and on the methods they override keeping their names and argument
// order.
class GridleTest : public PluginTest {
  protected:
    // The last argument must equal the module name in the first line of kScript; rename both
    // together.
    GridleTest() : PluginTest("RunGridle", kScript, "GridleTestScript") {}
};

} // namespace gridle_test
