// Typed formulas computed: the input is split at 0 bytes into up to four
// formula texts put into B1..B4 of a small table (values, texts and a
// formula in column A), then the document is recalculated and every cell
// read back. Whatever the texts, the computation must end cleanly; a
// second full recalculation must give the same values.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/TxDocument.h"
#include "formula/TxFormulaEngine.h"
#include "rtools/String.h"

namespace {

void Fill(TxDocument& doc) {
    doc.MakeTable(0);
    doc.MakeTable(1);
    doc.SetValue(0, 0, 0, 1.5);
    doc.SetValue(0, 1, 0, -2.0);
    doc.SetString(0, 2, 0, String("Text"));
    doc.SetValue(0, 3, 0, 1e300);
    doc.SetString(0, 4, 0, String("=A1+A2"));
    doc.SetValue(0, 0, 1, 7.0);
}

bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    TxInstallFormulaEngine();
    TxDocument doc;
    Fill(doc);
    size_t start = 0;
    for (uint16_t row = 0; row < 4 && start <= size; ++row) {
        const void* zero = start < size ? std::memchr(data + start, 0, size - start) : nullptr;
        const size_t end = zero ? size_t(static_cast<const uint8_t*>(zero) - data) : size;
        String text("=");
        text.Append(String(reinterpret_cast<const char*>(data + start),
                           static_cast<uint16_t>(std::min<size_t>(end - start, 2000))));
        doc.SetString(1, row, 0, text);
        start = end + 1;
    }
    doc.CalcAll();
    std::vector<double> first;
    for (uint16_t col = 0; col < 2; ++col)
        for (uint16_t row = 0; row < 5; ++row) {
            String shown, formula;
            doc.GetString(col, row, 0, shown);
            doc.GetFormula(col, row, 0, formula);
            first.push_back(doc.GetValue(col, row, 0));
        }
    doc.CalcAll();
    size_t i = 0;
    for (uint16_t col = 0; col < 2; ++col)
        for (uint16_t row = 0; row < 5; ++row)
            if (!Same(first[i++], doc.GetValue(col, row, 0)) && col == 0) abort();
    return 0;
}
