// Searching a buffer's records.
#include "field/records.h"

#include <cstring>

namespace scribl::records {

// Compares at whole strides of the record's size, so a trailing partial record is ignored; an
// empty record leaves early, before its size becomes a divisor.
int32_t findRecord(std::span<const uint8_t> data, std::span<const uint8_t> record) {
    if (record.empty()) return -1;
    size_t count = data.size() / record.size();
    for (size_t index = 0; index < count; ++index)
        if (std::memcmp(data.data() + index * record.size(), record.data(), record.size()) == 0)
            return static_cast<int32_t>(index);
    return -1;
}

} // namespace scribl::records
