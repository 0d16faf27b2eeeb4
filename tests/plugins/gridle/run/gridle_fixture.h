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

// The script half of the harness: refinements of the plug-in's classes that turn its messages into
// texts a test can compare, plus kit and stage objects that fill fields from script. A recorder's
// overriding methods pass a formatted line to RECORD, which appends it to CALLS and only then
// compares it with FAILAT, so a call that raises is still the last entry. CALLS stays void until
// the first message. SETCHARACTERSET stores into GIVENSET, which GETCHARACTERSET answers, so a set
// announced during a read replaces one given by the test. DRAWTEXT records X and Y as they stand
// during the call.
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
    -- Gives the column element data one 16-point style on runtime and makes its buffers.
    SETUPDATA(data, stage) do
        data.CHARACTERSET := 0; data.FONTNAME := "Geneva"; data.BOLD := false; data.ITALIC := false;
        data.UNDERLINE := false; data.FONTRED := 0; data.FONTGREEN := 0; data.FONTBLUE := 0;
        data.FONTSIZE := 16; data.KERNING := 0; data.SPACING := 0; data.ALIGNMENT := 16;
        data.TOPMARGIN := 0; data.BOTTOMMARGIN := 0; data.LEFTMARGIN := 0; data.RIGHTMARGIN := 0;
        data.SCALEWIDTH := 100; data.BACKGROUNDOP := 100; data.SELECTIONSHOWN := false;
        data.SELECTIONSTART := 0; data.SELECTIONSTOP := 0; data.SELECTIONOP := 0;
        data.SELECTIONRED := 0; data.SELECTIONGREEN := 0; data.SELECTIONBLUE := 0;
        data.SHOWN := true; data.X := 0; data.Y := 0;
        data.PREPARE(stage);
    end;
    -- The first row's first cell := value.
    SETFIRSTCELL(variant, value) do (variant.ROWS @ 1).PutAt(value, 1); end;
end;

-- A stage as the text machinery sees it: GETOFFSCREEN answers OFFSCREEN.
class cGridStage is ANY; has
    OFFSCREEN;
    GETOFFSCREEN() do result := self.OFFSCREEN; end;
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
    FORMATTEXT(boxWidth, boxHeight) do self.RECORD("FORMAT " + boxWidth.ToString() + " " + boxHeight.ToString()); end;
    ERASE(left, top, boxWidth, boxHeight) do
        self.RECORD("ERASE " + left.ToString() + " " + top.ToString() + " " + boxWidth.ToString() + " " + boxHeight.ToString());
    end;
    DRAWTEXT(left, top, boxWidth, boxHeight) do
        self.RECORD("DRAW " + self.X.ToString() + "," + self.Y.ToString() + " " + left.ToString() + " " +
                    top.ToString() + " " + boxWidth.ToString() + " " + boxHeight.ToString());
    end;
end;

-- A column element that lays out real text and whose DRAWTEXT raises FAILCODE.
class cFailingData is RunGridle!cData; has
    FAILCODE;
    DRAWTEXT(x, y, width, height) do KERNEL.Signal(self.FAILCODE); end;
end;
)";

// Common base of the table tests. It adds only the choice of plug-in and script, so a derived
// fixture that overrides SetUp or TearDown has to call the one here as well, as the column tests
// do: first in SetUp, last in TearDown. Script classes are then made by their names in kScript,
// and their fields and methods are reached through host(), while the plug-in's own names come from
// G.
class GridleTest : public PluginTest {
  protected:
    // The last argument repeats the module name declared in the first line of kScript, so renaming
    // the module means changing both. The script refines classes of RunGridle, the plug-in named
    // by the first argument.
    GridleTest() : PluginTest("RunGridle", kScript, "GridleTestScript") {}
};

} // namespace gridle_test
