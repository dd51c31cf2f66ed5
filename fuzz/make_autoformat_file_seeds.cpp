// Writes the seeds of fuzz_autoformat_file: autoformat files and chart lists
// stored by the program (the target reads every input as both). Usage:
// make_autoformat_file_seeds <folder>.
#include <cstdio>
#include <vector>

#include "SeedWriter.h"
#include "core/TxAttrItems.h"
#include "core/TxDocument.h"
#include "data/TxAutoFormat.h"
#include "data/TxChartRange.h"
#include "obitems/FontItem.h"
#include "rtools/ObStream.h"

namespace {

// Builds three seeds in memory and hands them to WriteSeeds together: an autoformat list as
// constructed, one with an added format, and a chart list with two ranges. Each list goes through
// the Stored overload for its type, which serialises it into a memory stream and returns the
// bytes. A list that does not store is only reported on stderr; its bytes still become a seed and
// the run goes on.
std::vector<uint8_t> Stored(const TxAutoFormat& list) {
    MemoryStream out;
    if (!list.StoreTo(out)) std::fprintf(stderr, "an autoformat list did not store\n");
    return SeedBytes(out);
}

std::vector<uint8_t> Stored(const TxChartList& list) {
    MemoryStream out;
    if (!list.Store(out)) std::fprintf(stderr, "a chart list did not store\n");
    return SeedBytes(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    std::vector<std::vector<uint8_t>> seeds;
    const String nowhere("/nonexistent/seed.afv");
    TxAutoFormat standard(4, 4, false, nowhere);
    seeds.push_back(Stored(standard));
    TxAutoFormat more(4, 4, false, nowhere);
    auto* bunt = new TxAutoFormatData;
    bunt->SetName(String("Bunt"));
    bunt->SetFlag(TXAF_FLAG_OPTION, false);
    bunt->PutHeight(0, FontHeightItem(ATTR_FONT_HEIGHT, 240));
    bunt->PutWeight(5, WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
    // The list takes the raw pointer, and nothing here deletes it afterwards, so bunt must not be
    // a local object.
    more.Insert(bunt);
    seeds.push_back(Stored(more));

    // Declared before charts and therefore destroyed after it: the ranges are given this
    // document's address.
    TxDocument doc;
    doc.MakeTable(0);
    TxChartList charts;
    charts.InsertRange(new TxChartRange(&doc, 0, 1, 0, 3, 4, String("Objekt 1")));
    charts.InsertRange(new TxChartRange(&doc, 0, 0, 2, 0, 3, String("B")));
    seeds.push_back(Stored(charts));
    return WriteSeeds(argv[1], seeds);
}
