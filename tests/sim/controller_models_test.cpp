// The simulated controller models: identification, registers, writes.
#include "sim/controller_models.h"

#include <gtest/gtest.h>

namespace {
// Function 0x67 with a start of 0x0012 and a count of 3. The answers below hold three words, and
// the third equals the firmware version that the unlock test finds in the version register.
const Pdu kIdentify{0x67, {0x00, 0x12, 0x00, 0x03}};

// The first byte is the byte count, twice the number of words, followed by each word as AppendWord
// lays it out. So Words({1}) is three bytes long.
std::vector<uint8_t> Words(std::initializer_list<uint16_t> words) {
    std::vector<uint8_t> data{static_cast<uint8_t>(2 * words.size())};
    for (uint16_t w : words) AppendWord(data, w);
    return data;
}
}  // namespace

TEST(ControllerModels, AnswerTheIdentifyFunctionByModel) {
    struct Case {
        ControllerModel model;
        Pdu answer;
    } cases[] = {
        {ControllerModel::A, {0x67, Words({2, 0, 0x0320})}},
        {ControllerModel::B, {0x67, Words({2, 1, 0x0160})}},
        {ControllerModel::C, {0x67, Words({2, 2, 0x0110})}},
        {ControllerModel::G, {0x67, Words({2, 6, 0x0160})}},
        // The older model A knows no identify function.
        {ControllerModel::OlderA, {0x77, {0x01}}},
        {ControllerModel::OlderAException, {0xE7, {0x01}}},
    };
    for (const Case& c : cases) {
        Station station = MakeController(1, LineFormat{}, c.model);
        EXPECT_EQ(station.Answer(kIdentify), c.answer) << static_cast<int>(c.model);
    }
    Station b = MakeController(1, LineFormat{}, ControllerModel::B);
    // The identify block is exactly 0x0012-0x0014: one word from 0x0013 is taken, but three words
    // from there run past 0x0014 and are refused.
    EXPECT_EQ(b.Answer({0x67, {0x00, 0x13, 0x00, 0x01}}), (Pdu{0x67, Words({1})}));
    EXPECT_EQ(b.Answer({0x67, {0x00, 0x13, 0x00, 0x03}}), ExceptionPdu(0x67, modbus_error::IllegalAddress));
}

TEST(ControllerModels, HoldTheLiveValuesAndEchoWrites) {
    Station g = MakeController(3, LineFormat{}, ControllerModel::G);
    // A read from 0x4700 for two words gives that model's present values, 253 and 300.
    EXPECT_EQ(g.Answer({0x03, {0x47, 0x00, 0x00, 0x02}}), (Pdu{0x03, Words({253, 300})}));
    // Model G serves a block from 0x11B0 that model A refuses below.
    EXPECT_EQ(g.Answer({0x03, {0x11, 0xB0, 0x00, 0x07}}).value().Function, 0x03);
    const Pdu write{0x06, {0x47, 0x01, 0x01, 0x40}};
    EXPECT_EQ(g.Answer(write), write);
    EXPECT_EQ(g.Registers().Get(0x4701), 0x0140);
    // Registers a model does not have are refused.
    Station a = MakeController(3, LineFormat{}, ControllerModel::A);
    EXPECT_EQ(a.Answer({0x03, {0x11, 0xB0, 0x00, 0x07}}), ExceptionPdu(0x03, modbus_error::IllegalAddress));
}

TEST(ControllerModels, TheUnlockWriteLeavesTheFirmwareVersion) {
    Station b = MakeController(1, LineFormat{}, ControllerModel::B);
    const Pdu unlock{0x06, {0x47, 0x2A, 0x7E, 0x51}};
    // Writing 0x7E51 to the version register is echoed, but the register keeps its version, 0x0160
    // for model B.
    EXPECT_EQ(b.Answer(unlock), unlock);
    EXPECT_EQ(b.Registers().Get(0x472A), 0x0160);
    Station a = MakeController(1, LineFormat{}, ControllerModel::A);
    EXPECT_EQ(a.Answer({0x06, {0x47, 0x1B, 0x7E, 0x51}}), (Pdu{0x06, {0x47, 0x1B, 0x7E, 0x51}}));
    EXPECT_EQ(a.Registers().Get(0x471B), 0x0320);
    // Any other value there is refused, and the version stays.
    EXPECT_EQ(b.Answer({0x06, {0x47, 0x2A, 0x00, 0x01}}).value().Function, 0x86);
    EXPECT_EQ(b.Registers().Get(0x472A), 0x0160);
}

