/*
 * Adds 25 numbered actions to an undo manager, undoes until nothing is left and redoes one,
 * checking the limit of twenty and the end of the redo chain. Each action writes its number to a
 * log owned by the test, whose order shows what ran. The actions keep a reference to that log, so
 * it is declared before the manager.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plxapp/PlxUndoManager.h"

namespace {

class CountingAction : public PlxUndoAction {
public:
    CountingAction(std::vector<std::string>& rLog, int n) : rLog_(rLog), n_(n) {}
    void Undo() override { rLog_.push_back("undo " + std::to_string(n_)); }
    void Redo() override { rLog_.push_back("redo " + std::to_string(n_)); }
    String GetComment() const override { return String(int32_t(n_)); }

private:
    std::vector<std::string>& rLog_;
    int n_;
};

TEST(PlxUndoManagerTest, KeepsTheNewestTwenty) {
    std::vector<std::string> aLog;
    PlxUndoManager aManager;
    EXPECT_EQ(aManager.GetMaxUndoActionCount(), 20);
    for (int i = 1; i <= 25; ++i) aManager.AddUndoAction(std::make_unique<CountingAction>(aLog, i));
    EXPECT_EQ(aManager.GetUndoActionCount(), 20);
    EXPECT_EQ(aManager.GetUndoActionComment(), "25");
    // Undo answers false once nothing is left, which ends the loop.
    while (aManager.Undo()) {
    }
    EXPECT_EQ(aLog.size(), 20u);
    EXPECT_EQ(aLog.front(), "undo 25");
    EXPECT_EQ(aLog.back(), "undo 6");  // 1..5 were dropped
    EXPECT_EQ(aManager.GetRedoActionCount(), 20);
    EXPECT_TRUE(aManager.Redo());
    EXPECT_EQ(aLog.back(), "redo 6");
    // A new action ends the redo chain.
    aManager.AddUndoAction(std::make_unique<CountingAction>(aLog, 99));
    EXPECT_EQ(aManager.GetRedoActionCount(), 0);
    EXPECT_FALSE(aManager.Redo());
}

}  // namespace
