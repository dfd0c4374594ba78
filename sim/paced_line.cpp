#include "sim/paced_line.h"

#include <sys/prctl.h>
#include <time.h>

#include <algorithm>

namespace {
using std::chrono::nanoseconds;
using std::chrono::steady_clock;

// Sleeps until the moment on the monotonic clock, which is steady_clock's.
// A character at 38400 bit/s takes a quarter of a millisecond: the thread's
// timer slack, 50 us by default, is cut so that the line keeps its pace.
void SleepUntil(steady_clock::time_point At) {
    thread_local const bool sharp = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    (void)sharp;
    const auto since = At.time_since_epoch();
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since);
    const timespec ts{static_cast<time_t>(secs.count()), static_cast<long>(nanoseconds(since - secs).count())};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}
}  // namespace

int CharacterBits(int DataBits, ParityMode Parity, int StopBits) {
    return 1 + DataBits + (Parity == ParityMode::None ? 0 : 1) + StopBits;
}

PacedLine::PacedLine(PtyLine& Line) : line_(Line) {}

void PacedLine::Pace(int DataBits, ParityMode Parity) {
    std::lock_guard lock(mutex_);
    paced_ = true;
    dataBits_ = DataBits;
    parity_ = Parity;
}

bool PacedLine::Paced() const {
    std::lock_guard lock(mutex_);
    return paced_;
}

nanoseconds PacedLine::CharacterTime() const {
    std::lock_guard lock(mutex_);
    return CharacterTimeLocked();
}

nanoseconds PacedLine::CharacterTimeLocked() const {
    if (!paced_) return nanoseconds::zero();
    const uint32_t speed = line_.LineSpeed();
    if (speed == 0) return nanoseconds::zero();
    const int bits = CharacterBits(dataBits_, parity_, line_.StopBits());
    return nanoseconds(bits * 1'000'000'000LL / speed);
}

std::string PacedLine::ReadAvailable(std::chrono::milliseconds Limit) {
    std::string got = line_.ReadAvailable(Limit);
    if (got.empty()) return got;
    const auto seen = steady_clock::now();
    NoteRequest(seen, got.size());
    const nanoseconds character = CharacterTime();
    if (character == nanoseconds::zero()) return got;
    Time until;
    {
        // The first byte starts on the line when it was written, or once the
        // one before it is through.
        std::lock_guard lock(mutex_);
        inFree_ = std::max(seen, inFree_) + character * static_cast<long>(got.size());
        until = inFree_;
    }
    SleepUntil(until);
    return got;
}

bool PacedLine::Write(std::string_view Bytes) {
    if (Bytes.empty()) return true;
    // An answer ready within a character of its request's end starts at
    // that end, as a prompt controller's would: the time this thread took
    // to wake and build it is not the line's.
    auto from = steady_clock::now();
    {
        std::lock_guard lock(mutex_);
        if (from - inFree_ <= CharacterTimeLocked()) from = inFree_;
    }
    if (!Put(Bytes, from, false)) return false;
    NoteAnswer(steady_clock::now(), Bytes.size());
    return true;
}

bool PacedLine::WriteStray(std::string_view Bytes) {
    return Bytes.empty() || Put(Bytes, steady_clock::now(), true);
}

bool PacedLine::Put(std::string_view Bytes, Time Earliest, bool Stray) {
    const nanoseconds character = CharacterTime();
    if (character == nanoseconds::zero()) return PutInTurn(TakeSlot(Earliest, character), Bytes, Stray);
    // A slot for each byte in turn, so that another writer's can come
    // between two of them.
    for (const char byte : Bytes) {
        const Slot slot = TakeSlot(Earliest, character);
        SleepUntil(slot.At);
        if (!PutInTurn(slot, std::string_view(&byte, 1), Stray)) return false;
        Earliest = slot.At;
    }
    return true;
}

PacedLine::Slot PacedLine::TakeSlot(Time Earliest, nanoseconds Character) {
    std::lock_guard lock(mutex_);
    outFree_ = std::max(Earliest, outFree_) + Character;
    return {outFree_, nextTurn_++};
}

bool PacedLine::PutInTurn(const Slot& Taken, std::string_view Bytes, bool Stray) {
    {
        std::unique_lock lock(mutex_);
        turn_.wait(lock, [&] { return serving_ == Taken.Turn; });
    }
    // Writers after this one wait for its turn to end, not for the lock.
    const bool written = line_.Write(Bytes);
    const Time gone = steady_clock::now();
    {
        std::lock_guard lock(mutex_);
        ++serving_;
        if (Stray && written && recording_) strays_.insert(strays_.end(), Bytes.size(), gone);
    }
    turn_.notify_all();
    return written;
}

void PacedLine::RecordExchanges(bool On) {
    std::lock_guard lock(mutex_);
    recording_ = On;
    exchanges_.clear();
    strays_.clear();
}

std::vector<LineExchange> PacedLine::Exchanges() const {
    std::lock_guard lock(mutex_);
    return exchanges_;
}

std::vector<LineExchange::Time> PacedLine::StrayTimes() const {
    std::lock_guard lock(mutex_);
    return strays_;
}

size_t PacedLine::ExchangeCount() const {
    std::lock_guard lock(mutex_);
    return exchanges_.size();
}

void PacedLine::NoteRequest(LineExchange::Time Seen, size_t Bytes) {
    std::lock_guard lock(mutex_);
    if (!recording_) return;
    if (exchanges_.empty() || exchanges_.back().AnswerBytes != 0) {
        exchanges_.emplace_back();
        exchanges_.back().RequestSeen = Seen;
    }
    exchanges_.back().RequestBytes += Bytes;
}

void PacedLine::NoteAnswer(LineExchange::Time Done, size_t Bytes) {
    std::lock_guard lock(mutex_);
    if (!recording_ || exchanges_.empty()) return;
    exchanges_.back().AnswerDone = Done;
    exchanges_.back().AnswerBytes += Bytes;
}
