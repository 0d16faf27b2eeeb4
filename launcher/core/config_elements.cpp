// Element handlers of the launcher's own file and of the project's launch record.
#include "config_elements.h"

#include "config_values.h"

#include <array>
#include <string_view>
#include <utility>

namespace launcher {

namespace {

using NamedSlot = std::pair<std::string_view, PromptSlot>;

// `Message` `is` values of the launcher file.
constexpr std::array<NamedSlot, 6> kMessageSlots = {{
    {"InstallQT", kInstallQT},
    {"UpdateQT", kUpdateQT},
    {"InstallQTWeb", kInstallQTWeb},
    {"UpdateQTWeb", kUpdateQTWeb},
    {"QTInstallerNotFound", kQTInstallerNotFound},
    {"ApplicationNotFound", kApplicationNotFound},
}};

// `field` values of the launch record that select a prompt slot.
constexpr std::array<NamedSlot, 8> kRecordFieldSlots = {{
    {"InstallQTShow", kInstallQT},
    {"InstallQTText", kInstallQT},
    {"UpdateQTShow", kUpdateQT},
    {"UpdateQTText", kUpdateQT},
    {"InstallQTWebShow", kInstallQTWeb},
    {"InstallQTWebText", kInstallQTWeb},
    {"UpdateQTWebShow", kUpdateQTWeb},
    {"UpdateQTWebText", kUpdateQTWeb},
}};

template <std::size_t N> PromptSlot SlotNamed(const std::array<NamedSlot, N>& table, std::string_view name) {
    for (const auto& [slotName, slot] : table) {
        if (slotName == name) return slot;
    }
    return kNoPrompt;
}

// Calls visit(name, value) for each pair of expat's null-ended attribute list.
template <typename Visit> void ForEachAttribute(const XML_Char** attributes, Visit visit) {
    for (; attributes[0] != nullptr; attributes += 2)
        visit(std::string_view(attributes[0]), std::string_view(attributes[1]));
}

// A `Target` applies to Windows unless a `system` attribute names another system; an applying
// target starts its application and installer settings afresh.
void StartTarget(LauncherConfig& config, const XML_Char** attributes) {
    bool applies = true;
    ForEachAttribute(attributes, [&](std::string_view name, std::string_view value) {
        if (name == "system" && value != "Win32") applies = false;
    });
    config.inWin32Target = applies;
    if (!applies) return;
    config.extension[0] = '\0';
    config.mimeType[0] = '\0';
    config.applicationPath[0] = '\0';
    config.installerPath[0] = '\0';
    config.installerIsURL = false; // an empty installer path is no URL
    config.requiredVersion = 0;
}

// `Data`: the show flag of slots 5 and 6 is always on, so those prompts cannot be hidden.
void SetPromptData(ConfigParse& parse, const XML_Char** attributes) {
    if (parse.promptSlot == kNoPrompt) return;
    Prompt& prompt = PromptAt(parse.config, parse.promptSlot);
    ForEachAttribute(attributes, [&](std::string_view name, std::string_view value) {
        if (name == "show") {
            prompt.show = parse.promptSlot >= kQTInstallerNotFound || value != "false";
        } else if (name == "text") {
            CopyText(prompt.text, value);
        }
    });
}

void SetApplication(LauncherConfig& config, const XML_Char** attributes) {
    ForEachAttribute(attributes, [&](std::string_view name, std::string_view value) {
        if (name == "extension") {
            CopyText(config.extension, value);
        } else if (name == "mimetype") {
            CopyText(config.mimeType, value);
        } else if (name == "path") {
            CopyText(config.applicationPath, MakeConfigRelativePath(config.configPath, value));
        }
    });
}

void SetInstaller(LauncherConfig& config, const XML_Char** attributes) {
    ForEachAttribute(attributes, [&](std::string_view name, std::string_view value) {
        if (name == "path") {
            SetInstallerPath(config, value);
        } else if (name == "version") {
            config.requiredVersion = RequiredVersionFromText(value);
        }
    });
}

// A record `field`: the version field, the installer field or a prompt slot, by value.
void StartRecordField(ConfigParse& parse, const XML_Char** attributes) {
    LauncherConfig& config = parse.config;
    ForEachAttribute(attributes, [&](std::string_view, std::string_view value) {
        if (value == config.versionFieldName) {
            config.inVersionField = true;
        } else if (value == config.installerFieldName) {
            config.inInstallerField = true;
        } else if (PromptSlot slot = SlotNamed(kRecordFieldSlots, value); slot != kNoPrompt) {
            parse.promptSlot = slot;
        }
    });
}

// A record `string`: the value of the field it stands in.
void SetRecordString(ConfigParse& parse, const XML_Char** attributes) {
    LauncherConfig& config = parse.config;
    ForEachAttribute(attributes, [&](std::string_view, std::string_view value) {
        if (config.inVersionField) config.requiredVersion = RequiredVersionFromText(value);
        if (config.inInstallerField) SetInstallerPath(config, value);
        if (parse.promptSlot != kNoPrompt) CopyText(PromptAt(config, parse.promptSlot).text, value);
    });
}

// A record `boolean`: the show flag of the selected prompt.
void SetRecordBoolean(ConfigParse& parse, const XML_Char** attributes) {
    if (parse.promptSlot == kNoPrompt) return;
    ForEachAttribute(attributes, [&](std::string_view, std::string_view value) {
        PromptAt(parse.config, parse.promptSlot).show = value != "false";
    });
}

} // namespace

void XMLCALL OnLauncherElementStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    ConfigParse& parse = *static_cast<ConfigParse*>(data);
    LauncherConfig& config = parse.config;
    std::string_view element(name);
    if (element == "Launcher") {
        ForEachAttribute(attributes, [&](std::string_view attribute, std::string_view value) {
            if (attribute == "version") config.fileVersion = ParseVersionBCD(value);
        });
    } else if (element == "Target") {
        StartTarget(config, attributes);
    } else if (element == "Message") {
        parse.promptSlot = kNoPrompt;
        ForEachAttribute(attributes, [&](std::string_view attribute, std::string_view value) {
            if (attribute == "is") parse.promptSlot = SlotNamed(kMessageSlots, value);
        });
    } else if (element == "Data") {
        SetPromptData(parse, attributes);
    } else if (element == "Application") {
        if (config.inWin32Target) SetApplication(config, attributes);
    } else if (element == "QuickTimeInstaller" || element == "QTInstaller") {
        if (config.inWin32Target) SetInstaller(config, attributes);
    }
}

