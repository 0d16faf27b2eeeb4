// cXML's parses and test, and oXMLTool's escapes and read buffer.
//
// Each parse event becomes a message to the handler (the native's first argument), whose
// first argument is the cXML (self); both are read from the native's call slots at every
// event, and the STRINGs an event builds live in two stack slots the native reserves, so
// no heap object is held in C++ while the collector may move it. An error a handler
// raises is caught where expat called in, parked, and raised again once expat has
// returned and the parser and the file are released.
#include <toolbox/owned.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "native_support.h"
#include "plugin_stub.h"
#include "qel/errors.h"
#include "qel/handles.h"
#include "qel/native.h"
#include "qel/native_slots.h"
#include "qel/sends.h"
#include "qel/text.h"
#include "xml/escape.h"
#include "xml/read_buffer.h"
#include "xml/xml_events.h"

using qel::Value;

namespace {

constexpr int32_t kPathBufferSize = 1024;
constexpr int32_t kCannotOpen = 1;

using vessa::selfOf;
constexpr auto argumentOf = vessa::argumentAt;

// The STRING argument n as a NUL-ended path (1023 bytes at most, else kRuntimeFailure).
void pathArgument(qel::Machine* machine, int n, char (&path)[kPathBufferSize]) {
    machine->accumulator = qel::fqArgument(machine, n, qel::kTagObject);
    fqToCString(machine, path, kPathBufferSize);
}

// Sends the events to the handler. Each send runs under its own handler: a raise is
// parked in error and stops the parse.
class HandlerSink final : public markly::XmlEventSink {
  public:
    HandlerSink(qel::Machine* machine, Value* strings) : machine_(machine), strings_(strings) {}

    int32_t error = 0; // the code a handler raised, 0 while none

    bool startElement(std::string_view name, const XML_Char** attributes) override {
        return guarded([&] {
            turnBusyCursor();
            text(0, name);
            send(Q_STARTELEMENT, {strings_[0]});
            for (const XML_Char** pair = attributes; pair[0] != nullptr; pair += 2) {
                text(0, pair[0]);
                text(1, pair[1]);
                send(Q_ELEMENTATTRIBUTE, {strings_[0], strings_[1]});
            }
        });
    }
    bool endElement(std::string_view name) override {
        return guarded([&] {
            text(0, name);
            send(Q_ENDELEMENT, {strings_[0]});
        });
    }
    bool characterData(std::string_view data) override {
        return guarded([&] {
            text(0, data);
            send(Q_CHARACTERDATA, {strings_[0]});
        });
    }
    bool processingInstruction(std::string_view target, std::string_view data) override {
        return guarded([&] {
            text(0, target);
            text(1, data);
            send(Q_PROCESSINGINSTRUCTION, {strings_[0], strings_[1]});
        });
    }
    bool comment(std::string_view data) override {
        return guarded([&] {
            text(0, data);
            send(Q_COMMENT, {strings_[0]});
        });
    }
    bool startCDataSection() override {
        return guarded([&] { send(Q_STARTCDATASECTION, {}); });
    }
    bool endCDataSection() override {
        return guarded([&] { send(Q_ENDCDATASECTION, {}); });
    }

  private:
    template <typename Work> bool guarded(Work&& work) {
        qel::fqProtect(machine_, std::forward<Work>(work), [&](int32_t code) {
            error = code;
            machine_->error = 0;
        });
        return error == 0;
    }
    // A STRING of the bytes in string slot n.
    void text(int n, std::string_view bytes) {
        fqFromString(machine_, bytes.data(), static_cast<int32_t>(bytes.size()));
        strings_[n] = machine_->accumulator;
    }
    // Sends message id to the handler with self first, then the arguments.
    void send(uint16_t id, std::initializer_list<Value> arguments) {
        std::vector<Value> all{selfOf(machine_)};
        all.insert(all.end(), arguments.begin(), arguments.end());
        qel::fqSend(machine_, id, argumentOf(machine_, 1), std::span<const Value>(all));
    }
    // The stage's busy cursor turns once per start tag, when self has a stage with a cursor.
    void turnBusyCursor() {
        Value runtime = qel::fqGetField(machine_, selfOf(machine_), Q_RUNTIME);
        if (runtime.tag == qel::kTagNone) return;
        Value cursor = qel::fqGetField(machine_, runtime, Q_CURSOR);
        if (cursor.tag == qel::kTagNone) return;
        qel::fqSend(machine_, Q_IDLE, cursor);
    }

