#pragma once

// One stage of a staged object (the application, a match, a match host, a seat's endpoint).
// Each family of states derives its own base that also keeps the owner as a typed pointer.
class CStateBase
{
public:
    explicit CStateBase(void* owner) : m_pOwner(owner) {}
    virtual ~CStateBase() {}

    virtual void Begin() = 0;
    virtual void End() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Update() = 0;
    virtual void Render() = 0;

    void* GetOwner() const { return m_pOwner; }

protected:
    void* m_pOwner;
};
