// Parsing one module source, from a file or from memory, and the end-of-parse steps:
// anonymous class names and slot numbers.

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include <sys/stat.h>

#include "grammar_actions.h"
#include "memory/chunks_internal.h"
#include "parser_internal.h"
#include "qel/errors.h"
#include "qel/memory.h"
#include "qel/names.h"
#include "qel/records.h"
#include "qel/reports.h"

using namespace qel;

// The start rules, generated from qel.g: a whole module source, and a further source of
// units read into the same module.
ParseNode* rModule();
void rUnitSource();

namespace {

// The token text buffers of file sources and of memory sources.
char fileTokenText[ZZLEXBUFSIZE];
char bufferTokenText[ZZLEXBUFSIZE];

// A test's settings in place of the kernel record's, when given.
bool settingsOverridden = false;
ParserSettings overriddenSettings;

// The kernel's debug flag, or a test's.
bool debugMode() {
    if (settingsOverridden) return overriddenSettings.debug;
    return gqKernel != nullptr && gqKernel->debug != 0;
}

// The level given to newly read files: the kernel's export level, or a test's.
uint8_t fileLevel() {
    if (settingsOverridden) return overriddenSettings.level;
    return gqKernel != nullptr ? gqKernel->exportByDefault : 0;
}

// Whether name is one of the option names (NUL-separated, ended by an empty name) of the
// kernel or of a test, compared without regard to case.
bool isKernelOption(const char* name) {
    const char* options = nullptr;
    const char* end = nullptr;
    if (settingsOverridden) {
        options = overriddenSettings.options;
        end = options != nullptr ? options + kOptionBytes : nullptr;
    } else if (gqKernel != nullptr) {
        options = gqKernel->options;
        end = options + sizeof gqKernel->options;
    }
    if (options == nullptr) return false;
    for (const char* option = options; option < end && *option != 0;) {
        size_t length = strnlen(option, static_cast<size_t>(end - option));
        if (length == static_cast<size_t>(end - option)) return false; // no terminating NUL
        if (fqCompareName(option, name) == 0) return true;
        option += length + 1;
    }
    return false;
}

// The file being parsed: its bytes read ahead into kernel memory, then whatever follows
// them in the stream (all of it for a file that is no regular file, or the part past
// the read-ahead bound). The scanner takes bytes one call at a time, and a pointer step
// costs far less than a getc. The read-ahead lives in a kernel chunk, given back when
// the parse ends, so that the code compiled next reuses its pages.
const uint8_t* fileNext = nullptr;
const uint8_t* fileEnd = nullptr;
FILE* fileRest = nullptr;

// The scanner's input function for file sources: the next byte, or EOF at the end.
int nextFileByte() {
    if (lexerGaveUp()) return EOF;
    if (fileNext < fileEnd) return *fileNext++;
    return fileRest != nullptr ? std::getc(fileRest) : EOF;
}

// Everything one parse sets up globally, given back on every exit (a raise included).
class SourceScope {
  public:
    SourceScope() : savedStack(zzasp) {}
    ~SourceScope() {
        zzasp = savedStack;
        gqANTLRBuffer = nullptr;
        fileNext = nullptr;
        fileEnd = nullptr;
        fileRest = nullptr;
        if (readAhead != nullptr) fqDeleteChunk(readAhead);
        if (file != nullptr) std::fclose(file);
    }
    SourceScope(const SourceScope&) = delete;
    SourceScope& operator=(const SourceScope&) = delete;

    FILE* file = nullptr;
    uint8_t* readAhead = nullptr;

