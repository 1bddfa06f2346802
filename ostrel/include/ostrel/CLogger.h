#pragma once
#include "ostrel/ELogLevel.h"
#include "ostrel/IReferenceCounted.h"

namespace ostrel
{
class IEventReceiver;

// The logger the application may install in os::Printer::Logger. The base keeps a level and the
// receiver and drops messages; subclasses decide where messages go (tests record them).
class CLogger : public IReferenceCounted
{
public:
    explicit CLogger(IEventReceiver* receiver = nullptr) : LogLevel(ELL_INFORMATION), Receiver(receiver) {}

    virtual ELOG_LEVEL getLogLevel() const { return LogLevel; }
    virtual void setLogLevel(ELOG_LEVEL level) { LogLevel = level; }
    virtual void log(const char* /*text*/, ELOG_LEVEL /*level*/) {}
    virtual void log(const char* /*text*/, const char* /*hint*/, ELOG_LEVEL /*level*/) {}

    void setReceiver(IEventReceiver* receiver) { Receiver = receiver; }
    IEventReceiver* getReceiver() const { return Receiver; }

protected:
    ELOG_LEVEL LogLevel;
    IEventReceiver* Receiver;
};
} // namespace ostrel
