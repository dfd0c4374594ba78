#pragma once
// A device copy's conversation with the controller: one function 06 write
// per step of the copy plan, each answered by its echo, collected by the
// second port's router. No widgets and no port: it is fed the router's
// outcome and returns what to do.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/comm_settings.h"
#include "tools/device_copy/copy_package.h"
#include "tools/device_copy/copy_plan.h"

struct CopyOutcome {
    enum class Kind {
        Send,       // Frame goes out
        Completed,  // every step answered
        Failed,     // the copy ends at this step; Text says why
    };
    Kind What = Kind::Send;
    std::vector<uint8_t> Frame;
    // DetectBar, 0-100; a failure leaves it where the copy got to.
    std::optional<int> Progress;
    // Label2's text when the copy ends.
    const char* Text = nullptr;
};

class CopyConversation {
public:
    // The package is copied as it is now: a file loaded meanwhile changes
    // nothing of a copy under way.
    CopyConversation(const CopyPackage& Package, uint8_t CopyDestAddress, CommMode Mode);

    // Step 0.
    CopyOutcome Start();
    // After each reply (Port1Complete, the reply as collected), a reply too
    // long for the buffer (Port1BadFrame) or a time-out (Port1TimedOut).
    CopyOutcome ReplyDone(int Port1Result, std::span<const uint8_t> Reply);

    // The step whose frame went last (CopyStep).
    int CopyStep() const { return write_.Step; }
    const std::vector<uint8_t>& Sent() const { return sent_; }

private:
    CopyOutcome Send(int Step);

    const CopyPackage package_;
    const uint8_t station_;
    const CommMode mode_;
    CopyWrite write_;
    std::vector<uint8_t> sent_;
};
