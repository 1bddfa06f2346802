#pragma once
#include "StateMachine/StateBase.h"

class CTessimApp;

// Base of the application states: the application object is the owner.
class CAppStateBase : public CStateBase
{
public:
    explicit CAppStateBase(CTessimApp* app) : CStateBase(app), m_pApp(app) {}

protected:
    CTessimApp* m_pApp;
};
