#pragma once
// The main window's main port as the settings window uses it for the bus
// scan and the protocol change: the port, the collection of its answers
// (see MainPortAnswers), the gate that holds each request until the line
// allows it, and where the window registers the call that ends each answer
// and the call for a device that has gone while it held the port.
#include <functional>

class LineGate;
class MainPortAnswers;
class TComPort;

struct MainPortLink {
    TComPort& Port;
    MainPortAnswers& Answers;
    LineGate& Gate;
    // Registers the call at the end of an answer; an empty one removes it.
    std::function<void(std::function<void()>)> SetReplyDone;
    std::function<void(std::function<void()>)> SetPortGone;
};
