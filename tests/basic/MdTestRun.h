// Runs a program of the test assembler in a library of its own and collects
// what it printed and the error it stopped with.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "basic/BasicDll.h"
#include "basic/MdAppData.h"
#include "basic/MdAssembler.h"
#include "basic/MdModule.h"
#include "basic/MdRuntime.h"
#include "basic/Mondrel.h"

struct MdTestHost : MDHOST {
    std::string console;
    std::deque<std::string> input;
    std::string boxes;
    int reschedules = 0;
    std::function<void()> onReschedule;
    void Reschedule() override {
        ++reschedules;
        if (onReschedule) onReschedule();
    }
    void WriteConsole(const String& text) override { console += text.GetStr(); }
    bool ReadConsole(const String& prompt, String& line) override {
        console += prompt.GetStr();
        if (input.empty()) return false;
        line = String(input.front().c_str());
        input.pop_front();
        return true;
    }
    void MessageBox(const String& text) override { boxes += text.GetStr(); }
};

struct MdTestErrors : MDERRORLINK, MDBREAKLINK {
    uint16_t code = 0, line = 0, column1 = 0, column2 = 0;
    int reports = 0;
    std::string text;
    std::string breaks;  // "B3 " for a breakpoint on line 3, "S3 " for a step
    uint16_t breakAnswer = MD_BREAK_NOCHANGE;
    bool OnError(MONDREL& lib) override {
        ++reports;
        code = lib.GetErrorCode();
        line = lib.GetErrorLine();
        column1 = lib.GetErrorColumn1();
        column2 = lib.GetErrorColumn2();
        text = lib.GetErrorText().GetStr();
        return false;
    }
    uint16_t OnBreak(MONDREL& lib) override {
        breaks += (lib.IsBreak() ? "B" : "S") + std::to_string(lib.GetErrorLine()) + " ";
        return breakAnswer;
    }
};

class MdTestRun {
public:
    MdTestRun() : library_(new MONDREL) {
        MdSetHost(&host);
        library_->SetErrorLink(&errors);
        library_->SetBreakLink(&errors);
    }
    ~MdTestRun() { MdSetHost(nullptr); }

    MONDREL& Library() { return *library_; }

    // Assembles the program into a new module; null when it does not.
    MDMODULE* Module(const char* program, const char* name = "Modul1") {
        auto image = std::make_unique<MDIMAGE>();
        String error;
        if (!MdAssemble(program, *image, error)) {
            ADD_FAILURE() << error.GetStr();
            return nullptr;
        }
        MDMODULE* module = library_->MAKEMODULE(String(name), image->GetSource());
        if (!module->SETIMAGE(std::move(image))) ADD_FAILURE() << "the image does not verify";
        return module;
    }

    // Reads the method's value as the host does; the console text.
    std::string Run(const char* program, const char* method = "Main") {
        if (!Module(program)) return "?";
        return Call(method);
    }
    std::string Call(const char* method) {
        // A use of the method for the read: the run may replace the image.
        MDXREF<MDXVARIABLE> m(library_->FIND(String(method), MDXCLASS_METHOD));
        if (!m) {
            ADD_FAILURE() << "no method " << method;
            return "?";
        }
        result = MDXREF<MDXVARIABLE>(new MDXVARIABLE(*m));
        return host.console;
    }

    MdTestHost host;
    MdTestErrors errors;
    MDXREF<MDXVARIABLE> result;

private:
    BASICDLL dll_;
    MDXREF<MONDREL> library_;
};
