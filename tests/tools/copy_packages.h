#pragma once
// Parameter packages for the device copy, made byte by byte, and the writes
// a copy of one must make, as the controller's register map has them.
#include <cstdint>
#include <vector>

#include "monitor/buffer_version.h"
#include "monitor/parameter_files.h"

struct PackageDraft {
    uint8_t Model = 'C';
    uint8_t OutputsByte = 2;  // byte 15: 2 writes the output levels too
    uint16_t LineFormatWord = 0x0081;
    uint8_t Source = 5;
};

// Image byte n = 7n + 3 (mod 256), byte 12 = 0x84; the trailer of a V1.10
// controller of the model.
inline ParameterBytes DraftBuffer(const PackageDraft& D) {
    ParameterBytes b{};
    for (int n = 0; n < 256; ++n) b[n] = static_cast<uint8_t>(7 * n + 3);
    b[12] = 0x84;
    b[15] = D.OutputsByte;
    SetBufferTrailer(b, D.Model, 0x0110);
    return b;
}

inline std::vector<uint8_t> PackageBytes(const PackageDraft& D) {
    std::vector<uint8_t> bytes = EncodeParameterFile(ParameterFileFormat::Package, DraftBuffer(D),
                                                     static_cast<uint8_t>(D.LineFormatWord & 0xFF),
                                                     D.Source);
    bytes[261] = static_cast<uint8_t>(D.LineFormatWord >> 8);
    return bytes;
}

struct ExpectedWrite {
    uint16_t Register;
    uint16_t Value;
};

// Every write of the copy in its order: the settings bytes, the words (big
// endian), the output levels when byte 15 is 2, then address and format.
inline std::vector<ExpectedWrite> ExpectedWrites(const PackageDraft& D) {
    const ParameterBytes b = DraftBuffer(D);
    const auto word = [&b](int N) { return static_cast<uint16_t>(b[N] << 8 | b[N + 1]); };
    std::vector<ExpectedWrite> w = {{0x4717, static_cast<uint16_t>((b[12] & 0x7F) | 1)},
                                    {0x4718, b[14]}, {0x4719, b[15]}, {0x471A, b[54]}, {0x471B, b[48]},
                                    {0x471C, b[49]}, {0x471F, b[55]}, {0x4720, b[16]}, {0x4721, b[17]},
                                    {0x4701, word(24)}};
    const int words[] = {20, 22, 0, 2, 4, 6};
    for (int i = 0; i < 6; ++i) w.push_back({static_cast<uint16_t>(0x4704 + i), word(words[i])});
    const int more[] = {26, 28, 30, 32, 34, 40, 42, 36, 38};
    for (int i = 0; i < 9; ++i) w.push_back({static_cast<uint16_t>(0x470C + i), word(more[i])});
    if (D.OutputsByte == 2) {
        w.push_back({0x4702, word(100)});
        w.push_back({0x4703, word(102)});
    }
    w.push_back({0x470B, static_cast<uint16_t>(D.Source << 8 | (D.LineFormatWord & 0xFF))});
    return w;
}
