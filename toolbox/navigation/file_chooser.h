// The file chooser that the file dialogs show when a person answers them (sdl backend):
// a window with the folder's entries, a name field when saving, and two buttons.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace toolbox::navigation {

// One entry of a folder, and whether it may be chosen.
struct FolderEntry {
    std::filesystem::path path;
    bool isFolder = false;
    bool offered = true;
};

// What the chooser asks for and how it lists folders.
struct ChooserRequest {
    std::filesystem::path folder;                                               // where it starts
    bool save = false;                                                          // a name to save as
    std::string title;                                                          // window title
    std::string name;                                                           // save: the name offered
    std::function<std::vector<FolderEntry>(const std::filesystem::path&)> list; // each folder entered
};

// Runs the chooser until the person chooses (a file to open, or a folder and name to save as)
// or cancels (nothing). Keys: arrows move, Return opens a folder or chooses, Escape cancels,
// Backspace goes to the enclosing folder (when saving, it edits the name).
std::optional<std::filesystem::path> RunFileChooser(const ChooserRequest& request);

} // namespace toolbox::navigation
