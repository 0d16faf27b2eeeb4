// The launcher's run: the QuickTime check, the install step, opening the application, and
// the prompts and error box that report on them.
#include "launcher.h"

#include "launcher_strings.h"

#include <string>

namespace launcher {

namespace {

// Texts of the string table are read into buffers of this size, as the prompts are.
constexpr std::size_t kStringCapacity = kNameSize;

// File-system result codes, which the error box calls a File Error.
bool IsFileErrorCode(std::int32_t code) {
    return (code >= -61 && code <= -33 && code != kParameterError) || (code >= -124 && code <= -120);
}

} // namespace

Launcher::Launcher(LauncherPlatform& platform) : platform_(platform) {}

int Launcher::Run() {
    try {
        ReadLauncherConfig();
        // A signed comparison: a required version past 0x7FFFFFFF never asks for an install.
        bool tooOld = config_.installedVersion < config_.requiredVersion;
        if (tooOld) LaunchQuickTimeInstaller(config_.installedVersion != 0);
        // After a web installer the user starts the application again, as its prompts ask.
        if (!(tooOld && config_.installerIsURL)) OpenApplication();
    } catch (const LauncherError& error) {
        ShowLauncherError(error.code);
    } catch (...) { // the program's outermost handler: anything else is a Program Error
        ShowLauncherError(kProgramError);
    }
    config_ = LauncherConfig{};
    return 0;
}

bool Launcher::AskPrompt(int slot, bool withCancel) {
    const Prompt& prompt = PromptAt(config_, slot);
    if (!prompt.show) return true;
    unsigned style = (withCancel ? kBoxOkCancel : kBoxOk) | kBoxSetForeground;
    return platform_.ShowMessageBox(platform_.ForegroundWindow(), prompt.text, "", style) != kAnswerCancel;
}

void Launcher::ShowLauncherError(std::int32_t code) {
    std::string text;
    switch (code) {
    case kAlreadyReported:
        return;
    case kFileError:
        text = platform_.LoadText(IDS_FILE_ERROR, kStringCapacity);
        break;
    case kProgramError:
        text = platform_.LoadText(IDS_PROGRAM_ERROR, kStringCapacity);
        break;
    case kXMLError:
        text = platform_.LoadText(IDS_XML_ERROR, kStringCapacity) + xmlMessage();
        break;
    case kQuickTimeTooOld:
        text = platform_.LoadText(IDS_QUICKTIME_INSTALL_FAILED, kStringCapacity);
        break;
    default:
        text =
            platform_.LoadText(IsFileErrorCode(code) ? IDS_FILE_ERROR : IDS_PROGRAM_ERROR, kStringCapacity) +
            std::to_string(code);
        break;
    }
    if (!text.empty()) platform_.ShowMessageBox(0, text.c_str(), nullptr, kBoxErrorIcon);
}

void Launcher::LaunchQuickTimeInstaller(bool update) {
    if (config_.installerIsURL) {
        if (!AskPrompt(update ? kUpdateQTWeb : kInstallQTWeb, true)) return;
        if (config_.installerPath[0] == '\0' ||
            platform_.OpenWithShell(config_.installerPath) <= kShellFailureLimit) {
            InstallerNotFound();
        }
        return;
    }
    // A declined local install still opens the application.
    if (!AskPrompt(update ? kUpdateQT : kInstallQT, true)) return;
    std::optional<LauncherPlatform::ProcessHandle> installer = platform_.StartProcess(config_.installerPath);
    if (!installer) InstallerNotFound();
    platform_.WaitForProcess(*installer);
    platform_.CloseProcess(*installer);

    std::optional<std::int32_t> version = QueryQuickTimeVersion();
    if (!version || *version < config_.requiredVersion) throw LauncherError{kQuickTimeTooOld};
}

bool Launcher::OpenApplication() {
    if (config_.applicationPath[0] == '\0') return false;
    if (platform_.OpenWithShell(config_.applicationPath) <= kShellFailureLimit) {
        AskPrompt(kApplicationNotFound, false);
        throw LauncherError{kAlreadyReported};
    }
    return true;
}

std::optional<std::int32_t> Launcher::QueryQuickTimeVersion() {
    if (platform_.InitializeQuickTime() != 0) return std::nullopt;
    std::int32_t version = platform_.QuickTimeVersion();
    platform_.TerminateQuickTime();
    return version;
}

void Launcher::InstallerNotFound() {
    AskPrompt(kQTInstallerNotFound, false);
    throw LauncherError{kAlreadyReported};
}

} // namespace launcher
