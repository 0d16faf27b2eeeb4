// The authoring program's entry: start-up, then the whole run in the language kernel,
// which loads the host module EditVessa from the main bundle and runs its main program.

#include "startup/editor_startup.h"

int main(int argc, char** argv) {
    return editor::RunEditor(argc, argv, editor::RunEditorKernel);
}
