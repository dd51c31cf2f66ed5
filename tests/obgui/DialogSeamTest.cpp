// Boxes and modal dialogs run through the seam: a script answers them and an
// unexpected one is recorded (answered as cancelled) instead of waiting for a
// user.
#include <gtest/gtest.h>

#include "obgui/DialogSeam.h"
#include "obgui/MessageBox.h"

// The three expectations are answered strictly in the order they were queued, so the boxes below
// must run in the same order as the Expect calls.
TEST(DialogSeamTest, ScriptAnswersInOrder) {
    ScriptedDialogs aScript;
    // The expected text is only a part of the shown one: "speichern" is found within "Änderungen
    // speichern?".
    aScript.ExpectBox(BOX_QUERY, String("speichern"), RET_YES);
    aScript.ExpectBox(BOX_ERROR, String(), RET_OK);
    aScript.ExpectDialog(25616, RET_OK);
    EXPECT_EQ(QueryBox(nullptr, WB_YES_NO_CANCEL, String("Änderungen speichern?")).Execute(), RET_YES);
    EXPECT_EQ(ErrorBox(nullptr, WB_OK, String("Fehler")).Execute(), RET_OK);
    ModalDialog aDialog(nullptr, 25616);
    EXPECT_EQ(aDialog.Execute(), RET_OK);
    EXPECT_EQ(aDialog.GetResult(), RET_OK);
    EXPECT_EQ(aScript.GetPending(), 0u);
    EXPECT_TRUE(aScript.GetUnexpected().empty());
    // Three windows ran but only the two message boxes left a text; the modal dialog adds none.
    EXPECT_EQ(aScript.GetShownTexts().size(), 2u);
}

TEST(DialogSeamTest, UnexpectedBoxesAreRecordedAndCancelled) {
    ScriptedDialogs aScript;
    aScript.ExpectBox(BOX_INFO, String("fertig"), RET_OK);
    // Each row differs from the queued expectation in one respect only, the kind or the text, so
    // either mismatch alone must be enough to refuse the answer.
    const struct {
        const char* pName;
        BoxKind eKind;
        const char* pText;
    } aRows[] = {
        {"another kind than expected", BOX_WARNING, "fertig"},
        {"another text than expected", BOX_INFO, "abgebrochen"},
    };
    for (const auto& r : aRows)
        EXPECT_EQ(MessBox(nullptr, r.eKind, WB_OK, String(r.pText)).Execute(), RET_CANCEL) << r.pName;
    EXPECT_EQ(aScript.GetUnexpected().size(), 2u);
    // A box that does not match leaves the expectation in the queue, so the "fertig" box is still
    // pending after both rows.
    EXPECT_EQ(aScript.GetPending(), 1u);
    // A dialog nobody expected, and a file dialog: cancelled too.
    ModalDialog aDialog(nullptr, 25600);
    EXPECT_EQ(aDialog.Execute(), RET_CANCEL);
    EXPECT_FALSE(GetDialogHandler().RunFileDialog(FileDialogRequest(), nullptr).bOk);
    // Two boxes, one modal dialog and one file dialog: all kinds share one list of unexpected
    // calls.
    EXPECT_EQ(aScript.GetUnexpected().size(), 4u);
}

TEST(DialogSeamTest, ScriptFillsADialogAndInstallsItselfWhileItLives) {
    DialogHandler& rBefore = GetDialogHandler();
    {
        ScriptedDialogs aScript;
        EXPECT_EQ(&GetDialogHandler(), &aScript);
        // The callback gets the dialog being executed and can act as the user would; the text it
        // sets is still there after Execute returns.
        aScript.ExpectDialog(25617, RET_OK, [](ModalDialog& r) { r.SetText(String("ausgefüllt")); });
        FileDialogAnswer aFile;
        aFile.bOk = true;
        aFile.aPath = String("/tmp/a.txd");
        aScript.ExpectFile(aFile);
        ModalDialog aDialog(nullptr, 25617);
        EXPECT_EQ(aDialog.Execute(), RET_OK);
        EXPECT_EQ(aDialog.GetText(), String("ausgefüllt"));
        const FileDialogAnswer a = GetDialogHandler().RunFileDialog(FileDialogRequest(), nullptr);
        EXPECT_TRUE(a.bOk);
        EXPECT_EQ(a.aPath, String("/tmp/a.txd"));
        EXPECT_TRUE(aScript.GetUnexpected().empty());
    }
    // Leaving the inner block destroyed the script, which put the earlier handler back. Without
    // that, later tests would call into a dead object.
    EXPECT_EQ(&GetDialogHandler(), &rBefore);
}
