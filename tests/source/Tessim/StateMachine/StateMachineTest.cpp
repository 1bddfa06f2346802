/*
 * Drives CStateMachine with RecState objects that log every call, so each test compares a full
 * trace of Begin, End, Update and the other calls. A ChangeState request waits until the next
 * Update, which ends the current state, deletes it in the base machine unless it is the requested
 * state itself, begins the new one and updates it; KeepingMachine overrides the switch so nothing
 * is deleted. The parameterised cases each act between two updates and check the trace of the
 * second, and every test frees by hand the states the machine did not delete.
 */
#include "StateMachine/StateBase.h"
#include "StateMachine/StateMachine.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

#include <functional>
#include <string>
#include <vector>

namespace
{
using Log = std::vector<std::string>;

// Writes "<name>.<call>" for every call, and "<name>.delete" when destroyed.
class RecState : public CStateBase
{
public:
    // The destructor writes to log, so the log must outlive every RecState; each test declares it
    // first.
    RecState(Log& log, std::string name) : CStateBase(nullptr), log(log), name(std::move(name)) {}
    ~RecState() override { log.push_back(name + ".delete"); }
    void Begin() override { hit("Begin", onBegin); }
    void End() override { hit("End", onEnd); }
    void Pause() override { hit("Pause", nullptr); }
    void Resume() override { hit("Resume", nullptr); }
    void Update() override { hit("Update", onUpdate); }
    void Render() override { hit("Render", nullptr); }

    // Each runs after its call is logged, so a case can request a change from inside Begin, End or
    // Update.
    std::function<void()> onBegin, onEnd, onUpdate;

private:
    void hit(const char* what, const std::function<void()>& f)
    {
        log.push_back(name + "." + what);
        if (f) f();
    }
    Log& log;
    std::string name;
};

// An owner of pre-built states: the switch keeps the old object.
class KeepingMachine : public CStateMachine
{
public:
    // The tests below show this switch logs no delete, so its states may live on the stack.
    void SwitchNextState() override { SwitchNextStateKeep(); }
    // Makes s current directly; the test below shows no Begin is logged for it.
    void Install(CStateBase* s) { SetCurStateDirect(s); }
};
} // namespace

TEST(StateMachine, EmptyMachineDoesNothing)
{
    CStateMachine m;
    m.Update();
    m.Render();
    m.Pause();
    m.Resume();
    EXPECT_EQ(m.GetCurState(), nullptr);
    EXPECT_FALSE(m.IsChangePending());
}

// Each case: what happens between two updates, and the full call trace of the second update.
struct SwitchCase
{
    const char* name;
    // Runs between the two updates, given the machine and the three states so it can request
    // changes or set hooks.
    std::function<void(CStateMachine&, RecState* a, RecState* b, RecState* c)> act;
    Log expected;
    const char* currentAfter; // "a", "b", "c" or "" for none
};
// Printed in test listings and CTest names: the case's name, not its bytes.
void PrintTo(const SwitchCase& c, std::ostream* os)
{
    *os << c.name;
}

class StateMachineSwitch : public ::testing::TestWithParam<SwitchCase>
{
};

TEST_P(StateMachineSwitch, TraceOfNextUpdate)
{
    const SwitchCase& tc = GetParam();
    Log log;
    // a starts current; b and c are throw-away states the owner would create on request.
    auto* a = new RecState(log, "a");
    auto* b = new RecState(log, "b");
    auto* c = new RecState(log, "c");
    CStateMachine m;
    // The first update switches a in; clearing the log then leaves only what act and the second
    // update add.
    m.ChangeState(a);
    m.Update();
    log.clear();

    tc.act(m, a, b, c);
    // The streamed message, with log.front(), is evaluated only when the expectation fails, which
    // is when log is not empty.
    EXPECT_TRUE(log.empty()) << "a change must wait for the next update, got " << log.front();
    m.Update();
    EXPECT_EQ(log, tc.expected);

    std::string cur = tc.currentAfter;
    CStateBase* want = cur == "a" ? a : cur == "b" ? b : cur == "c" ? c : nullptr;
    EXPECT_EQ(m.GetCurState(), want);
    // Free what the machine did not (the machine never frees pending or replaced states).
    for (RecState* s : {a, b, c})
    {
        bool deleted = false;
        // A state whose delete entry is in the trace was freed by the machine; deleting it again
        // here would free it twice.
        for (auto& e : log)
            if (e == (s == a ? "a.delete" : s == b ? "b.delete" : "c.delete")) deleted = true;
        if (!deleted) delete s;
    }
}

