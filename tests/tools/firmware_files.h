#pragma once
// Firmware files made in the test, byte by byte as the format has them.
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/tools_constants.h"

struct FwRecordDraft {
    uint16_t Address = 0;
    std::vector<uint8_t> Data;
};

struct FirmwareDraft {
    uint8_t Model = FwModelZur;
    uint8_t Major = 2, MinorHigh = 1, MinorLow = 10;
    std::vector<FwRecordDraft> Records;
    // Keyed: every record byte but L raised by the key's part (Key div 100
    // for the first half of the records, Key mod 100 for the rest).
    bool Keyed = false;
    int Key = 0;
    // The header's count and program checksum, when not those of the records.
    std::optional<int> Count;
    std::optional<int> Checksum;
};

// Count records of Length bytes each, one after the other from 0x8000.
inline std::vector<FwRecordDraft> SampleRecords(int Count, int Length = 16) {
    std::vector<FwRecordDraft> records;
    for (int r = 0; r < Count; ++r) {
        FwRecordDraft rec{static_cast<uint16_t>(0x8000 + r * Length), {}};
        for (int i = 0; i < Length; ++i) rec.Data.push_back(static_cast<uint8_t>(r * 7 + i * 3 + 1));
        records.push_back(rec);
    }
    return records;
}

// The sum of all data bytes, as the header holds it.
inline int ProgramChecksumOf(const std::vector<FwRecordDraft>& Records) {
    int sum = 0;
    for (const FwRecordDraft& r : Records)
        for (const uint8_t b : r.Data) sum = (sum + b) & 0xFFFF;
    return sum;
}

// A record as its slot holds it: L, address, data, checksum.
inline std::vector<uint8_t> SlotBytes(const FwRecordDraft& R) {
    std::vector<uint8_t> bytes{static_cast<uint8_t>(R.Data.size()), static_cast<uint8_t>(R.Address >> 8),
                               static_cast<uint8_t>(R.Address & 0xFF)};
    bytes.insert(bytes.end(), R.Data.begin(), R.Data.end());
    uint8_t sum = 0;
    for (const uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
    bytes.push_back(static_cast<uint8_t>(-sum));
    return bytes;
}

inline std::vector<uint8_t> FirmwareFileBytes(const FirmwareDraft& S) {
    const int n = S.Count.value_or(static_cast<int>(S.Records.size()));
    const int sum = S.Checksum.value_or(ProgramChecksumOf(S.Records));
    std::vector<uint8_t> file{static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n & 0xFF),
                              static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum & 0xFF),
                              S.Model, S.Major, S.MinorHigh, S.MinorLow,
                              static_cast<uint8_t>(S.Keyed ? 1 : 0), 0};
    for (size_t r = 0; r < S.Records.size(); ++r) {
        std::vector<uint8_t> bytes = SlotBytes(S.Records[r]);
        const int part = static_cast<int>(r) < n / 2 ? S.Key / 100 : S.Key % 100;
        for (size_t i = 1; S.Keyed && i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(bytes[i] + part);
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    return file;
}
