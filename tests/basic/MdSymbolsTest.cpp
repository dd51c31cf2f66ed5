// The compiler's string and symbol pools, default types and constants.
#include <gtest/gtest.h>

#include "MdTestRun.h"
#include "basic/MdParser.h"
#include "basic/MdSymbols.h"

namespace {

// Names and constants share one numbering, and only the comparison differs. "TOTAL" as a name
// finds entry 0, while "total" as a constant has to match exactly and becomes entry 1. A number is
// kept as its text, so 0.5 and the constant "0.5" are both entry 2. GET just past the last entry
// gives null.
TEST(MdStringPool, NamesIgnoreCaseStringConstantsKeepIt) {
    MDSTRINGPOOL pool;
    EXPECT_EQ(pool.ADD(String("Total"), false), 0);
    EXPECT_EQ(pool.ADD(String("TOTAL"), false), 0);
    EXPECT_EQ(pool.ADD(String("total"), true), 1);
    EXPECT_EQ(pool.ADD(String("total"), true), 1);
    EXPECT_EQ(pool.ADD(String("Total"), true), 0);
    EXPECT_EQ(pool.ADDNUMBER(0.5), 2);
    EXPECT_EQ(pool.ADD(String("0.5"), true), 2);
    EXPECT_EQ(pool.ADDNUMBER(1e20), 3);
    EXPECT_STREQ(pool.GET(3)->GetStr(), "1e+20");
    EXPECT_EQ(pool.GET(4), nullptr);
    EXPECT_EQ(pool.Count(), 4);
}

TEST(MdSymPool, ScopesSearchTheirParents) {
    // No library is needed for this; the parser object supplies the pools already linked to each
    // other.
    MDPARSER context(nullptr, false);
    MDSYMPOOL& module = *context.modulePool;
    MDSYMPOOL& procs = *context.procedurePool;
    MDSYMPOOL& global = *context.globalPool;
    MDSYMDEF* g = global.ADD(String("Counter"), MDSYM_VARIABLE);
    MDSYMDEF* m = module.ADD(String("x"), MDSYM_VARIABLE);
    MDSYMDEF* p = procs.ADD(String("Compute"), MDSYM_PROCEDURE);
    EXPECT_EQ(g->scope, 0);
    EXPECT_EQ(m->scope, 1);
    EXPECT_EQ(module.FIND(String("COUNTER")), g);
    EXPECT_EQ(module.FIND(String("compute")), p);
    // The search goes outwards only: the module finds global names, but the global pool does not
    // see those of a module.
    EXPECT_EQ(global.FIND(String("x")), nullptr);
    // Names go to the image's strings once, without regard to case.
    EXPECT_EQ(module.FIND(String("X")), m);
    EXPECT_EQ(module.FINDBYSTRING(m->nameNumber), m);
    // The number counts places within one pool, so x, the module's first symbol, is 0. The
    // nameNumber used above is the place of its name in the image's strings.
    EXPECT_EQ(module.FINDBYNUMBER(0), m);
    EXPECT_EQ(context.imageStrings->ADD(String("COMPUTE"), false), p->nameNumber);

    // A procedure: result variable as parameter 0, public, signature known;
    // its locals find the parameters, then the module's names.
    ASSERT_TRUE(p->parameters && p->locals && p->labels);
    EXPECT_EQ(p->procedureFlags, MDPROCF_PUBLIC | MDPROCF_SIGNATURE);
    MDSYMDEF* result = p->parameters->FINDBYNUMBER(0);
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->name.Equals(String("Compute")));
    EXPECT_EQ(result->scope, 3);
    // Takes number 1, because the result already holds place 0.
    MDSYMDEF* a = p->parameters->ADD(String("a"), MDSYM_VARIABLE);
    MDSYMDEF* local = p->locals->ADD(String("x"), MDSYM_VARIABLE);
    EXPECT_EQ(local->scope, 2);
    EXPECT_EQ(p->locals->FIND(String("a")), a);
    EXPECT_EQ(p->locals->FIND(String("x")), local);  // the local hides the module's x
    // The parameters do not look into the locals, so here x is still the module's.
    EXPECT_EQ(p->parameters->FIND(String("x")), m);
    EXPECT_EQ(p->locals->FIND(String("counter")), g);
}