TEST(ControllerModels, Names) {
    EXPECT_EQ(ControllerModelNamed("G"), ControllerModel::G);
    EXPECT_EQ(ControllerModelNamed("A-old"), ControllerModel::OlderA);
    EXPECT_EQ(ControllerModelNamed("g"), std::nullopt);
}

TEST(ControllerModels, StepThroughTheirImageAndTakeImageBytesOnlyAfterTheUnlock) {
    const auto read = [](uint16_t Register) {
        return Pdu{0x03, {static_cast<uint8_t>(Register >> 8), static_cast<uint8_t>(Register), 0x00, 0x01}};
    };
    const auto write = [](uint16_t Register, uint16_t Value) {
        return Pdu{0x06, {static_cast<uint8_t>(Register >> 8), static_cast<uint8_t>(Register),
                          static_cast<uint8_t>(Value >> 8), static_cast<uint8_t>(Value)}};
    };
    // Each read answers the index and its byte, and moves on round the image.
    const struct {
        ControllerModel model;
        uint16_t image;
    } readers[] = {{ControllerModel::A, 0x472F}, {ControllerModel::B, 0x474C}, {ControllerModel::C, 0x474C}};
    for (const auto& r : readers) {
        Station s = MakeController(1, LineFormat{}, r.model);
        // Index 255 is set first, so the second read shows the wrap back to 0.
        s.Memory().Image(r.image)->Index = 255;
        s.Memory().Parameters.Store(s.Registers(), 255, 0x12);
        s.Memory().Parameters.Store(s.Registers(), 0, 0x34);
        // A read answers one word: the index in the high byte and that image byte in the low byte.
        // For example, index 255 holding 0x12 gives 0xFF12.
        EXPECT_EQ(s.Answer(read(r.image)), (Pdu{0x03, Words({0xFF12})}));
        EXPECT_EQ(s.Answer(read(r.image)), (Pdu{0x03, Words({0x0034})}));
        Pdu two = read(r.image);
        // Asking for two words from the image is refused as an illegal value, not an illegal
        // address.
        two.Data[3] = 2;
        EXPECT_EQ(s.Answer(two), ExceptionPdu(0x03, modbus_error::IllegalValue));
    }
    EXPECT_EQ(MakeController(1, LineFormat{}, ControllerModel::G).Memory().Image(0x474C), nullptr);

    Station b = MakeController(1, LineFormat{}, ControllerModel::B);
    // An image write carries the index in the high byte and the value in the low byte, so 0x2A05
    // puts 0x05 at byte 0x2A.
    const Pdu image = write(0x474C, 0x2A05);
    const Pdu unlock = write(0x472A, 0x7E51);
    EXPECT_EQ(b.Answer(image), ExceptionPdu(0x06, modbus_error::IllegalValue));
    EXPECT_EQ(b.Answer(unlock), unlock);
    EXPECT_EQ(b.Registers().Get(0x472A), 0x0160);  // the version stays
    // Only the write right after the unlock is taken. The next identical write at 475 is refused
    // again.
    EXPECT_EQ(b.Answer(image), image);
    EXPECT_EQ(b.Memory().Parameters.Byte(b.Registers(), 0x2A), 0x05);
    // Every write locks again, whatever it wrote.
    EXPECT_EQ(b.Answer(image), ExceptionPdu(0x06, modbus_error::IllegalValue));
    b.Answer(unlock);
    b.Answer(write(0x4701, 300));
    EXPECT_EQ(b.Answer(image), ExceptionPdu(0x06, modbus_error::IllegalValue));
    // Only 0x7E51 unlocks. Another value at 0x472A is refused, while 0x1017 is written with no
    // unlock at all.
    EXPECT_EQ(b.Answer(write(0x472A, 0x1234)), ExceptionPdu(0x06, modbus_error::IllegalValue));
    EXPECT_EQ(b.Answer(write(0x1017, 1)), write(0x1017, 1));
    // Model 'A' unlocks at its own version register; model 'C' takes no image byte.
    Station a = MakeController(1, LineFormat{}, ControllerModel::A);
    EXPECT_EQ(a.Answer(write(0x471B, 0x7E51)), write(0x471B, 0x7E51));
    EXPECT_TRUE(a.Memory().Unlocked);
    Station c = MakeController(1, LineFormat{}, ControllerModel::C);
    c.Answer(unlock);
    // Model C refuses image writes by address, even after the unlock.
    EXPECT_EQ(c.Answer(image), ExceptionPdu(0x06, modbus_error::IllegalAddress));
}

