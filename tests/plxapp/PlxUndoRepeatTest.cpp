// Repeat on the undo manager: the repeated action stays below the action its
// repeat records, and it survives (or goes) with the list it belongs to.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plxapp/PlxUndoManager.h"

namespace {

// An action whose repeat records a new action named after it, or clears the
// manager (as a change that records nothing does).
class Recording : public PlxUndoAction {
public:
    enum Kind { RECORDS, CLEARS, NO_REPEAT };
    Recording(PlxUndoManager& rManager, std::string aName, Kind e, std::vector<std::string>& rLog)
        : rManager_(rManager), aName_(std::move(aName)), e_(e), rLog_(rLog) {}
    ~Recording() override { rLog_.push_back("~" + aName_); }
    void Undo() override {}
    void Redo() override {}
    bool CanRepeat() const override { return e_ != NO_REPEAT; }
    void Repeat() override {
        if (e_ == CLEARS)
            rManager_.Clear();
        else
            rManager_.AddUndoAction(std::make_unique<Recording>(rManager_, aName_ + "'", RECORDS, rLog_));
    }
    String GetComment() const override { return String(aName_.c_str()); }

private:
    PlxUndoManager& rManager_;
    std::string aName_;
    Kind e_;
    std::vector<std::string>& rLog_;
};

std::string Comment(const String& r) { return std::string(r.GetStr(), r.Len()); }

}  // namespace

TEST(PlxUndoRepeatTest, RepeatedActionStaysBelowItsRepeat) {
    std::vector<std::string> aLog;
    PlxUndoManager aManager(20);
    aManager.AddUndoAction(std::make_unique<Recording>(aManager, "a", Recording::RECORDS, aLog));
    aManager.AddUndoAction(std::make_unique<Recording>(aManager, "b", Recording::RECORDS, aLog));
    ASSERT_TRUE(aManager.Undo());
    EXPECT_EQ(aManager.GetRedoActionCount(), 1u);
    EXPECT_EQ(Comment(aManager.GetRepeatActionComment()), "a");
    ASSERT_TRUE(aManager.Repeat());
    // The repeat is a new command: the undone one is gone.
    EXPECT_EQ(aManager.GetRedoActionCount(), 0u);
    EXPECT_EQ(aLog, (std::vector<std::string>{"~b"}));
    EXPECT_EQ(aManager.GetUndoActionCount(), 2u);
    EXPECT_EQ(Comment(aManager.GetUndoActionComment()), "a'");
    ASSERT_TRUE(aManager.Undo());
    EXPECT_EQ(Comment(aManager.GetUndoActionComment()), "a");
}

TEST(PlxUndoRepeatTest, FullListDropsTheOldestNotTheRepeated) {
    // Under the sanitizer a use after free shows here: the repeat's own
    // action pushes the oldest out while the repeated one still runs.
    std::vector<std::string> aLog;
    PlxUndoManager aManager(1);
    aManager.AddUndoAction(std::make_unique<Recording>(aManager, "a", Recording::RECORDS, aLog));
    ASSERT_TRUE(aManager.Repeat());
    EXPECT_EQ(aManager.GetUndoActionCount(), 1u);
    EXPECT_EQ(Comment(aManager.GetUndoActionComment()), "a'");
    EXPECT_EQ(aLog, (std::vector<std::string>{"~a"}));
}

TEST(PlxUndoRepeatTest, RepeatThatClearsDropsTheRepeatedToo) {
    std::vector<std::string> aLog;
    PlxUndoManager aManager(20);
    aManager.AddUndoAction(std::make_unique<Recording>(aManager, "x", Recording::RECORDS, aLog));
    aManager.AddUndoAction(std::make_unique<Recording>(aManager, "c", Recording::CLEARS, aLog));
    ASSERT_TRUE(aManager.Repeat());
    EXPECT_EQ(aManager.GetUndoActionCount(), 0u);
    EXPECT_EQ(aLog, (std::vector<std::string>{"~x", "~c"}));
}

TEST(PlxUndoRepeatTest, WhatCannotRepeatIsRefused) {
    std::vector<std::string> aLog;
    PlxUndoManager aManager(20);
    EXPECT_FALSE(aManager.CanRepeat());
    EXPECT_FALSE(aManager.Repeat());
    aManager.AddUndoAction(std::make_unique<Recording>(aManager, "n", Recording::NO_REPEAT, aLog));
    EXPECT_FALSE(aManager.CanRepeat());
    EXPECT_TRUE(aManager.GetRepeatActionComment().IsEmpty());
    EXPECT_FALSE(aManager.Repeat());
    EXPECT_EQ(aManager.GetUndoActionCount(), 1u);
}
