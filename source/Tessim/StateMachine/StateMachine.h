#pragma once

class CStateBase;

// A current state and at most one pending state. A requested change never happens in the middle
// of an update: it is switched in at the start of the owner's next Update, so a state may request
// its successor from anywhere (its own Update, a menu, a received message).
//
// The machine frees no state it was never given to own: the pending state is never freed, and the
// destructor frees neither state. Owners that build one object per state id once override
// SwitchNextState with the variant that does not delete the old state (SwitchNextStateKeep).
class CStateMachine
{
public:
    CStateMachine() : m_pCurState(nullptr), m_pNextState(nullptr), m_bChangePending(false) {}
    virtual ~CStateMachine() {}

    virtual void Pause();
    virtual void Resume();
    // Records the state to switch to at the next Update; nothing else happens now.
    virtual void ChangeState(CStateBase* next);
    // Ends the current state, deletes it, makes the pending state current and begins it.
    virtual void SwitchNextState();

    void Update();
    void Render();

    CStateBase* GetCurState() const { return m_pCurState; }
    CStateBase* GetNextState() const { return m_pNextState; }
    // A change may be requested to no state at all (null): the current state then just ends.
    bool IsChangePending() const { return m_bChangePending; }

protected:
    // The switch of owners that keep their state objects: the same steps without the delete.
    void SwitchNextStateKeep();
    // Installs a state as current without Begin (an owner's first state, begun when requested).
    void SetCurStateDirect(CStateBase* state) { m_pCurState = state; }

    CStateBase* m_pCurState;
    CStateBase* m_pNextState;
    bool m_bChangePending;

private:
    void SwitchNextStateImpl(bool deleteOld);
};
