/*
 * Drives a device copy as a conversation fed by replies. Start frames step 0. Each ReplyDone then
 * fails with a message, reports completion after the last step, or frames the next planned step.
 * The step being written and the exact bytes sent are kept between calls, so ReplyDone has
 * something to compare against only after Start.
 */
#include "tools/device_copy/copy_conversation.h"

#include <algorithm>

#include "app/message_strings.h"
#include "app/port1_router.h"
#include "tools/tools_constants.h"

CopyConversation::CopyConversation(const CopyPackage& Package, uint8_t CopyDestAddress, CommMode Mode)
    : package_(Package), station_(CopyDestAddress), mode_(Mode) {}

CopyOutcome CopyConversation::Start() { return Send(0); }

CopyOutcome CopyConversation::Send(int Step) {
    write_ = PlanCopyStep(package_, Step);
    sent_ = CopyFrame(mode_, station_, write_);
    CopyOutcome out;
    out.Frame = sent_;
    // The bar follows the planned step by integer division. If CopyBarMost is 100 and CopyLastStep
    // is 27, step 13 gives 1300 / 27 = 48.
    out.Progress = write_.Step * CopyBarMost / CopyLastStep;
    return out;
}

CopyOutcome CopyConversation::ReplyDone(int Port1Result, std::span<const uint8_t> Reply) {
    const auto fail = [](const char* Text) {
        CopyOutcome out;
        out.What = CopyOutcome::Kind::Failed;
        out.Text = Text;
        return out;
    };
    if (Port1Result == Port1TimedOut) return fail(MsgRxTimeoutError);
    if (Port1Result != Port1Complete) return fail(MsgCopyRcvDataError);
    // An ASCII reply that does not start with ':' is reported as a data error rather than as a
    // failed echo.
    if (mode_ == CommMode::Ascii && (Reply.empty() || Reply.front() != ':')) return fail(MsgCopyRcvDataError);
    // A controller that took the write sends it back unchanged, in RTU as in
    // ASCII: a good checksum alone may still be an exception reply or
    // another station's answer.
    if (!std::ranges::equal(Reply, sent_)) return fail(MsgCopyChecksumError);
    // Only after the last step is answered; the bar is set full whatever the scaling gave.
    if (write_.Step >= CopyLastStep) {
        CopyOutcome out;
        out.What = CopyOutcome::Kind::Completed;
        out.Progress = CopyBarMost;
        out.Text = MsgCopyCompleted;
        return out;
    }
    return Send(write_.Step + 1);
}
