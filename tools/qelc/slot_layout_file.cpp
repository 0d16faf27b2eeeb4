// Reading a slot layout file.

#include "slot_layout_file.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qelc {
namespace {

// Spaces and tabs before the text are ignored, so an indented "#" line is a comment too.
bool isBlankOrComment(const std::string& line) {
    size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == '#';
}

// The slot and name of an entry line; false unless it is a decimal slot and one name.
bool splitEntry(const std::string& line, unsigned long& slot, std::string& name) {
    std::istringstream fields(line);
    std::string number;
    std::string rest;
    // Extracting a third field has to fail: "3 Point" is an entry, "3 Point x" is not.
    if (!(fields >> number >> name) || (fields >> rest)) return false;
    // Five digits at most keep the value within 99999, so strtoul cannot overflow; the digits-only
    // test also refuses signs, while leading zeros pass.
    if (number.size() > 5 || number.find_first_not_of("0123456789") != std::string::npos) return false;
    slot = std::strtoul(number.c_str(), nullptr, 10);
    return true;
}

} // namespace

bool readSlotLayout(const std::string& path, std::vector<std::string>& names, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": error: cannot open the slot layout";
        return false;
    }
    std::string line;
    for (unsigned lineNumber = 1; std::getline(file, line); ++lineNumber) {
        // Binary mode keeps the carriage return of a CRLF line; left in place, it would make an
        // empty line look like a malformed entry.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (isBlankOrComment(line)) continue;
        std::string where = path + ":" + std::to_string(lineNumber) + ": error: ";
        unsigned long slot = 0;
        std::string name;
        if (!splitEntry(line, slot, name)) {
            error = where + "a slot layout line is '<slot> <name>'";
            return false;
        }
        // The number of names read so far is the slot due next, so names has to come in empty.
        // After slots 0 and 1, a line "3 x" fails because 2 is due; a repeated or reordered slot
        // fails the same way. Names already read stay in the vector.
        if (slot != names.size()) {
            error = where + "slot " + std::to_string(slot) + " where slot " + std::to_string(names.size()) +
                    " is due: the layout lists every slot once, from 0 up";
            return false;
        }
        names.push_back(name);
    }
    if (names.empty()) {
        error = path + ": error: the slot layout names no slot";
        return false;
    }
    return true;
}

} // namespace qelc