void XMLCALL OnLauncherElementEnd(void* data, const XML_Char* name) {
    ConfigParse& parse = *static_cast<ConfigParse*>(data);
    if (std::string_view(name) == "Target") parse.config.inWin32Target = false;
}

void XMLCALL OnRecordElementStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    ConfigParse& parse = *static_cast<ConfigParse*>(data);
    std::string_view element(name);
    if (element == "record") {
        ForEachAttribute(attributes, [&](std::string_view, std::string_view value) {
            if (value == "cLauncherConfiguration") parse.config.inRecord = true;
        });
    } else if (element == "field") {
        if (parse.config.inRecord) StartRecordField(parse, attributes);
    } else if (element == "string") {
        SetRecordString(parse, attributes);
    } else if (element == "boolean") {
        SetRecordBoolean(parse, attributes);
    }
}

void XMLCALL OnRecordElementEnd(void* data, const XML_Char* name) {
    ConfigParse& parse = *static_cast<ConfigParse*>(data);
    LauncherConfig& config = parse.config;
    std::string_view element(name);
    if (element == "field") {
        // One field ends at a time: the version field, else the installer field, else the slot.
        if (config.inVersionField) {
            config.inVersionField = false;
        } else if (config.inInstallerField) {
            config.inInstallerField = false;
        } else {
            parse.promptSlot = kNoPrompt;
        }
    } else if (element == "record") {
        config.inRecord = false;
    }
}

} // namespace launcher