namespace {
// Declared here because the test below calls it before its definition further down.
Pdu WriteOf(uint16_t Register, uint16_t Value);

// Byte Index of the image behind the register, as a read of it answers.
uint8_t ImageByte(Station& S, uint16_t Register, uint8_t Index) {
    // Sets the read position directly, so any byte can be fetched without stepping round the
    // image.
    S.Memory().Image(Register)->Index = Index;
    const auto answer = S.Answer({0x03, {static_cast<uint8_t>(Register >> 8), static_cast<uint8_t>(Register), 0, 1}});
    // Data is the byte count, then the high byte (the index), then the low byte (the image byte).
    // A refusal has a different size and reads as 0.
    return answer && answer->Data.size() == 3 ? answer->Data[2] : 0;
}
}  // namespace

// The image is the controller's parameters: a byte a download writes into
// a register reads as that register holds it, after any write of either.
TEST(ControllerModels, TheirParameterImageIsTheirRegisters) {
    const struct {
        const char* what;
        ControllerModel model;
        uint16_t image;
        uint8_t index;
        uint16_t reg;
        bool high;
        uint8_t mask;
    } cases[] = {
        {"A: SV", ControllerModel::A, 0x472F, 0, 0x4701, true, 0xFF},
        {"A: hysteresis", ControllerModel::A, 0x472F, 27, 0x470B, false, 0xFF},
        {"A: the communication switch", ControllerModel::A, 0x472F, 10, 0x471A, false, 0x01},
        {"A: output settings", ControllerModel::A, 0x472F, 10, 0x470F, false, 0x0E},
        {"B: alarm 3 lower limit", ControllerModel::B, 0x474C, 10, 0x470B, true, 0xFF},
        {"B: the communication switch", ControllerModel::B, 0x474C, 12, 0x4726, false, 0x01},
        {"B: the settings word", ControllerModel::B, 0x474C, 12, 0x4717, false, 0x7E},
        {"B: PID set", ControllerModel::B, 0x474C, 179, 0x4756, false, 0xFF},
        {"C: output 2 level", ControllerModel::C, 0x474C, 103, 0x4703, false, 0xFF},
        {"C: the settings word", ControllerModel::C, 0x474C, 12, 0x4717, false, 0x7F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Station s = MakeController(1, LineFormat{}, c.model);
        // The register's part that the image byte carries: its high or low byte, cut to the bits
        // the mask keeps.
        const auto held = [&] {
            const uint16_t word = s.Registers().Get(c.reg);
            return static_cast<uint8_t>((c.high ? word >> 8 : word) & c.mask);
        };
        EXPECT_EQ(ImageByte(s, c.image, c.index) & c.mask, held());
        // A register written: the image follows.
        const uint16_t value = c.high ? 0x0BB8 : static_cast<uint16_t>(s.Registers().Get(c.reg) ^ c.mask);
        ASSERT_EQ(s.Answer(WriteOf(c.reg, value)), WriteOf(c.reg, value));
        EXPECT_EQ(ImageByte(s, c.image, c.index) & c.mask, held());
        // An image byte written: its register follows, and the rest of the
        // image keeps what it had.
        const uint8_t other = ImageByte(s, c.image, static_cast<uint8_t>(c.index + 1));
        // Stores the complement of the present byte, so every bit under the mask changes.
        s.Memory().Parameters.Store(s.Registers(), c.index, static_cast<uint8_t>(~ImageByte(s, c.image, c.index)));
        EXPECT_EQ(ImageByte(s, c.image, c.index) & c.mask, held());
        EXPECT_EQ(ImageByte(s, c.image, static_cast<uint8_t>(c.index + 1)), other);
    }
    // Written as model 'B' takes it over the line, after the unlock.
    Station b = MakeController(1, LineFormat{}, ControllerModel::B);
    b.Answer(WriteOf(0x472A, 0x7E51));
    // 179 << 8 | 3 is 0xB303, which puts 3 at image byte 179. The table shows model B's byte 179
    // is the low byte of 0x4756.
    EXPECT_EQ(b.Answer(WriteOf(0x474C, 179 << 8 | 3)), WriteOf(0x474C, 179 << 8 | 3));
    EXPECT_EQ(b.Registers().Get(0x4756), 3);
}

namespace {
Pdu WriteOf(uint16_t Register, uint16_t Value) {
    return Pdu{0x06, {static_cast<uint8_t>(Register >> 8), static_cast<uint8_t>(Register),
                      static_cast<uint8_t>(Value >> 8), static_cast<uint8_t>(Value)}};
}
}  // namespace

TEST(ControllerModels, TakeTheirCalibrationOnlyAfterTheUnlock) {
    const struct {
        ControllerModel model;
        uint16_t unlock, calibration, after;
    } cases[] = {{ControllerModel::A, 0x471B, 0x4721, 0x4728}, {ControllerModel::G, 0x472A, 0x4732, 0x4739}};
    for (const auto& c : cases) {
        Station s = MakeController(1, LineFormat{}, c.model);
        const uint16_t before = s.Registers().Get(c.calibration);
        // Before the unlock, the calibration write is refused and the register keeps its value.
        EXPECT_EQ(s.Answer(WriteOf(c.calibration, 15)), ExceptionPdu(0x06, modbus_error::IllegalValue));
        EXPECT_EQ(s.Registers().Get(c.calibration), before);
        s.Answer(WriteOf(c.unlock, 0x7E51));
        EXPECT_EQ(s.Answer(WriteOf(c.calibration, 15)), WriteOf(c.calibration, 15));
        EXPECT_EQ(s.Registers().Get(c.calibration), 15);
        // Next to the calibration, no unlock is wanted.
        EXPECT_EQ(s.Answer(WriteOf(c.after, 1)), WriteOf(c.after, 1));
    }
}

TEST(ControllerModels, AModelCTakesItsKeyInTheSecurityRegisters) {
    Station c = MakeController(1, LineFormat{}, ControllerModel::C);
    const auto word = [&c] { return c.Registers().Get(0x4751); };
    // The level sits above the low three bits, so 8 << 3 is 64, with no flag bits set.
    EXPECT_EQ(word(), 8 << 3);
    // A key turns on or off with the controller's key; another value is refused.
    EXPECT_EQ(c.Answer(WriteOf(0x106F, 0x1234)), WriteOf(0x106F, 0x1234));
    // Writing 0x1234 to 0x106F sets bit 0b010. Writing it again at 584 clears that bit.
    EXPECT_EQ(word(), 8 << 3 | 0b010);
    EXPECT_EQ(c.Answer(WriteOf(0x106F, 0x1235)), ExceptionPdu(0x06, modbus_error::IllegalValue));
    EXPECT_EQ(word(), 8 << 3 | 0b010);
    c.Answer(WriteOf(0x106F, 0x1234));
    EXPECT_EQ(word(), 8 << 3);
    // A level with the key; any other value there locks it all.
    c.Answer(WriteOf(0x106C, 0x1234));
    EXPECT_EQ(word(), 4 << 3);
    EXPECT_EQ(c.Answer(WriteOf(0x106B, 7)), WriteOf(0x106B, 7));
    EXPECT_EQ(word(), 1 << 3);
    // Other models have no such registers.
    Station b = MakeController(1, LineFormat{}, ControllerModel::B);
    EXPECT_EQ(b.Answer(WriteOf(0x106E, 0x1234)), ExceptionPdu(0x06, modbus_error::IllegalAddress));
}

// A register that the download writes from one image byte holds what that
// byte carries, as the controller would: the I and PD offsets of model 'A'
// the byte sign-extended, the others 0 up to their most.
TEST(ControllerModels, ARegisterHeldInOneByteTakesOnlyWhatTheByteCarries) {
    // holds is an int, so -1 can never match a register value of 0..0xFFFF.
    constexpr int Refused = -1;
    const struct {
        const char* what;
        ControllerModel model;
        uint16_t reg, value;
        int holds;
    } cases[] = {
        {"A: I offset -2", ControllerModel::A, 0x470E, 0xFFFE, 0xFFFE},
        {"A: I offset as the download writes -2", ControllerModel::A, 0x470E, 0x00FE, 0xFFFE},
        {"A: I offset 127", ControllerModel::A, 0x470E, 0x007F, 0x007F},
        {"A: I offset -128", ControllerModel::A, 0x470E, 0xFF80, 0xFF80},
        {"A: I offset -129", ControllerModel::A, 0x470E, 0xFF7F, Refused},
        {"A: PD offset 256", ControllerModel::A, 0x4713, 0x0100, Refused},
        {"A: control period 255", ControllerModel::A, 0x4712, 0x00FF, 0x00FF},
        {"A: control period 300", ControllerModel::A, 0x4712, 300, Refused},
        {"A: control period -5", ControllerModel::A, 0x4712, 0xFFFB, Refused},
        {"A: output settings, four bits", ControllerModel::A, 0x470F, 0x0010, Refused},
        {"A: the communication switch", ControllerModel::A, 0x471A, 2, Refused},
        {"A: SV, a word", ControllerModel::A, 0x4701, 0xFFFE, 0xFFFE},
        {"B: control period 300", ControllerModel::B, 0x471B, 300, Refused},
        {"B: control period 2 -3", ControllerModel::B, 0x471C, 0xFFFD, Refused},
        {"B: the settings word, seven bits", ControllerModel::B, 0x4717, 0x0080, Refused},
        {"B: PID set 255", ControllerModel::B, 0x4756, 0x00FF, 0x00FF},
        {"C: control period 256", ControllerModel::C, 0x471B, 0x0100, Refused},
        {"C: output 2 select 3", ControllerModel::C, 0x471F, 3, 3},
        {"C: Pb, a word", ControllerModel::C, 0x470C, 300, 300},
        {"G: control period 300, a word", ControllerModel::G, 0x471B, 300, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Station s = MakeController(1, LineFormat{}, c.model);
        const uint16_t before = s.Registers().Get(c.reg);
        const Pdu write = WriteOf(c.reg, c.value);
        // A refused write must also leave the register as it was. A taken one leaves what the byte
        // carries, which can differ from what was written.
        EXPECT_EQ(s.Answer(write), c.holds == Refused ? ExceptionPdu(0x06, modbus_error::IllegalValue) : write);
        EXPECT_EQ(s.Registers().Get(c.reg), c.holds == Refused ? before : c.holds);
    }
}

// Every write locks the controller again, whatever took it: each write
// that needs the unlock needs its own.
TEST(ControllerModels, AnUnlockLastsOneWriteWhateverItWrites) {
    const struct {
        const char* what;
        ControllerModel model;
        Pdu other;
    } cases[] = {
        {"C: a key written", ControllerModel::C, WriteOf(0x106E, 0x1234)},
        {"C: a level written", ControllerModel::C, WriteOf(0x106B, 0x1234)},
        {"G: a menu item pointed at", ControllerModel::G, WriteOf(0x112A, 0x2065)},
        {"B: a plain write", ControllerModel::B, WriteOf(0x4701, 300)},
        {"B: a write refused", ControllerModel::B, WriteOf(0x2000, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Station s = MakeController(1, LineFormat{}, c.model);
        // Every case uses the 0x472A unlock and the 0x4732 calibration, whichever model it is.
        const Pdu unlock = WriteOf(0x472A, 0x7E51);
        const Pdu calibration = WriteOf(0x4732, 5);
        ASSERT_EQ(s.Answer(unlock), unlock);
        // The other write uses up the unlock whether it is taken or refused.
        s.Answer(c.other);
        EXPECT_EQ(s.Answer(calibration), ExceptionPdu(0x06, modbus_error::IllegalValue));
        ASSERT_EQ(s.Answer(unlock), unlock);
        EXPECT_EQ(s.Answer(calibration), calibration);
    }
}

// A model 'C' gives and takes what its level lets through, and its level
// changes only through its keys.
TEST(ControllerModels, ALockedModelCRefusesWhatItsLevelLocks) {
    const Pdu readPvSv{0x03, {0x47, 0x00, 0x00, 0x02}};
    const Pdu readStatus{0x03, {0x47, 0x28, 0x00, 0x01}};
    const Pdu readPage{0x03, {0x47, 0x10, 0x00, 0x08}};
    const Pdu readLive{0x03, {0x47, 0x00, 0x00, 0x04}};
    const Pdu readImage{0x03, {0x47, 0x4C, 0x00, 0x01}};
    const Pdu readPrograms{0x03, {0x47, 0x80, 0x00, 0x02}};
    const Pdu writeSv = WriteOf(0x4701, 412), writeAt = WriteOf(0x4727, 1);
    const Pdu writePb = WriteOf(0x470C, 300), writeTi = WriteOf(0x470D, 100), writeTd = WriteOf(0x470E, 20);
    const Pdu writeRun = WriteOf(0x4723, 0);
    const struct {
        const char* level;
        uint16_t state;
        std::vector<Pdu> taken, refused;
    } cases[] = {
        {"Unlock All", 8, {readPvSv, readPage, readImage, readPrograms, writeSv, writePb, writeRun}, {}},
        {"Read All, SV,AT", 4, {readPvSv, readPage, readImage, readPrograms, writeSv, writeAt},
         {writePb, writeTi, writeRun}},
        {"PV,SV", 2, {readPvSv, readStatus, writeSv}, {readPage, readLive, readImage, readPrograms, writePb, writeTi,
                                                       writeTd, writeAt}},
        {"All Lock", 1, {readPvSv, readStatus}, {readPage, readImage, writeSv, writePb, writeAt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        Station s = MakeController(1, LineFormat{}, ControllerModel::C);
        // The low three bits are set, so only the level differs between cases.
        const auto word = static_cast<uint16_t>(c.state << 3 | 0b111);
        s.Registers().Set(0x4751, word);
        for (const Pdu& p : c.taken) {
            const auto answer = s.Answer(p);
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->Function, p.Function) << testing::PrintToString(p.Data);
        }
        for (const Pdu& p : c.refused) {
            // WordAt(p.Data, 0) is the start register, so the check covers both reads and writes.
            const uint16_t held = s.Registers().Get(WordAt(p.Data, 0));
            EXPECT_EQ(s.Answer(p), ExceptionPdu(p.Function, modbus_error::IllegalValue))
                << testing::PrintToString(p.Data);
            EXPECT_EQ(s.Registers().Get(WordAt(p.Data, 0)), held);
        }
        // Its security word is its own: written, it stays; a register it
        // does not have is refused as such.
        EXPECT_EQ(s.Answer(WriteOf(0x4751, 8 << 3)), ExceptionPdu(0x06, modbus_error::IllegalValue));
        EXPECT_EQ(s.Registers().Get(0x4751), word);
        // A register the model lacks is refused by address, even at a locked level.
        EXPECT_EQ(s.Answer({0x03, {0x20, 0x00, 0x00, 0x01}}), ExceptionPdu(0x03, modbus_error::IllegalAddress));
        // The keys work at every level.
        EXPECT_EQ(s.Answer(WriteOf(0x106B, 0x1234)), WriteOf(0x106B, 0x1234));
        // The key at 0x106B sets level 8 from any level and keeps the low three bits.
        EXPECT_EQ(s.Registers().Get(0x4751), 8 << 3 | 0b111);
    }
}

// Registers of another model's map are not there: a read or write of one
// is refused as of a register the controller does not have. Model 'C''s
// page is read across its missing decimal point, which reads 0.
TEST(ControllerModels, ServeOnlyTheRegistersOfTheirMap) {
    const struct {
        const char* what;
        ControllerModel model;
        Pdu request;
    } missing[] = {
        {"A: a second image", ControllerModel::A, {0x03, {0x47, 0x4C, 0x00, 0x01}}},
        {"A: the program image", ControllerModel::A, {0x03, {0x47, 0x4D, 0x00, 0x01}}},
        {"A: a ramp step", ControllerModel::A, WriteOf(0x4780, 1)},
        {"A: past its map", ControllerModel::A, {0x03, {0x47, 0x30, 0x00, 0x08}}},
        {"C: the decimal point", ControllerModel::C, {0x03, {0x47, 0x25, 0x00, 0x01}}},
        {"C: the decimal point written", ControllerModel::C, WriteOf(0x4725, 2)},
    };
    for (const auto& m : missing) {
        SCOPED_TRACE(m.what);
        Station s = MakeController(1, LineFormat{}, m.model);
        EXPECT_EQ(s.Answer(m.request), ExceptionPdu(m.request.Function, modbus_error::IllegalAddress));
    }
    Station c = MakeController(1, LineFormat{}, ControllerModel::C);
    // Reading three words from 0x4724 crosses model C's missing 0x4725, which reads 0 between its
    // neighbours.
    EXPECT_EQ(c.Answer({0x03, {0x47, 0x24, 0x00, 0x03}}), (Pdu{0x03, Words({1, 0, 1})}));
}
