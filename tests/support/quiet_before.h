#pragma once
// How long a paced line had been quiet when a request started: since the
// last byte on it, the answer before or a byte of noise.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

#include "sim/paced_line.h"

// 3.5 characters of 10 bits at 9600 baud: the silence before an RTU request.
inline constexpr std::chrono::microseconds RtuSilenceAt9600{3'500 * 10 * 1'000 / 9600};

// Before the request of exchange I, with the noise written at Noise.
inline std::chrono::steady_clock::duration QuietBefore(const std::vector<LineExchange>& Line,
                                                       const std::vector<LineExchange::Time>& Noise, size_t I) {
    const LineExchange::Time start = Line[I].RequestSeen;
    LineExchange::Time last = I > 0 ? Line[I - 1].AnswerDone : LineExchange::Time{};
    for (const LineExchange::Time n : Noise)
        if (n <= start) last = std::max(last, n);
    return start - last;
}
