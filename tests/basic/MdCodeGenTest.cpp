// The compiler's code buffer and code generator: instructions, statement
// markers, forward references of labels and the limit of the code size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MdTestRun.h"
#include "basic/MdCodeGen.h"
#include "basic/MdOpCode.h"
#include "basic/MdParser.h"

namespace {

// Drives the code generator through a parser context without parsing source text: the tests set
// the current procedure, line and column by hand, emit instructions and inspect the bytes. Labels
// used before their definition are linked through their operands and filled in once the address is
// known, so several tests follow such chains. Errors go to a collecting link that lets the work
// continue, which allows one test to see several. The members depend on their order: the context
// is created last and destroyed first, while the library and error link it works with still exist.
// The last test goes further and turns such a context into an image that is loaded and run.
struct Compile {
    BASICDLL dll;
    MDXREF<MONDREL> lib{new MONDREL};
    struct Collect : MDERRORLINK {
        std::vector<uint16_t> codes;
        std::string texts;
        bool OnError(MONDREL& l) override {
            codes.push_back(l.GetErrorCode());
            texts += l.GetErrorText().GetStr();
            return true;
        }
    } errors;
    std::unique_ptr<MDPARSER> context;
    Compile() {
        lib->SetErrorLink(&errors);
        context = std::make_unique<MDPARSER>(lib.get(), false);
    }
    MDCODEGEN& gen() { return *context->codegen; }
    MDBUFFER& code() { return context->codegen->GetBuffer(); }
};

TEST(MdCodeGen, ForwardAndBackwardJumpsReachTheirLabel) {
    Compile c;
    MDSYMDEF* proc = c.context->procedurePool->ADD(String("Main"), MDSYM_PROCEDURE);
    // Labels are kept with the current procedure, so it has to be set before the first label is
    // defined or used.
    c.context->currentProcedure = proc;
    c.context->DEFINELABEL(String("top"));
    // The fill level of the buffer is the address of the next instruction, and therefore the value
    // of a label defined here.
    const uint16_t top = c.code().Used();
    std::vector<uint16_t> at;
    for (int i = 0; i < 3; ++i) {
        c.gen().GEN(MD_NOP);
        // GEN returns the position of the operand, not of the opcode. With one byte for NOP and
        // three for JUMP, the operands lie at top + 2, top + 6 and top + 10.
        at.push_back(c.gen().GEN(MD_JUMP, c.context->USELABEL(String("Done"))));
    }
    // The label is already known, so no chain is needed; its name matches in any case. The operand
    // lies at top + 13, which makes "done" top + 15.
    const uint16_t back = c.gen().GEN(MD_JUMP, c.context->USELABEL(String("TOP")));
    c.context->DEFINELABEL(String("done"));
    const uint16_t done = c.code().Used();
    for (uint16_t operand : at) EXPECT_EQ(c.code().Word(operand), done);
    EXPECT_EQ(c.code().Word(back), top);
    // A jump after the definition takes the address directly.
    const uint16_t later = c.gen().GEN(MD_JUMP, c.context->USELABEL(String("Done")));
    EXPECT_EQ(c.code().Word(later), done);
    // Reports labels that were used but not defined; all are resolved here, so the list stays
    // empty.
    proc->labels->CHECKLABELS();
    EXPECT_TRUE(c.errors.codes.empty());
}

TEST(MdCodeGen, LabelsBelongToOneProcedure) {
    Compile c;
    MDSYMDEF* a = c.context->procedurePool->ADD(String("A"), MDSYM_PROCEDURE);
    MDSYMDEF* b = c.context->procedurePool->ADD(String("B"), MDSYM_PROCEDURE);
    c.context->currentProcedure = a;
    c.context->DEFINELABEL(String("here"));
    // One error is reported per statement. Without a new statement between the steps, a later
    // error would be swallowed by an earlier one.
    c.context->NewStatement();
    c.context->currentProcedure = b;
    c.context->DEFINELABEL(String("Here"));
    c.context->NewStatement();
    c.gen().GEN(MD_JUMP, c.context->USELABEL(String("here")));
    c.context->NewStatement();
    c.gen().GEN(MD_JUMP, c.context->USELABEL(String("nowhere")));
    b->labels->CHECKLABELS();
    // "Here" in B repeats a name of A and is refused with 959. That leaves both jumps of B without
    // a target, hence 963 twice: A's label is not reachable from B.
    EXPECT_EQ(c.errors.codes, (std::vector<uint16_t>{959, 963, 963}));
    EXPECT_NE(c.errors.texts.find("nowhere"), std::string::npos);
}

TEST(MdCodeGen, AStatementMarkerPrecedesOnlyItsFirstInstruction) {
    Compile c;
    c.context->line = 4;
    c.context->startColumn = 2;
    c.gen().SETSTMNT();  // a statement without code
    c.context->line = 5;
    c.context->startColumn = 6;
    c.gen().SETSTMNT();
    c.gen().GEN(MD_NOP);
    c.gen().GEN(MD_NOP);
    const std::vector<uint8_t> expected = {MD_STMNT, 5, 0, 6, 0, MD_NOP, MD_NOP};
    EXPECT_EQ(std::vector<uint8_t>(c.code().Data(), c.code().Data() + c.code().Used()), expected);
}

TEST(MdCodeGen, CodeStopsBelow0xFF00Bytes) {
    Compile c;
    uint32_t written = 0;
    while (c.code().PutByte(0)) ++written;
    // 0xFC00 is 64512 bytes, so each position in the code fits a 16-bit address.
    EXPECT_EQ(written, 0xFC00u);
    EXPECT_EQ(c.errors.codes, std::vector<uint16_t>{978});
    EXPECT_TRUE(c.context->abort);
    // The code is dropped on overflow, and the buffer refuses further bytes instead of starting
    // again at 0.
    EXPECT_EQ(c.code().Used(), 0);
    EXPECT_FALSE(c.code().PutByte(0));
}

TEST(MdCodeGen, ABrokenChainIsAnInternalError) {
    Compile c;
    // The operand of an unresolved jump is read as a link to the previous one. This link leads
    // outside the buffer, and CHAIN must report that instead of following it.
    const uint16_t head = c.gen().GEN(MD_JUMP, 0x4000);  // a link past the code
    c.code().CHAIN(head);
    EXPECT_EQ(c.errors.codes, std::vector<uint16_t>{51});
    // Chains made by the generator are followed to their end.
    MDBUFFER buffer(1);
    // No memory is taken before the first byte is written.
    EXPECT_EQ(buffer.Capacity(), 0);
    buffer.PutByte(MD_JUMP);
    // A link of 0 ends the chain. It cannot be a real link, since an opcode always precedes its
    // operand.
    buffer.PutWord(0);
    buffer.PutByte(MD_JUMP);
    // The second operand, at position 4, links to the first one at position 1.
    buffer.PutWord(1);
    EXPECT_EQ(buffer.Capacity(), 16);
    // Starting at 4, the chain leads to 1 and ends at the 0 there. Both words receive the current
    // fill level, 6.
    buffer.CHAIN(4);
    EXPECT_EQ(buffer.Word(1), 6);
    EXPECT_EQ(buffer.Word(4), 6);
    // Pads from 6 up to the next multiple of 8.
    buffer.ALIGN(8);
    EXPECT_EQ(buffer.Used(), 8);
}

}  // namespace

