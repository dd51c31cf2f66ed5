// Writes the seeds of fuzz_object_model: stored variables, an array and an
// object with properties, written by the object model's own store. Usage:
// make_object_model_seeds <folder>.
#include <cstdio>
#include <vector>

#include "SeedWriter.h"
#include "plxcore/MdxBase.h"
#include "plxcore/MdxObject.h"
#include "plxcore/MdxVariable.h"
#include "rtools/ObStream.h"

namespace {

// Stores a number, a text, an array and an object as separate seeds, each through the static Store
// of their common base class. The object comes last because one of its properties refers to the
// array, so its seed has an object nested in another. A failed store is only reported, and the
// bytes written so far are still used.
std::vector<uint8_t> Stored(const MDXBASE& object) {
    MemoryStream out;
    if (!MDXBASE::Store(out, object)) std::fprintf(stderr, "an object did not store\n");
    return SeedBytes(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    std::vector<std::vector<uint8_t>> seeds;
    MDXREF<MDXVARIABLE> number(new MDXVARIABLE(MDXDOUBLE));
    number->PUTDOUBLE(2.5);
    seeds.push_back(Stored(*number));
    MDXREF<MDXVARIABLE> text(new MDXVARIABLE(MDXSTRING));
    // The literal is split because a hex escape takes every hex digit that follows: in one piece,
    // \xDF and the e would be read as \xDFe.
    text->PUTSTRING(
        String("Gr\xFC\xDF"
               "e"));
    seeds.push_back(Stored(*text));

    MDXREF<MDXARRAY> dims(new MDXARRAY(MDXDOUBLE));
    // The bounds -1 to 1 give three elements. The 2 passed to Get lies outside them, so it is a
    // position and not a subscript.
    dims->AddDim(-1, 1);
    dims->Get(2)->PUTDOUBLE(0.25);
    seeds.push_back(Stored(*dims));

    MDXREF<MDXOBJECT> o(new MDXOBJECT(String("Dokument")));
    o->SetName(String("Doc1"));
    o->Make(String("Betrag"), MDXCLASS_PROPERTY, MDXCURRENCY)->PUTCURRENCY(-123456789);
    o->Make(String("Name"), MDXCLASS_PROPERTY, MDXSTRING)->PUTSTRING(String("\xC4"));
    o->Make(String("Liste"), MDXCLASS_PROPERTY, MDXOBJECTTYPE)->PUTOBJECT(dims.get());
    seeds.push_back(Stored(*o));
    return WriteSeeds(argv[1], seeds);
}
