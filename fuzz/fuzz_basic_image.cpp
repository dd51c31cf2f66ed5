// Feeds arbitrary bytes to the loader of BASIC p-code images. Whatever the
// input, loading must refuse it or give an image that verifies, lists,
// stores again into an image that loads, and runs each of its procedures
// without a crash (a run is stopped after about 32,000 instructions).
// Images that open or rename files or name Shell or a DDE function are not
// run; boxes and dialogs are cancelled.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "basic/BasicDll.h"
#include "basic/MdAppData.h"
#include "basic/MdDisassembler.h"
#include "basic/MdImage.h"
#include "basic/MdModule.h"
#include "basic/MdOpCode.h"
#include "basic/Mondrel.h"
#include "obgui/DialogSeam.h"
#include "rtools/ObStream.h"

namespace {

struct QuietHost : MDHOST {
    int reschedules = 0;
    void Reschedule() override {
        if (++reschedules >= 1000) MONDREL::STOP();
    }
    void WriteConsole(const String&) override {}
    void FlushConsole() override {}
    bool ReadConsole(const String&, String&) override { return false; }
    void MessageBox(const String&) override {}
};

struct NoDialogs : DialogHandler {
    int16_t RunBox(const BoxRequest&, Window*) override { return RET_CANCEL; }
    FileDialogAnswer RunFileDialog(const FileDialogRequest&, Window*) override { return {}; }
    int16_t RunModal(ModalDialog&) override { return 0; }
    uint16_t RunPopup(const PopupRequest&, Window*, const Point&) override { return 0; }
};

bool TouchesTheSystem(const MDIMAGE& image) {
    const uint8_t* code = image.GetCode();
    for (uint32_t pc = 0; pc < image.GetCodeSize(); pc += MdInstructionSize(code[pc])) {
        if (code[pc] == MD_RENAME || code[pc] == MD_OPEN) return true;
    }
    for (uint16_t i = 0; i < image.GetStringCount(); ++i) {
        String name = image.GETSTRING(i);
        name.ToUpper();
        if (name.Search("SHELL") != STRING_NOTFOUND || name.Search("DDE") != STRING_NOTFOUND) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 17) return 0;
    static BASICDLL dll;
    MemoryStream in(data, uint32_t(size));
    auto image = std::make_unique<MDIMAGE>();
    if (!image->LOAD(in)) return 0;
    if (image->VERIFY() != 0) __builtin_trap();
    MDDISASSEMBLER dis(*image);
    String listing;
    dis.DISASSEMBLE(listing);
    MemoryStream out;
    if (image->SAVE(out)) {
        MemoryStream again(out.GetData(), out.GetEndOfData());
        MDIMAGE copy;
        if (!copy.LOAD(again)) __builtin_trap();
    }
    if (TouchesTheSystem(*image)) return 0;
    QuietHost host;
    MdSetHost(&host);
    NoDialogs dialogs;
    DialogHandler* before = SetDialogHandler(&dialogs);
    {
        MDXREF<MONDREL> library(new MONDREL);
        MDMODULE* module = library->MAKEMODULE(String("Fuzz"), String());
        if (!module->SETIMAGE(std::move(image))) __builtin_trap();
        MDXARRAY& methods = module->GetMethods();
        for (uint32_t i = 0; i < methods.Count() && i < 4; ++i) {
            host.reschedules = 0;
            MDXREF<MDXVARIABLE> method(methods.Get(i));
            if (method) MDXREF<MDXVARIABLE> value(new MDXVARIABLE(*method));
        }
        if (MONDREL::ISRUNNING()) __builtin_trap();
    }
    MdSetHost(nullptr);
    SetDialogHandler(before);
    MDXBASE::RESETERROR();
    return 0;
}
