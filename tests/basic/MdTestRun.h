// Runs a program of the test assembler in a library of its own and collects
// what it printed and the error it stopped with.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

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

// What bwbasic (the Debian package) prints for the program text, without
// its banner and prompt; empty when bwbasic is not installed. The program
// runs in a folder of its own, which it may write.
inline std::string MdBwbasicOutput(const std::string& program) {
    if (std::system("command -v bwbasic >/dev/null 2>&1") != 0) return std::string();
    char dir[] = "/tmp/mdbwXXXXXX";
    if (!::mkdtemp(dir)) return std::string();
    const std::string file = std::string(dir) + "/p.bas";
    std::ofstream(file) << program;
    const std::string command =
        "cd " + std::string(dir) + " && timeout 10 bwbasic p.bas </dev/null >out.txt 2>&1; cat out.txt; rm -rf " + dir;
    std::string text, all;
    if (FILE* f = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) all.append(buffer, n);
        ::pclose(f);
    }
    // The banner is four lines; the prompt at the end goes.
    size_t at = 0;
    for (int i = 0; i < 4 && at != std::string::npos; ++i) at = all.find('\n', at) == std::string::npos ? std::string::npos : all.find('\n', at) + 1;
    if (at != std::string::npos) text = all.substr(at);
    const std::string prompt = "bwBASIC: ";
    if (text.size() >= prompt.size() && text.compare(text.size() - prompt.size(), prompt.size(), prompt) == 0)
        text.erase(text.size() - prompt.size());
    return text;
}