// The last argument names each instantiated test after its case, so case names must stay valid
// test-name identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, StateMachineSwitch,
    ::testing::Values(SwitchCase{"NoRequest", [](auto&, auto*, auto*, auto*) {}, {"a.Update"}, "a"},
                      SwitchCase{"PendingSwitchedInAtNextUpdate",
                                 [](CStateMachine& m, auto*, RecState* b, auto*) { m.ChangeState(b); },
                                 {"a.End", "a.delete", "b.Begin", "b.Update"},
                                 "b"},
                      SwitchCase{"ChangeToNullEndsAndDeletes",
                                 [](CStateMachine& m, auto*, auto*, auto*) { m.ChangeState(nullptr); },
                                 {"a.End", "a.delete"},
                                 ""},
                      SwitchCase{"SecondRequestWins",
                                 [](CStateMachine& m, auto*, RecState* b, RecState* c)
                                 {
                                     // b is replaced before any update, so it never begins and the
                                     // test frees it.
                                     m.ChangeState(b);
                                     m.ChangeState(c);
                                 },
                                 {"a.End", "a.delete", "c.Begin", "c.Update"},
                                 "c"},
                      SwitchCase{"RequestInsideEndReplacesTarget",
                                 [](CStateMachine& m, RecState* a, RecState* b, RecState* c)
                                 {
                                     // a's End, run during the switch to b, asks for c, and c
                                     // begins in b's place within the same update; b is never
                                     // begun.
                                     a->onEnd = [&m, c] { m.ChangeState(c); };
                                     m.ChangeState(b);
                                 },
                                 {"a.End", "a.delete", "c.Begin", "c.Update"},
                                 "c"},
                      SwitchCase{"RequestInsideBeginWaitsForNextUpdate",
                                 [](CStateMachine& m, auto*, RecState* b, RecState* c)
                                 {
                                     // The request from b's Begin stays pending after this update;
                                     // the next test shows it taking effect one update later.
                                     b->onBegin = [&m, c] { m.ChangeState(c); };
                                     m.ChangeState(b);
                                 },
                                 {"a.End", "a.delete", "b.Begin", "b.Update"},
                                 "b"},
                      SwitchCase{"SwitchToCurrentEndsAndBeginsItAgain",
                                 [](CStateMachine& m, RecState* a, auto*, auto*) { m.ChangeState(a); },
                                 {"a.End", "a.Begin", "a.Update"},
                                 "a"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StateMachine, RequestInsideBeginIsSwitchedAtTheFollowingUpdate)
{
    Log log;
    auto* b = new RecState(log, "b");
    auto* c = new RecState(log, "c");
    CStateMachine m;
    // b asks for c from inside its own Begin, so the update that begins b leaves c pending.
    b->onBegin = [&m, c] { m.ChangeState(c); };
    m.ChangeState(b);
    m.Update();
    EXPECT_TRUE(m.IsChangePending());
    log.clear();
    m.Update();
    EXPECT_EQ(log, (Log{"b.End", "b.delete", "c.Begin", "c.Update"}));
    // b was deleted by the machine in the switch; c is still current when the test deletes it.
    delete c;
}

TEST(StateMachine, PauseResumeRenderReachTheCurrentStateOnly)
{
    Log log;
    auto* a = new RecState(log, "a");
    auto* b = new RecState(log, "b");
    CStateMachine m;
    m.ChangeState(a);
    m.Update();
    m.ChangeState(b); // pending: must not be paused or rendered
    log.clear();
    m.Pause();
    m.Render();
    m.Resume();
    // a is current and gets all three calls; pending b gets none.
    EXPECT_EQ(log, (Log{"a.Pause", "a.Render", "a.Resume"}));
    m.Update();
    // b is current now; the machine's destructor frees nothing, so the owner does.
    delete m.GetCurState();
}

TEST(StateMachine, KeepingOwnerNeverDeletesAndSwitchesToTheInstalledState)
{
    Log log;
    // The keeping switch never deletes, so these stack states log their own delete only when the
    // test ends, after the check.
    RecState init(log, "init");
    RecState play(log, "play");
    KeepingMachine m;
    m.Install(&init); // installed without Begin
    EXPECT_TRUE(log.empty());
    m.ChangeState(&init); // the first update ends and begins the same object again
    m.Update();
    m.ChangeState(&play);
    m.Update();
    // init gets End and Begin again from the request to itself, then End once more when play comes
    // in; no delete appears.
    EXPECT_EQ(log, (Log{"init.End", "init.Begin", "init.Update", "init.End", "play.Begin", "play.Update"}));
}

TEST(StateMachine, DestroyingWithPendingStateTouchesNeither)
{
    Log log;
    RecState a(log, "a");
    RecState b(log, "b");
    {
        KeepingMachine m;
        m.ChangeState(&a);
        m.Update();
        m.ChangeState(&b);
        log.clear();
    }
    // Not even End reaches the current state a when the machine goes away.
    EXPECT_TRUE(log.empty());
}
