// The launcher's configuration record and the error codes that end a run.
//
// `LauncherConfig` is filled once by ReadLauncherConfig, from the launcher's own XML file
// or from the project's "xp" document, and read by the install and open steps. Every text
// field is a fixed byte array holding a NUL-terminated UTF-8 text: a value longer than the
// field is cut to fit, so the sizes below are the limits a configuration can use (255 bytes
// for names and prompt texts, 259 for paths, as Windows paths are limited to 260 with the
// NUL). Versions are QuickTime's 32-bit version format: major and minor digits as packed
// decimal in the top 16 bits and 0x80 in the next byte for a release, so 6.5 is 0x06508000.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace launcher {

inline constexpr std::size_t kNameSize = 256; // names and prompt texts: 255 bytes and the NUL
inline constexpr std::size_t kPathSize = 260; // paths and the MIME type: 259 bytes and the NUL

// Prompt slots; a slot's default text is string IDS_PROMPT_BASE + slot.
enum PromptSlot : std::int16_t {
    kNoPrompt = 0,
    kInstallQT = 1,           // install from a local installer
    kUpdateQT = 2,            // update from a local installer
    kInstallQTWeb = 3,        // install from a web page
    kUpdateQTWeb = 4,         // update from a web page
    kQTInstallerNotFound = 5, // always shown
    kApplicationNotFound = 6, // always shown
};
inline constexpr int kPromptCount = 6;

// One prompt: whether it is shown (an unshown prompt counts as accepted) and its text.
struct Prompt {
    std::uint8_t show;
    char text[kNameSize];
};

struct LauncherConfig {
    bool inWin32Target;                 // inside a `Target` element that applies to Windows
    char launcherName[kNameSize];       // the launcher's file name without folder and extension
    std::int32_t installedVersion;      // installed QuickTime; 0 when missing or it cannot start
    char configPath[kPathSize];         // the file being read; relative paths start from its folder
    bool inRecord;                      // record form: inside the cLauncherConfiguration record
    bool inVersionField;                // record form: inside its version field
    bool inInstallerField;              // record form: inside its installer field
    char versionFieldName[kNameSize];   // "Win_QTVersion"
    char installerFieldName[kNameSize]; // "Win_QTInstaller"
    char extension[kNameSize];          // the application's extension (stored, not used)
    char mimeType[kPathSize];           // the application's MIME type (stored, not used)
    char applicationPath[kPathSize];    // opened through the shell; empty: nothing is opened
    char installerPath[kPathSize];      // a local program, or a URL when installerIsURL
    std::int32_t requiredVersion;       // 0: no QuickTime check
    bool installerIsURL;                // installerPath is opened in the browser, not run
    std::uint32_t fileVersion;          // the configuration file's own version (packed decimal)
    Prompt prompts[kPromptCount];       // slots 1 to 6 at indexes 0 to 5
};

// Prompt slot 1 to 6 of a configuration.
inline Prompt& PromptAt(LauncherConfig& config, int slot) {
    return config.prompts[slot - 1];
}

// Copies value into a fixed text field with its NUL, cut to the field's size.
template <std::size_t N> void CopyText(char (&field)[N], std::string_view value) {
    std::size_t length = value.size() < N - 1 ? value.size() : N - 1;
    value.copy(field, length);
    field[length] = '\0';
}

// Codes that end a run; each reaches ShowLauncherError, which picks the error box's text.
inline constexpr std::int32_t kAlreadyReported = 0;  // the user was told already: no box
inline constexpr std::int32_t kFileError = 1;        // shown as a File Error without a number
inline constexpr std::int32_t kProgramError = 2;     // an exception without a code
inline constexpr std::int32_t kXMLError = 3;         // malformed XML; the parser's message is kept
inline constexpr std::int32_t kQuickTimeTooOld = 4;  // still missing or too old after installing
inline constexpr std::int32_t kFileNotFound = -43;   // no configuration file could be opened
inline constexpr std::int32_t kParameterError = -50; // an empty path, or a program failed to start

// The one exception of the launcher; WinMain turns it into the error box.
struct LauncherError {
    std::int32_t code;
};

} // namespace launcher