    qel::Machine* machine_;
    Value* strings_;
};

// The events' STRINGs live in two stack slots, popped when the parse returns.
constexpr int kStringSlots = 2;

void sendToHandler(qel::Machine* machine, uint16_t id) {
    qel::fqSend(machine, id, argumentOf(machine, 1), {selfOf(machine)});
}

// The kernel's MEMORY collects the machine's heaps; cXML's COLLECTGARBAGE passes the
// message on to it (the host module's field MEMORY hides the kernel's object by that name
// here).
void collectGarbage(qel::Machine* machine) {
    qel::fqSend(machine, Q_COLLECTGARBAGE, selfOf(machine));
}

// Raises what a handler raised during the parse, once expat has returned.
void raiseParked(qel::Machine* machine, const HandlerSink& sink) {
    if (sink.error != 0) fqJump(machine, sink.error);
}

// The status of a parse that ended: 0 at the end of the document, else expat's code.
int32_t statusOf(const markly::XmlParse& parse, bool parsed) {
    return parsed ? 0 : parse.errorCode();
}

// Reads the file through the read buffer in chunks of chunkSize and hands them to parse.
int32_t parseFile(qel::Machine* machine, std::FILE* file, markly::XmlParse& parse, const HandlerSink& sink,
                  char* buffer, int32_t chunkSize) {
    uint8_t mark[3];
    if (std::fread(mark, 1, 3, file) != 3 || mark[0] != 0xEF || mark[1] != 0xBB || mark[2] != 0xBF)
        std::rewind(file);
    for (;;) {
        size_t got = std::fread(buffer, 1, static_cast<size_t>(chunkSize), file);
        collectGarbage(machine);
        bool final = got < static_cast<size_t>(chunkSize);
        bool parsed = parse.feed(buffer, static_cast<int32_t>(got), final);
        raiseParked(machine, sink);
        if (!parsed || final) return statusOf(parse, parsed);
    }
}

// Runs one parse between the handler's INITIALIZE and TERMINATE and answers its status.
// feed(parse, sink) hands the document to the parser and answers the status; the events'
// STRINGs live in strings until TERMINATE has been sent.
template <typename Feed>
void answerHandlerParse(qel::Machine* machine, qel::NativeSlots& strings, Feed&& feed) {
    sendToHandler(machine, Q_INITIALIZE);
    HandlerSink sink(machine, strings[0]);
    markly::XmlParse parse(sink);
    if (!parse.ok()) fqJump(machine, qel::kOutOfMemory);
    int32_t status = feed(parse, sink);
    sendToHandler(machine, Q_TERMINATE);
    strings.pop();
    qel::fqAnswer(machine, qel::makeInteger(status));
}

} // namespace

// ParseFile(handler, path): INTEGER status.
QEL_NATIVE(cXMLParseFile) {
    qel::NativeSlots strings(machine, kStringSlots);
    markly::RunningParse running;
    Value buffer = qel::fqSendFor(machine, qel::kTagPointer, Q_GETBUFFER, qel::fqFetch(machine, Q_OXMLTOOL));
    int32_t chunkSize = qel::integerOf(
        qel::fqSendFor(machine, qel::kTagInteger, Q_GETBUFFERSIZE, qel::fqFetch(machine, Q_OXMLTOOL)));
    if (buffer.payload == 0) fqJump(machine, qel::kOutOfMemory);
    uint32_t length = 0;
    auto* bytes = static_cast<char*>(fqLookupBuffer(machine, buffer.payload, &length));
    // A chunk below one byte would never end the loop; one beyond the buffer would overrun it.
    if (chunkSize < 1 || static_cast<uint32_t>(chunkSize) > length) fqJump(machine, qel::kRuntimeFailure);

    OwnedFile file;
    answerHandlerParse(machine, strings, [&](markly::XmlParse& parse, const HandlerSink& sink) {
        char path[kPathBufferSize];
        pathArgument(machine, 2, path);
        file.reset(std::fopen(path, "r"));
        return file ? parseFile(machine, file.get(), parse, sink, bytes, chunkSize) : kCannotOpen;
    });
}

