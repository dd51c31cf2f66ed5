// Writes the seeds of fuzz_number_field: for fields as the dialogs set them
// up (column widths in cm, row heights in pt, counts, margins in mm), the
// texts the field itself shows for some values, followed by typing slips.
// Usage: make_number_field_seeds <folder>.
#include <cstdio>
#include <string>
#include <vector>

#include "SeedWriter.h"
#include "obgui/Controls.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    // The target's first four bytes: digits, unit, limit index, minimum and spin.
    struct Row {
        uint8_t digits, unit, maxIndex, minSpin;
        int64_t values[3];
    } rows[] = {
        {2, FUNIT_CM, 6, 0x00 | 1, {254, 1000000, 0}},
        {1, FUNIT_POINT, 5, 0x10 | 5, {120, 4095, 1}},
        {0, FUNIT_NONE, 4, 0x10 | 1, {1, 256, 8192}},
        {2, FUNIT_MM, 6, 0x80 | 0x20 | 10, {-500, 2000, 0}},
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const Row& r : rows) {
        MetricField field(nullptr, 1);
        field.SetDecimalDigits(r.digits);
        field.SetUnit(FieldUnit(r.unit));
        field.SetMin(-(int64_t(1) << 40));
        field.SetMax(int64_t(1) << 40);
        std::vector<uint8_t> seed = {r.digits, r.unit, r.maxIndex, r.minSpin};
        for (int64_t v : r.values) {
            const String text = field.FormatValue(v);
            seed.insert(seed.end(), text.GetStr(), text.GetStr() + text.Len());
            seed.push_back(0);
        }
        for (const char* slip : {"1.234,5", "-0,005", "12,5 mm", "abc"}) {
            seed.insert(seed.end(), slip, slip + std::char_traits<char>::length(slip));
            seed.push_back(0);
        }
        seeds.push_back(std::move(seed));
    }
    return WriteSeeds(argv[1], seeds);
}