TEST(MdSymPool, SymbolsOfAnotherProcedureAreNotSeen) {
    MDSTRINGPOOL strings;
    MDSYMPOOL statics(&strings, nullptr);
    statics.SetProcedureId(7);
    MDSYMDEF* mine = statics.ADD(String("n"), MDSYM_VARIABLE);
    // The symbol stays in the pool but carries the id that was set when it was added, 7. Under id
    // 8 it is passed over, and it shows again as soon as 7 is set back.
    statics.SetProcedureId(8);
    EXPECT_EQ(statics.FIND(String("n")), nullptr);
    statics.SetProcedureId(7);
    EXPECT_EQ(statics.FIND(String("n")), mine);
    // A copy keeps its name number and gets the pool's numbering.
    MDSYMPOOL other(&strings, nullptr);
    MDSYMDEF* copy = other.ADDCOPY(*mine);
    EXPECT_EQ(copy->nameNumber, mine->nameNumber);
    EXPECT_EQ(copy->number, 0);
    // The id comes from the receiving pool, where none was set, and not from the symbol copied,
    // which has 7.
    EXPECT_EQ(copy->procedureId, 0);
}

TEST(MdSymDef, DefaultTypesComeFromTheDefTable) {
    MDPARSER context(nullptr, false);
    // The letters count without regard to case: A to C covers bValue as well as Count. Type 0 or 1
    // leaves the choice to the table, and a letter without an entry, like d, gives Variant. A name
    // that begins with an underscore goes by the entry for Z. An explicit type such as Double wins
    // over the table, and a procedure keeps its 1.
    context.DEFINEDEFTYPE(MDXINTEGER, 'A', 'C');
    context.DEFINEDEFTYPE(MDXSTRING, 'z');
    const struct {
        const char* name;
        uint16_t kind;
        uint16_t type;
        uint16_t expected;
    } rows[] = {
        {"bValue", MDSYM_VARIABLE, 1, MDXINTEGER}, {"Count", MDSYM_ARRAY, 0, MDXINTEGER},
        {"d", MDSYM_VARIABLE, 1, MDXVARIANT},      {"_x", MDSYM_VARIABLE, 1, MDXSTRING},
        {"zz", MDSYM_VARIABLE, 1, MDXSTRING},      {"bSub", MDSYM_PROCEDURE, 1, 1},
        {"b", MDSYM_VARIABLE, MDXDOUBLE, MDXDOUBLE},
    };
    for (const auto& row : rows) {
        MDSYMDEF* s = context.modulePool->ADD(String(row.name), row.kind);
        s->SETTYPE(row.type);
        EXPECT_EQ(s->GETTYPE(), row.expected) << row.name;
    }
}

TEST(MdSymDef, TypesFitTheirSymbols) {
    // An Integer symbol accepts Variant and another number type such as Double, but neither String
    // nor Currency.
    MDSYMDEF s;
    s.dataType = MDXINTEGER;
    EXPECT_TRUE(MdTypeFits(s, MDXVARIANT));
    EXPECT_TRUE(MdTypeFits(s, MDXDOUBLE));
    EXPECT_FALSE(MdTypeFits(s, MDXSTRING));
    EXPECT_FALSE(MdTypeFits(s, MDXCURRENCY));
    s.fixedType = MDXSTRING;  // an outside definition wins
    EXPECT_TRUE(MdTypeFits(s, MDXSTRING));
    // A procedure without a data type fits 1; once it has one, here Long, it no longer does.
    MDSYMDEF sub;
    sub.kind = MDSYM_PROCEDURE;
    EXPECT_TRUE(MdTypeFits(sub, 1));
    sub.dataType = MDXLONG;
    EXPECT_FALSE(MdTypeFits(sub, 1));
    // Two Strings of different fixed length do not fit as parameters: 0, for no fixed length,
    // against 10 fails, and 10 against 10 passes.
    MDSYMDEF a, p;
    a.dataType = p.dataType = MDXSTRING;
    p.fixedLength = 10;
    EXPECT_FALSE(MdParameterFits(a, p));
    a.fixedLength = 10;
    EXPECT_TRUE(MdParameterFits(a, p));
}