  private:
    int savedStack;
};

// Reads a regular file ahead as far as its size says, up to a bound, and points the
// scanner's input at it; the stream supplies anything after (a file that grew since),
// and a read error or a shorter file ends the source where the bytes end, as getc would.
void attachFile(SourceScope& scope) {
    constexpr size_t kLargestReadAhead = 64u << 20;
    fileRest = scope.file;
    struct stat status {};
    if (fstat(fileno(scope.file), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) return;
    size_t expected = static_cast<size_t>(status.st_size);
    if (expected > kLargestReadAhead) expected = kLargestReadAhead;
    scope.readAhead = static_cast<uint8_t*>(fqCreateChunk(expected));
    size_t read = std::fread(scope.readAhead, 1, expected, scope.file);
    fileNext = scope.readAhead;
    fileEnd = fileNext + read;
    if (read < expected) fileRest = nullptr;
}

using StartRule = void (*)();

// Runs the start rule over the source attached; too deep a nesting ends it with an error.
void runStartRule(ParserRecord* parser, StartRule rule) {
    parser->skipCount = 0;
    resetRecovery();
    zzgettok();
    try {
        rule();
    } catch (const NestingTooDeep&) {
        parser->skipCount = 0;
        reportAlways("too deep nesting");
    }
    if (parser->skipCount != 0) {
        parser->skipCount = 0;
        reportAlways("unterminated option block");
    }
}

// A frame of the path to a node while anonymous classes are named.
struct NameFrame {
    NameFrame* parent;
    const char* name;
    uint32_t index;
};

// Builds "_" + the names and indexes of the path, outermost first; false when longer
// than 255 bytes.
bool pathName(const NameFrame* path, std::string& result) {
    if (path == nullptr) return true;
    if (!pathName(path->parent, result)) return false;
    if (path->name != nullptr) {
        result += '_';
        result += path->name;
    } else if (path->index != 0) {
        result += '_';
        result += std::to_string(path->index);
    }
    return result.size() <= 255;
}

// Names the anonymous classes of the siblings from `first` after their place.
void nameAnonymous(ParseNode* first, NameFrame* path) {
    NameFrame frame{path, nullptr, 0};
    for (ParseNode* node = first; node != nullptr; node = nextSibling(node)) {
        if (node->kind == NodeKind::ObjectEntry || node->kind == NodeKind::RecordField) {
            ParseNode* name = firstChild(node);
            if (name != nullptr && nodeSymbol(name) != nullptr) frame.name = symbolName(nodeSymbol(name));
        } else if (node->kind == NodeKind::Array) {
            frame.index = 1;
        } else if (node->kind == NodeKind::SlotReference) {
            SymbolRecord* symbol = nodeSymbol(node);
            if (symbol != nullptr && symbolName(symbol)[0] == '_') {
                std::string name;
                if (pathName(path, name) && !name.empty())
                    symbol->name = kernelOffset(fqCreateName(name.c_str()));
            }
        }
        if (node->kind != NodeKind::StringConstant && node->count != 0 &&
            node->kind != NodeKind::SlotReference && node->kind != NodeKind::Name)
            nameAnonymous(firstChild(node), &frame);
        if (path != nullptr && path->index > 0) path->index += 1;
    }
}

// Numbers the entries of a root list from `first` (answering the number after the last),
// or takes their slots away (0) when there is no `first`.
uint32_t numberEntries(ParseNode* list, std::optional<uint32_t> first) {
    uint32_t next = first.value_or(0);
    for (ParseNode* entry = firstChild(list); entry != nullptr; entry = nextSibling(entry)) {
        ParseNode* name = firstChild(entry);
        if (name != nullptr && nodeSymbol(name) != nullptr)
            nodeSymbol(name)->slot = first ? static_cast<int32_t>(next) : 0;
        next += 1;
    }
    return next;
}

// Attaches a file and parses it; an unopenable file is a reported error.
void parseFile(ParserRecord* parser, const char* path, SourceScope& scope, StartRule rule) {
    scope.file = std::fopen(path, "rb");
    if (scope.file == nullptr) {
        fqReportParserError(nullptr, "cannot open '%s'", path);
        return;
    }
    // A folder opens for reading too, and reads as nothing.
    struct stat status {};
    if (fstat(fileno(scope.file), &status) == 0 && S_ISDIR(status.st_mode)) {
        fqReportParserError(nullptr, "'%s' is a folder, not a file", path);
        return;
    }
    fqReportVerbose("Parsing '%s'...", path);
    zzlextext = fileTokenText;
    zzbufsize = ZZLEXBUFSIZE;
    resetLexer();
    attachFile(scope);
    zzrdfunc(nextFileByte);
    runStartRule(parser, rule);
}

// Attaches a memory buffer and parses it; a buffer whose end lies before its next byte
// is refused.
void parseBuffer(ParserRecord* parser, AntlrBuffer* buffer, SourceScope& scope) {
    if (buffer->next == nullptr || buffer->end < buffer->next || buffer->next < buffer->first) {
        fqReportParserError(nullptr, "invalid source buffer");
        return;
    }
    zzlextext = bufferTokenText;
    zzbufsize = ZZLEXBUFSIZE;
    resetLexer();
    gqANTLRBuffer = buffer;
    zzrdfunc(fqANTLRCallback);
    runStartRule(parser, [] { rModule(); });
}

// Makes the file entry of the next source: reports and line marks from here on name it.
void beginSource(ParserRecord* parser, const char* path) {
    ParseNode* file = fqCreateNode(NodeKind::FileEntry);
    fqSetNodePath(file, path);
    file->level = fileLevel();
    fqAppendNode(parser->files, file);
    parser->fileIndex += 1;
    parser->level = file->level;
    // Reports made before a source is attached (an unopenable file) name line 1.
    zzline = 1;
}

} // namespace

extern "C" {

void fqSetParserSettings(const ParserSettings* settings) {
    settingsOverridden = settings != nullptr;
    overriddenSettings = settings != nullptr ? *settings : ParserSettings{};
}

char* fqScriptModuleName(Machine* machine, const char* path) {
    char name[kPathBufferSize];
    fqSplitPath(machine, path, nullptr, name, nullptr, sizeof name);
    if (name[0] == 0) {
        fqReportParserError(nullptr, "no module name in '%s'", path);
        fqTestKernelError();
    }
    return fqCreateName(name);
}

void fqStartOption(ParseNode* option) {
    if (gqParser == nullptr) return;
    if (gqParser->skipCount != 0) {
        gqParser->skipCount += 1;
        return;
    }
    bool kept = true;
    if (option == nullptr) {
        kept = debugMode();
    } else if (option->kind == NodeKind::StringConstant || option->kind == NodeKind::Name) {
        const char* text =
            option->kind == NodeKind::StringConstant ? nodeString(option) : symbolName(nodeSymbol(option));
        kept = isKernelOption(text);
    }
    if (!kept) gqParser->skipCount += 1;
}

void fqParseModule(ModuleRecord* module, ParserRecord* parser, const char* path, AntlrBuffer* buffer) {
    gqParser = parser;
    fqReportProgress("Parsing '%s'...", module != nullptr && module->name != nullptr ? module->name : path);
    ParseNode* poke = fqCreateNode(NodeKind::StringConstant);
    fqSetNodeString(poke, fqCreateName("qelPoke"));
    poke->count = sizeof "qelPoke";
    fqAppendNode(parser->externals, poke);

    beginSource(parser, path);
    {
        SourceScope scope;
        if (buffer == nullptr)
            parseFile(parser, path, scope, [] { rModule(); });
        else
            parseBuffer(parser, buffer, scope);
    }
    fqTestKernelError();
    fqIndexRoots();
}

void fqParseUnits(ParserRecord* parser, const char* path) {
    gqParser = parser;
    // The sources read so far were numbered; while this one is read, a name with a slot is
    // an argument or a local, so their entries give theirs up until they are numbered again.
    for (ParseNode* list : {parser->references, parser->variables, parser->programs, parser->messages,
                            parser->classes, parser->objects})
        numberEntries(list, std::nullopt);
    beginSource(parser, path);
    {
        SourceScope scope;
        parseFile(parser, path, scope, rUnitSource);
    }
    fqTestKernelError();
    fqIndexRoots();
}

void fqIndexRoots() {
    ParserRecord* parser = gqParser;
    if (parser == nullptr) return;
    if (parser->anonymousCount > 0) nameAnonymous(firstChild(parser->objects), nullptr);
    uint32_t next = 0;
    for (ParseNode* list : {parser->references, parser->variables, parser->programs, parser->messages,
                            parser->classes, parser->objects})
        next = numberEntries(list, next);
    parser->slotCount = next;
    if (next > 65535)
        fqReportParserError(nullptr, "too many classes, messages, programs, objects, variables");
    fqTestKernelError();
}

} // extern "C"
