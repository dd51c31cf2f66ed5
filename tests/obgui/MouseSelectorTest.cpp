// The mouse selector against a client that records its callbacks: each row
// is a sequence of mouse events (or keyboard cursor moves) and the callbacks
// it must produce, in order, by the rules written at the head of
// MouseSelector.h. The window is 100 x 100 pixels; the client counts the
// square 40..59 x 40..59 as selected.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "obgui/Application.h"
#include "obgui/MouseSelector.h"
#include "obgui/Timer.h"

namespace {

// Records each callback as one line of text, so a test can compare the whole sequence, order
// included, with a list written by hand. It does no selecting itself: IsSelectedAt answers from a
// fixed square whatever was deselected before, so a press at 50,50 counts as on the selection in
// every test.
class RecordingClient : public MouseSelectorClient {
public:
    bool BeginDrag() override {
        aLog.push_back("BeginDrag");
        // The answer decides how the gesture goes on. With false the drag takes it over and the
        // selector makes no further callbacks; with true the selector goes back to marking from
        // the press.
        return bGiveDragBack;
    }
    void AnchorMade() override { aLog.push_back("AnchorMade"); }
    void MakeAnchor() override { aLog.push_back("MakeAnchor"); }
    void DropAnchor() override { aLog.push_back("DropAnchor"); }
    bool SetCursorAtPoint(const Point& p, bool bDontSelect) override {
        // The suffix tells a cursor set without selecting from an ordinary one: after a ctrl press
        // on 50,50 the log holds "Cursor 50,50 kept".
        aLog.push_back("Cursor " + std::to_string(p.x) + "," + std::to_string(p.y) + (bDontSelect ? " kept" : ""));
        return true;
    }
    // The upper bounds are exclusive, so 59,59 is selected and 60,50 is not.
    bool IsSelectedAt(const Point& p) override { return p.x >= 40 && p.x < 60 && p.y >= 40 && p.y < 60; }
    void DeselectAtPoint(const Point& p) override {
        aLog.push_back("DeselectAt " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void DeselectAll() override { aLog.push_back("DeselectAll"); }
    void Refused() override { aLog.push_back("Refused"); }

    std::vector<std::string> aLog;
    // Stays false for the table cases; only the test of the drag that is given back sets it,
    // before its first step.
    bool bGiveDragBack = false;
};

// One step of a gesture: d press, m move, u release, k a keyboard cursor
// move (shift/ctrl from the modifiers), t the repeat timer's interval passes.
struct Step {
    char cKind;
    // Left at zero by the timer step, and of no effect in keyboard steps, which pass only the
    // modifiers on.
    int32_t x = 0, y = 0;
    uint16_t nModifier = 0;
    // Taken as it stands for presses and moves; Run clears it for a release. A move without a
    // press therefore has to give 0 here explicitly.
    uint16_t nButtons = MOUSE_LEFT;
    uint16_t nClicks = 1;
};

// One selector with its window and client. The order of the members matters: the selector is given
// the addresses of the other two, so they must be built before it and destroyed after it.
struct Fixture {
    Window aWin{nullptr};
    RecordingClient aClient;
    MouseSelector aSel{&aWin, &aClient};
    // The size sets what counts as outside: with 100 x 100 pixels, 50,90 is inside while 50,120
    // and 120,50 are not.
    Fixture() { aWin.SetPosSizePixel(Point(0, 0), Size(100, 100)); }

    // Runs the steps; the answers (taken or not) of the mouse steps.
    std::string Run(const std::vector<Step>& rSteps) {
        // Gets one character for each press, move or release, '1' if the selector took the event
        // and '0' if not. Keyboard and timer steps add nothing, so the string can be shorter than
        // the list of steps.
        std::string aTaken;
        for (const Step& s : rSteps) {
            MouseEvent e;
            e.aPos = Point(s.x, s.y);
            e.nModifier = s.nModifier;
            // A release carries no button and, below, a move carries no clicks, whatever the step
            // says. The casts keep both branches of the conditional in 16 bits, as a plain 0 would
            // make the result an int.
            e.nButtons = s.cKind == 'u' ? uint16_t(0) : s.nButtons;
            e.nClicks = s.cKind == 'm' ? uint16_t(0) : s.nClicks;
            switch (s.cKind) {
            case 'd':
                aTaken += aSel.SelMouseButtonDown(e) ? '1' : '0';
                break;
            case 'm':
                aTaken += aSel.SelMouseMove(e) ? '1' : '0';
                break;
            case 'u':
                aTaken += aSel.SelMouseButtonUp(e) ? '1' : '0';
                break;
            case 'k':
                // The masked bits convert to bool, so any nonzero result counts as pressed. The
                // call returns nothing that is recorded; its effect shows only in the client's
                // log.
                aSel.CursorPosChanging(s.nModifier & KEY_SHIFT, s.nModifier & KEY_MOD1);
                break;
            case 't':
                // Passes exactly one interval, so a running repeat timer comes due once per step.
                // The test must have switched to the virtual clock before Run.
                Timer::AdvanceVirtualClock(MouseSelector::REPEAT_INTERVAL);
                break;
            }
        }
        return aTaken;
    }
};

using Log = std::vector<std::string>;

// One row of a table: the set-up of the selector, the steps, and the two results to compare, which
// are the client's log and the answers of the mouse steps.
struct Case {
    const char* pName;
    uint16_t nMode;
    bool bDrag;  // the extra flag
    std::vector<Step> aSteps;
    Log aExpected;
    const char* pTaken;  // answers of the mouse steps, in order
};

constexpr uint16_t S = KEY_SHIFT;
constexpr uint16_t C = KEY_MOD1;

// Runs each row on a fixture of its own, so that no anchor, mode or open gesture carries over from
// the row before. The checks are EXPECTs and name the row, so one failing row does not hide the
// later ones. Every row needs at least one step, because the last one is looked at.
void RunCases(const std::vector<Case>& rCases) {
    Timer::UseVirtualClock(true);
    for (const Case& c : rCases) {
        Fixture f;
        f.aSel.SetMode(c.nMode);
        f.aSel.EnableDrag(c.bDrag);
        const std::string aTaken = f.Run(c.aSteps);
        EXPECT_EQ(f.aClient.aLog, c.aExpected) << c.pName;
        EXPECT_EQ(aTaken, c.pTaken) << c.pName;
        // Only a row that ends in a release must have left the gesture. Rows that stop after a
        // press or a move may still be in one, and this check passes them.
        EXPECT_FALSE(f.aSel.IsInGesture() && c.aSteps.back().cKind == 'u') << c.pName;
    }
    // The clock setting is static and would otherwise stay on for the tests that follow. The
    // EXPECTs above do not leave the function, so a failed row still gets here.
    Timer::UseVirtualClock(false);
}

}  // namespace

// The rows pair modes with modifiers: mode 3 accepts shift and ctrl, mode 2 refuses ctrl and mode
// 1 refuses shift. A refused press still counts as taken, which is why its answer is '1' beside
// "Refused".
TEST(MouseSelectorTest, PressesMovesAndReleases) {
    ASSERT_TRUE(Application::Init());
    // With drag enabled, a press on the selection is held back. From 50,50 a move to 52,48 is 2
    // pixels off on each axis and does nothing, so the release makes a click at the press point,
    // not at 52,48. A move to 53,50 is 3 off and calls BeginDrag; the moves and the release after
    // it are answered '0'. A right press starts no gesture either, so the move after it is not
    // taken.
    RunCases({
        {"a click deselects all and sets the cursor",
         3,
         true,
         {{'d', 10, 10}, {'u', 10, 10}},
         {"DeselectAll", "Cursor 10,10"},
         "11"},
        {"dragging makes the anchor on the first move, the cursor follows",
         3,
         true,
         {{'d', 10, 10}, {'m', 12, 10}, {'m', 30, 20}, {'u', 30, 20}},
         {"DeselectAll", "Cursor 10,10", "MakeAnchor", "AnchorMade", "Cursor 12,10", "Cursor 30,20"},
         "1111"},
        {"moves without a press are not taken", 3, true, {{'m', 10, 10, 0, 0}}, {}, "0"},
        {"shift extends from a new anchor at the cursor",
         3,
         true,
         {{'d', 70, 70, S}, {'u', 70, 70}},
         {"DeselectAll", "MakeAnchor", "AnchorMade", "Cursor 70,70"},
         "11"},
        {"shift after a drag extends from the anchor it left",
         3,
         true,
         {{'d', 10, 10}, {'m', 20, 20}, {'u', 20, 20}, {'d', 80, 80, S}, {'u', 80, 80}},
         {"DeselectAll", "Cursor 10,10", "MakeAnchor", "AnchorMade", "Cursor 20,20", "Cursor 80,80"},
         "11111"},
        {"a plain click drops the anchor the drag left",
         3,
         true,
         {{'d', 10, 10}, {'m', 20, 20}, {'u', 20, 20}, {'d', 5, 5}, {'u', 5, 5}, {'d', 80, 80, S}},
         {"DeselectAll", "Cursor 10,10", "MakeAnchor", "AnchorMade", "Cursor 20,20", "DeselectAll", "Cursor 5,5",
          "DeselectAll", "MakeAnchor", "AnchorMade", "Cursor 80,80"},
         "111111"},
        {"ctrl starts a new area keeping the marks",
         3,
         true,
         {{'d', 10, 10}, {'m', 20, 20}, {'u', 20, 20}, {'d', 80, 80, C}, {'m', 90, 90, C}, {'u', 90, 90}},
         {"DeselectAll", "Cursor 10,10", "MakeAnchor", "AnchorMade", "Cursor 20,20", "DropAnchor", "Cursor 80,80",
          "MakeAnchor", "AnchorMade", "Cursor 90,90"},
         "111111"},
        {"ctrl on a selected point deselects there",
         3,
         true,
         {{'d', 50, 50, C}, {'u', 50, 50}},
         {"DropAnchor", "DeselectAt 50,50", "Cursor 50,50 kept"},
         "11"},
        {"shift and ctrl extend keeping the marks",
         3,
         true,
         {{'d', 70, 70, S | C}},
         {"MakeAnchor", "AnchorMade", "Cursor 70,70"},
         "1"},
        {"on the selection with drag: nothing until released, then a click",
         3,
         true,
         {{'d', 50, 50}, {'m', 52, 48}, {'u', 52, 48}},
         {"DeselectAll", "Cursor 50,50"},
         "111"},
        {"on the selection, moved 3 pixels: a drag; its release is not taken",
         3,
         true,
         {{'d', 50, 50}, {'m', 52, 50}, {'m', 53, 50}, {'m', 70, 50}, {'u', 70, 50}},
         {"BeginDrag"},
         "11100"},
        {"on the selection without drag: a plain click",
         3,
         false,
         {{'d', 50, 50}, {'m', 60, 50}},
         {"DeselectAll", "Cursor 50,50", "MakeAnchor", "AnchorMade", "Cursor 60,50"},
         "11"},
        {"single mode refuses shift and takes no anchor on moves",
         1,
         false,
         {{'d', 10, 10, S}, {'d', 10, 10}, {'m', 30, 30}, {'u', 30, 30}},
         {"Refused", "DeselectAll", "Cursor 10,10", "Cursor 30,30"},
         "1111"},
        {"range mode refuses ctrl", 2, false, {{'d', 10, 10, C}}, {"Refused"}, "1"},
        {"double click, alt and the middle button are the window's",
         3,
         true,
         {{'d', 10, 10, 0, MOUSE_LEFT, 2}, {'d', 10, 10, KEY_MOD2}, {'d', 10, 10, 0, MOUSE_MIDDLE}, {'u', 10, 10}},
         {},
         "0000"},
        {"right press off the marks moves the cursor, on them keeps them",
         3,
         true,
         {{'d', 10, 10, 0, MOUSE_RIGHT}, {'d', 50, 50, 0, MOUSE_RIGHT}, {'m', 20, 20}},
         {"DeselectAll", "Cursor 10,10"},
         "110"},
    });
}

// When BeginDrag gives the drag back, the press that was held back is made good in the same move.
// At 56,50, 6 pixels from the press, the log gets BeginDrag, then the click at 50,50, then the
// anchor, and only then the cursor at 56,50. Marking thus starts where the button went down.
TEST(MouseSelectorTest, DragGivenBackMarksFromThePress) {
    ASSERT_TRUE(Application::Init());
    Timer::UseVirtualClock(true);
    Fixture f;
    f.aSel.EnableDrag(true);
    f.aClient.bGiveDragBack = true;
    // All four events are taken, unlike the drag that the client keeps, where the later move and
    // the release answer '0'.
    EXPECT_EQ(f.Run({{'d', 50, 50}, {'m', 56, 50}, {'m', 70, 50}, {'u', 70, 50}}), "1111");
    const Log aExpected = {"BeginDrag",  "DeselectAll",  "Cursor 50,50", "MakeAnchor",
                           "AnchorMade", "Cursor 56,50", "Cursor 70,50"};
    EXPECT_EQ(f.aClient.aLog, aExpected);
    Timer::UseVirtualClock(false);
}

TEST(MouseSelectorTest, OutsideTheWindowTheTimerRepeatsUntilRelease) {
    // Outside, further moves only note the point; each round of the timer
    // sets the cursor there again (the client scrolls). Back inside, the
    // moves lead again and the timer stops.
    ASSERT_TRUE(Application::Init());
    // Switched on only after the ASSERT, which returns from the test on failure and would skip the
    // line that switches it off again.
    Timer::UseVirtualClock(true);
    Fixture f;
    // The first point outside, 50,120, sets the cursor at once and 50,130 is only noted. The two
    // timer steps then give "Cursor 50,130" twice. The timer steps after the move back to 50,90
    // and after the release must add nothing.
    const std::string aTaken = f.Run({{'d', 10, 10},
                                      {'m', 50, 120},
                                      {'m', 50, 130},
                                      {'t'},
                                      {'t'},
                                      {'m', 50, 90},
                                      {'t'},
                                      {'m', 120, 50},
                                      {'u', 120, 50},
                                      {'t'}});
    // Six answers for ten steps, since the four timer steps give none.
    EXPECT_EQ(aTaken, "111111");
    const Log aExpected = {"DeselectAll",   "Cursor 10,10",  "MakeAnchor",   "AnchorMade",   "Cursor 50,120",
                           "Cursor 50,130", "Cursor 50,130", "Cursor 50,90", "Cursor 120,50"};
    EXPECT_EQ(f.aClient.aLog, aExpected);
    Timer::UseVirtualClock(false);
}

// CursorPosChanging prepares anchor and marks and never sets the cursor, so no "Cursor" line is
// expected. A second shift move adds nothing while the anchor stands; after ctrl has dropped it,
// the next shift move deselects all and makes a new one.
TEST(MouseSelectorTest, KeyboardCursorMoves) {
    ASSERT_TRUE(Application::Init());
    RunCases({
        {"shift makes a fresh anchor once",
         3,
         true,
         {{'k', 0, 0, S}, {'k', 0, 0, S}},
         {"DeselectAll", "MakeAnchor", "AnchorMade"},
         ""},
        {"shift and ctrl keep the marks", 3, true, {{'k', 0, 0, S | C}}, {"MakeAnchor", "AnchorMade"}, ""},
        {"a plain move deselects all",
         3,
         true,
         {{'k', 0, 0, S}, {'k'}},
         {"DeselectAll", "MakeAnchor", "AnchorMade", "DeselectAll"},
         ""},
        {"ctrl drops the anchor keeping the marks",
         3,
         true,
         {{'k', 0, 0, S}, {'k', 0, 0, C}, {'k', 0, 0, S}},
         {"DeselectAll", "MakeAnchor", "AnchorMade", "DropAnchor", "DeselectAll", "MakeAnchor", "AnchorMade"},
         ""},
        {"single mode: shift and ctrl deselect like a plain move",
         1,
         false,
         {{'k', 0, 0, S}, {'k', 0, 0, C}},
         {"DeselectAll", "DeselectAll"},
         ""},
    });
}
