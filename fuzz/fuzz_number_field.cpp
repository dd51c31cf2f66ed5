// The number fields of the dialogs (widths, heights, margins, counts): the
// first bytes set the field (decimal digits, unit, limits), the rest is what
// the user types, split at 0 bytes into several entries, each followed by a
// spin step. After each entry the value lies within the limits, and what the
// field shows reads back as the value.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "obgui/Controls.h"
#include "rtools/String.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 512) return 0;
    static const int64_t kLimits[] = {0, 1, 100, 255, 8192, 32767, 1000000, int64_t(1) << 40};
    const uint16_t digits = data[0] % 5;
    const FieldUnit unit = FieldUnit(data[1] % 6);
    const int64_t max = kLimits[data[2] % 8];
    const int64_t min = data[3] & 0x80 ? -kLimits[(data[3] >> 4) & 7] : kLimits[(data[3] >> 4) & 7] % (max + 1);
    MetricField field(nullptr, 1);
    field.SetDecimalDigits(digits);
    field.SetUnit(unit);
    field.SetMin(min);
    field.SetMax(max);
    field.SetSpinSize(1 + (data[3] & 0x0F));
    data += 4, size -= 4;
    while (size) {
        const void* zero = std::memchr(data, 0, size);
        const size_t len = zero ? size_t(static_cast<const uint8_t*>(zero) - data) : size;
        const String text(reinterpret_cast<const char*>(data), uint16_t(len));
        field.Type(text);
        if (field.GetValue() < field.GetMin() || field.GetValue() > field.GetMax()) abort();
        int64_t back = 0;
        if (!field.ParseText(field.FormatValue(field.GetValue()), back) || back != field.GetValue()) abort();
        const uint8_t step = len < size ? data[len + 1 < size ? len + 1 : len] : 0;
        switch (step % 5) {
        case 0:
            field.Up();
            break;
        case 1:
            field.Down();
            break;
        case 2:
            field.First();
            break;
        case 3:
            field.Last();
            break;
        default:
            break;
        }
        if (field.GetValue() < field.GetMin() || field.GetValue() > field.GetMax()) abort();
        (void)field.GetValue(FUNIT_TWIP);
        const size_t used = zero ? len + 1 : len;
        data += used, size -= used;
    }
    return 0;
}