// ParseURLBuffer(handler, buffer): INTEGER status. The bytes are copied first: a handler
// may release the buffer they came from while the parse runs.
QEL_NATIVE(cXMLParseURLBuffer) {
    qel::NativeSlots strings(machine, kStringSlots);
    Value data = qel::fqSendFor(machine, qel::kTagPointer, Q_GETDATA, argumentOf(machine, 2));
    int32_t size =
        qel::integerOf(qel::fqSendFor(machine, qel::kTagInteger, Q_GETSIZE, argumentOf(machine, 2)));
    if (data.payload == 0) fqJump(machine, qel::kOutOfMemory);
    uint32_t length = 0;
    auto* bytes = static_cast<const uint8_t*>(fqLookupBuffer(machine, data.payload, &length));
    if (size < 0 || static_cast<uint32_t>(size) > length) fqJump(machine, qel::kRuntimeFailure);
    std::vector<char> document(bytes, bytes + size);
    size_t start = 0;
    if (size > 2 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) start = 3;

    answerHandlerParse(machine, strings, [&](markly::XmlParse& parse, const HandlerSink& sink) {
        collectGarbage(machine);
        bool parsed =
            parse.feed(document.data() + start, static_cast<int32_t>(document.size() - start), true);
        raiseParked(machine, sink);
        return statusOf(parse, parsed);
    });
}

// TestFile(path): BOOLEAN.
QEL_NATIVE(cXMLTestFile) {
    char path[kPathBufferSize];
    pathArgument(machine, 1, path);
    OwnedFile file(std::fopen(path, "r"));
    qel::fqAnswer(machine, qel::makeBoolean(file != nullptr));
}

// EscapeText(text, mode): a new STRING.
QEL_NATIVE(oXMLToolEscapeText) {
    int32_t mode = 0;
    if (qel::integerOf(machine->frame->slots[qel::kSlotCount]) > 1)
        mode = qel::integerOf(qel::fqArgument(machine, 2, qel::kTagInteger));
    machine->accumulator = qel::fqArgument(machine, 1, qel::kTagObject);
    if (markly::gBuffer.block == nullptr) fqJump(machine, qel::kOutOfMemory);
    auto* buffer = static_cast<uint8_t*>(markly::gBuffer.block);
    int32_t length = fqToString(machine, reinterpret_cast<char*>(buffer), markly::kReadBufferSize);
    std::string escaped = markly::escapeText(std::span<const uint8_t>(buffer, static_cast<size_t>(length)),
                                             markly::escapeModeOf(mode));
    fqFromString(machine, escaped.data(), static_cast<int32_t>(escaped.size()));
    qel::fqAnswer(machine, machine->accumulator);
}

QEL_NATIVE(oXMLToolGetBuffer) {
    qel::fqAnswer(machine, qel::makeValue(qel::kTagPointer, markly::gBuffer.id));
}

QEL_NATIVE(oXMLToolGetBufferSize) {
    qel::fqAnswer(machine, qel::makeInteger(markly::gBuffer.block != nullptr ? markly::kReadBufferSize : 0));
}

QEL_NATIVE(oXMLToolInitializeBuffer) {
    markly::initializeReadBuffer(machine);
    qel::fqAnswer(machine, gqVoid);
}

QEL_NATIVE(oXMLToolTerminateBuffer) {
    markly::terminateReadBuffer(machine);
    qel::fqAnswer(machine, gqVoid);
}
