// The importers' target over qel: the field in a native's call slot, its four buffers and
// the item being made in stack slots the native pushed, every step a message send.
#pragma once

#include "importers/import_target.h"
#include "plugin/native_frame.h"
#include "qel/machine.h"

namespace scribl::importers {

// The stack slots an import keeps: the four buffers, then the item being made.
enum ImportSlot { kTextSlot, kParagraphSlot, kStyleSlot, kBlockSlot, kItemSlot, kImportSlotCount };

class QelImportTarget final : public ImportTarget {
  public:
    // field: the native's call slot of the field; slots: kImportSlotCount pushed slots.
    QelImportTarget(qel::Machine* machine, const qel::Value* field, qel::Value* slots)
        : machine_(machine), field_(field), slots_(slots) {}

    [[noreturn]] void fail(int32_t code) override;
    int32_t textSize() override;
    void appendText(std::span<const uint8_t> bytes) override;
    std::vector<uint8_t> readText(int32_t offset, int32_t count) override;
    void clearTextAndRecords() override;
    int32_t findOrAppendParagraph(std::span<const uint8_t> record) override;
    int32_t findOrAppendStyle(std::span<const uint8_t> record) override;
    void editStyles(const std::function<void(std::span<uint8_t>)>& edit) override;
    int32_t blockDataSize() override;
    void setBlockDataSize(int32_t size) override;
    void appendBlock(std::span<const uint8_t> bytes) override;
    void editBlocks(const std::function<void(std::span<uint8_t>)>& edit) override;
    int32_t addHotItem(int32_t from, int32_t to, const std::optional<std::string>& hotText) override;
    void setHotItemEnd(int32_t position, int32_t to) override;
    int32_t addPictureItem() override;
    void setPictureNumber(int32_t position, PictureNumber which, int32_t value) override;
    std::optional<int32_t> pictureNumber(int32_t position, PictureNumber which) override;
    void setPictureUrl(int32_t position, const std::string& url) override;
    int32_t pictureDataSize(int32_t position) override;
    void setPictureDataSize(int32_t position, int32_t size) override;
    void writePictureData(int32_t position, int32_t offset, std::span<const uint8_t> bytes) override;
    HotTextStyle hotTextStyle() override;
    void setTitle(const std::string& utf8) override;
    void setBaseUrl(const std::string& utf8) override;
    int32_t runtimeWidth() override;
    int32_t runtimeHeight() override;
    bool isHeightAdjusterData() override;
    int32_t characterSet() override;
    void setCharacterSet(int32_t code) override;
    std::string encode(int16_t script, std::string_view utf8) override;
    std::string decode(int16_t script, std::string_view bytes) override;

  private:
    qel::Value* slot(ImportSlot which) const { return slots_ + which; }
    // The item at position, left in the item slot.
    void fetchItem(int32_t position);
    int32_t appendItem();
    void editBuffer(const qel::Value* buffer, const std::function<void(std::span<uint8_t>)>& edit);
    void putString(const qel::Value* object, uint16_t field, std::string_view utf8);

    qel::Machine* machine_;
    const qel::Value* field_;
    qel::Value* slots_;
};

// PARSE of an importer: verifies the arguments, creates the field's buffers, runs import
// over a qel target and sends INITIALIZE to the items; on an error it terminates the items
// and the buffers made, sets the four buffer fields to NONE and raises the code again.
void runImport(qel::Machine* machine, void (*import)(ImportTarget&, std::span<uint8_t>));

} // namespace scribl::importers
