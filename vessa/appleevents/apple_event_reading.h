// Reading the Apple Events both hosts answer: the parameter check shared by the open,
// print and quit handlers, the documents of an open or print event, and the display
// changes of a display configuration notice. Every failing status is raised as its code.
#pragma once

#include <toolbox/appleevents.h>
#include <toolbox/files.h>
#include <toolbox/types.h>

#include <functional>
#include <string>

#include "qel/machine.h"

namespace vessa {

// Every required parameter must have been read: the missed-keyword attribute is then not
// found. One left unread raises errAEEventNotHandled (-1708); another status is raised
// as it is.
void checkParameters(qel::Machine* machine, const AppleEvent* event);

// Reads the direct object as a list, checks the parameters, then calls document with
// each item's file reference and its POSIX path, in list order. The list is disposed on
// every path; a raise in document ends the walk.
void forEachDocument(qel::Machine* machine, const AppleEvent* event,
                     const std::function<void(const FSRef& file, const std::string& path)>& document);

// One display of a display record ('dddr' and 'dddf').
struct DisplayRecord {
    Rect bounds{};
    SInt16 flags = 0;
};
// A display before and after a change.
struct DisplayChange {
    DisplayRecord before;
    DisplayRecord after;
};
// Calls change with each change of a display configuration notice ('dspl'), in order; a
// change that cannot be read raises when its turn comes.
void forEachDisplayChange(qel::Machine* machine, const AppleEvent* event,
                          const std::function<void(const DisplayChange&)>& change);

// The area of a display that windows use: the main screen's starts below the menu bar.
Rect usableArea(const DisplayRecord& display);

} // namespace vessa
