// Writes the seeds of fuzz_basic_image: p-code images made by the test
// assembler and stored by the image's own SAVE. Usage:
// make_basic_image_seeds <folder>.
#include <cstdio>
#include <vector>

#include "SeedWriter.h"
#include "basic/MdAssembler.h"
#include "basic/MdImage.h"
#include "rtools/ObStream.h"

namespace {

// Each text is assembled into an image, the image is saved to a memory stream, and the bytes
// become one seed. The programs cover different control flow: a counting loop that adds 1 to 10, a
// division by zero with an error handler that resumes, and a jump list of three targets with a
// subroutine. Labels such as top and done are local to their program, and a new program is added
// here as one more string.
const char* const kPrograms[] = {
    R"(.name Schleife
.src Sub Main
.src   For i = 1 To 10 : s = s + i : Next
.src End Sub
.pool 0 module
.sym s Long
.pool Main local
.sym i Integer
.public Main Variant 1 4
    STMNT 2 3
    LOAD L0 Integer
    CONST 1
    CONST 10
    CONST 1
    INITFOR
top:
    TESTFOR done
    LOAD M0 Long
    LOAD L0 Integer
    PLUS
    STORE M0 Long
    NEXT
    JUMP top
done:
    LEAVE
)",
    R"(.name Fehler
.public Main
    ERRHDL handler
    CONST 1
    CONST 0
    DIV
    PRINT
    LEAVE
handler:
    STRING "Fehler"
    PRINT
    PRCHAR 10
    RESUME 1
)",
    R"(.name Sprung
.public Main Integer
.pool Main param
.sym Main Integer
    CONST 2
    ONJUMP 3
    JUMP a
    JUMP b
    JUMP a
a:  GOSUB sub
b:  CONST 7
    STORE P0 Integer
    LEAVE
sub:
    NUMBER "1.5"
    CVT Double
    RETURN 0
)",
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    std::vector<std::vector<uint8_t>> seeds;
    for (const char* program : kPrograms) {
        MDIMAGE image;
        String error;
        // A program that does not assemble ends the run with its error text. WriteSeeds comes
        // last, so no seed of the earlier programs has been written by then.
        if (!MdAssemble(program, image, error)) {
            std::fprintf(stderr, "%s\n", error.GetStr());
            return 1;
        }
        MemoryStream out;
        if (!image.SAVE(out)) return 1;
        seeds.push_back(SeedBytes(out));
    }
    return WriteSeeds(argv[1], seeds);
}