namespace {

TEST(MdCodeGen, TheImageOfAModuleRuns) {
    MdTestRun run;
    // The context lives only inside this lambda, so the image that leaves it must stand on its
    // own.
    auto image = [&] {
        MDPARSER context(&run.Library(), false);
        MDCODEGEN& gen = *context.codegen;
        // A module variable, a private helper without body, and Main.
        context.modulePool->ADD(String("Counter"), MDSYM_VARIABLE)->SETTYPE(MDXLONG);
        // Declared but without DEFINE, as a call to an unknown procedure would leave it; it must
        // not appear among the publics.
        context.procedurePool->ADD(String("Helper"), MDSYM_PROCEDURE);
        MDSYMDEF* hidden = context.procedurePool->ADD(String("Hidden"), MDSYM_PROCEDURE);
        hidden->procedureFlags &= uint8_t(~MDPROCF_PUBLIC);
        // Ties the procedure to the current code position, so it must come directly before its
        // first instruction.
        hidden->DEFINE();
        gen.GEN(MD_LEAVE);
        MDSYMDEF* main = context.procedurePool->ADD(String("Main"), MDSYM_PROCEDURE);
        main->locals->ADD(String("i"), MDSYM_VARIABLE)->SETTYPE(MDXINTEGER);
        main->firstLine = 1;
        main->lastLine = 3;
        context.currentProcedure = main;
        main->DEFINE();
        context.line = 2;
        context.startColumn = 2;
        gen.SETSTMNT();
        gen.GEN(MD_STRING, context.imageStrings->ADD(String("Hallo"), true));
        // Jumps over the second text. "Hallo" stays on the stack across the jump and is taken by
        // the PRINT after "out".
        gen.GEN(MD_JUMP, context.USELABEL(String("out")));
        gen.GEN(MD_STRING, context.imageStrings->ADD(String("nie"), true));
        gen.GEN(MD_PRINT);
        context.DEFINELABEL(String("out"));
        gen.GEN(MD_PRINT);
        gen.GEN(MD_LEAVE);
        return gen.SAVE(context);
    }();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->VERIFY(), 0);
    // Main is the one public; Hidden has its body but is not public.
    ASSERT_EQ(image->GetPublicCount(), 1);
    EXPECT_STREQ(image->GetPublicName(0).GetStr(), "Main");
    uint16_t first = 0, last = 0;
    ASSERT_TRUE(image->GetLineRange(0, first, last));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 3);
    // The module pool; parameter pools of Hidden and Main (their results)
    // and the local pool of Main.
    EXPECT_EQ(image->GetPoolCount(), 4);
    // The module has an empty source, so the run depends on the image alone.
    MDMODULE* module = run.Library().MAKEMODULE(String("Modul1"), String());
    ASSERT_TRUE(module->SETIMAGE(std::move(image)));
    EXPECT_EQ(run.Call("Main"), "Hallo");
    EXPECT_EQ(run.errors.code, 0);
}

}  // namespace
