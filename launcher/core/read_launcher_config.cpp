// Reading the launcher's configuration: which file, which form, and the parse in blocks.
//
// Every name derives from the launcher's own file name, as a burned disc lays them out:
// "D:\Project.exe" reads "D:\Project.xml" when it exists, and otherwise the project document
// "D:\Project Data\Project.xp", whose application is "D:\Project Data\Project.exe".
#include "config_elements.h"
#include "config_values.h"
#include "launcher.h"
#include "launcher_strings.h"

#include <expat.h>

#include <memory>
#include <new>
#include <string>
#include <type_traits>

namespace launcher {

namespace {

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
using ParserOwner = std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserFree>;

// The launcher's folder (with its backslash) and its file name without the extension.
struct LauncherLocation {
    std::string folder;
    std::string name;
};

LauncherLocation LocateLauncher(const std::string& modulePath) {
    std::size_t nameStart = modulePath.rfind('\\');
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    std::string fileName = modulePath.substr(nameStart);
    return {modulePath.substr(0, nameStart), fileName.substr(0, fileName.rfind('.'))};
}

} // namespace

void Launcher::ReadLauncherConfig() {
    config_ = LauncherConfig{};
    for (int slot = kInstallQT; slot <= kPromptCount; ++slot) {
        Prompt& prompt = PromptAt(config_, slot);
        CopyText(prompt.text, platform_.LoadText(IDS_PROMPT_BASE + slot, sizeof prompt.text));
        prompt.show = 1;
    }
    ConfigParse parse{config_};
    config_.installedVersion = QueryQuickTimeVersion().value_or(0);

    LauncherLocation launcher = LocateLauncher(platform_.ModulePath());
    CopyText(config_.launcherName, launcher.name);
    std::string ownFile = launcher.folder + launcher.name + ".xml";
    std::string projectFile = launcher.folder + launcher.name + " Data\\" + launcher.name + ".xp";

    ParserOwner parser(XML_ParserCreate(nullptr));
    if (!parser) throw std::bad_alloc();
    XML_SetUserData(parser.get(), &parse);
    XML_SetElementHandler(parser.get(), OnLauncherElementStart, OnLauncherElementEnd);
    CopyText(config_.configPath, ownFile);
    std::unique_ptr<InputFile> file = platform_.OpenForReading(config_.configPath);
    if (!file) {
        config_.inRecord = config_.inVersionField = config_.inInstallerField = false;
        CopyText(config_.versionFieldName, "Win_QTVersion");
        CopyText(config_.installerFieldName, "Win_QTInstaller");
        XML_SetElementHandler(parser.get(), OnRecordElementStart, OnRecordElementEnd);
        CopyText(config_.configPath, projectFile);
        CopyText(config_.applicationPath,
                 MakeConfigRelativePath(config_.configPath, std::string(config_.launcherName) + ".exe"));
        file = platform_.OpenForReading(config_.configPath);
        if (!file) {
            config_.configPath[0] = '\0';
            throw LauncherError{kFileNotFound};
        }
    }

    // A block shorter than kBlockSize is the last; a file of whole blocks ends with an empty one.
    for (bool last = false; !last;) {
        std::size_t length = file->Read(block_, sizeof block_);
        last = length < sizeof block_;
        if (XML_Parse(parser.get(), block_, static_cast<int>(length), last) == XML_STATUS_ERROR) {
            const XML_LChar* message = XML_ErrorString(XML_GetErrorCode(parser.get()));
            CopyText(block_, message != nullptr ? message : "");
            throw LauncherError{kXMLError};
        }
    }
}

} // namespace launcher
