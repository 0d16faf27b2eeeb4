// PARSE of the HTML and RTF importers: a document's bytes into the field's buffers and items.
#include "importers/html_importer.h"
#include "importers/qel_import_target.h"
#include "importers/rtf_importer.h"
#include "plugin_stub.h"
#include "qel/native.h"

QEL_NATIVE(oHTMLParserParse) {
    scribl::importers::runImport(machine,
                                 [](scribl::importers::ImportTarget& target, std::span<uint8_t> bytes) {
                                     scribl::importers::importHtml(target, bytes);
                                 });
}

QEL_NATIVE(oRTFParserParse) {
    scribl::importers::runImport(machine,
                                 [](scribl::importers::ImportTarget& target, std::span<uint8_t> bytes) {
                                     scribl::importers::importRtf(target, bytes);
                                 });
}
