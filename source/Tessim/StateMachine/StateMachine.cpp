#include "StateMachine/StateMachine.h"
#include "StateMachine/StateBase.h"

void CStateMachine::Pause()
{
    if (m_pCurState) m_pCurState->Pause();
}

void CStateMachine::Resume()
{
    if (m_pCurState) m_pCurState->Resume();
}

void CStateMachine::ChangeState(CStateBase* next)
{
    m_pNextState = next;
    m_bChangePending = true;
}

void CStateMachine::SwitchNextState()
{
    SwitchNextStateImpl(true);
}

void CStateMachine::SwitchNextStateKeep()
{
    SwitchNextStateImpl(false);
}

void CStateMachine::SwitchNextStateImpl(bool deleteOld)
{
    if (!m_bChangePending) return;
    if (m_pCurState) m_pCurState->End();
    if (deleteOld && m_pCurState)
    {
        // Switching to the current object again must not free the state that is about to begin.
        CStateBase* old = m_pCurState;
        m_pCurState = nullptr;
        if (old != m_pNextState) delete old;
    }
    // Read only now: End may have requested a different successor.
    m_pCurState = m_pNextState;
    m_pNextState = nullptr;
    m_bChangePending = false;
    if (m_pCurState) m_pCurState->Begin();
}

void CStateMachine::Update()
{
    if (m_bChangePending) SwitchNextState();
    if (m_pCurState) m_pCurState->Update();
}

void CStateMachine::Render()
{
    if (m_pCurState) m_pCurState->Render();
}