TEST(MdParser, AConstantDefinedTwiceIsAnError) {
    // Declared first and therefore destroyed last, so it outlives the library and the parser made
    // below.
    BASICDLL dll;
    MDXREF<MONDREL> lib(new MONDREL);
    MdTestErrors errors;
    lib->SetErrorLink(&errors);
    MDPARSER context(lib.get(), false);
    MDSYMDEF* c = context.DEFINECONSTANT(String("Limit"), 2.5);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->value.GetStr(), "2.5");
    EXPECT_EQ(c->kind, MDSYM_CONSTANT);
    // The second definition differs in case and even in type, yet it is the same name. The call
    // returns null rather than the existing symbol, and the message quotes the name as written
    // this time.
    EXPECT_EQ(context.DEFINECONSTANT(String("LIMIT"), String("x")), nullptr);
    EXPECT_EQ(errors.code, 977);
    EXPECT_NE(errors.text.find("LIMIT"), std::string::npos);
}

TEST(MdSymPool, LabelsUsedButNeverDefinedAreReported) {
    BASICDLL dll;
    MDXREF<MONDREL> lib(new MONDREL);
    // Gathers the text of every report in one string, so the test can see which labels were named
    // and which were not.
    struct Collect : MDERRORLINK {
        std::string names;
        bool OnError(MONDREL& l) override {
            names += l.GetErrorText().GetStr();
            names += ';';
            return true;
        }
    } link;
    lib->SetErrorLink(&link);
    MDPARSER context(lib.get(), false);
    MDSYMDEF* p = context.procedurePool->ADD(String("Main"), MDSYM_PROCEDURE);
    // Only this label gets the flag that marks it as defined; the two below stand for labels that
    // a jump has mentioned.
    p->labels->ADD(String("Done"), MDSYM_LABEL)->flags |= MDSYMF_DEFINED;
    p->labels->ADD(String("Missing"), MDSYM_LABEL);
    p->labels->ADD(String("Other"), MDSYM_LABEL);
    p->labels->CHECKLABELS();
    // Both undefined labels count as errors, even though only one of them reaches the error link.
    EXPECT_EQ(context.errorCount, 2);
    // One statement reports once: the End Sub's statement names the first.
    EXPECT_NE(link.names.find("Missing"), std::string::npos) << link.names;
    EXPECT_EQ(link.names.find("Done"), std::string::npos) << link.names;
}

TEST(MdSymPool, ObjectTypesByClassName) {
    MDPARSER context(nullptr, false);
    MDSYMPOOL& types = *context.typePool;
    MDSYMDEF* sheet = types.OBJECTTYPE(String("Sheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GETTYPE(), MDXOBJECTTYPE);
    // Asking again for a known class returns the same symbol, without regard to case, instead of
    // adding a second one.
    EXPECT_EQ(types.OBJECTTYPE(String("SHEET")), sheet);
    context.line = 3;
    context.startColumn = 7;
    MDSYMDEF* anonymous = types.OBJECTTYPE(String());
    EXPECT_STREQ(anonymous->className.GetStr(), "Object");
    EXPECT_EQ(std::string(anonymous->name.GetStr()).rfind("@Obj", 0), 0u);
    context.startColumn = 9;
    EXPECT_NE(types.OBJECTTYPE(String()), anonymous);
}

}  // namespace
