/*
 * Checks how ParseTcsimArgs turns a tcsim command line into one StationOptions per station, and
 * into the link, pace and boot-loader settings that belong to the whole line. It also checks that
 * any bad argument leaves a non-empty Error. MakeStation is then checked to build a Station whose
 * register file holds either the default ranges 1000-100F and 4700-477F or a model's own map, with
 * the values given laid over them. Expected options are built with At and compared whole, so every
 * field the parser leaves at its default must equal At's.
 */
#include "sim/tcsim_options.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace {
// Builds the options a station should end up with. Data bits follow the mode, 8 for RTU and 7
// otherwise, because parsing no arguments must give exactly At(1); each case then sets only what
// differs from that.
StationOptions At(uint8_t address, FrameMode mode = FrameMode::Ascii, uint32_t baud = 9600) {
    StationOptions s;
    s.Address = address;
    s.Format.Mode = mode;
    s.Format.Baud = baud;
    s.Format.DataBits = mode == FrameMode::Rtu ? 8 : 7;
    return s;
}

TEST(TcsimOptions, TakesGoodArguments) {
    StationOptions rtu = At(1, FrameMode::Rtu, 19200);
    rtu.Format.StopBits = 2;
    StationOptions five = At(5, FrameMode::Rtu);
    five.Format.Parity = ParityMode::None;
    StationOptions six = At(6);
    six.Registers = {{0x1000, 0x64}, {0x4701, 0xFFFF}};
    StationOptions modelG = At(2);
    modelG.Model = ControllerModel::G;
    StationOptions odd8 = At(1);
    odd8.Format.DataBits = 8;
    odd8.Format.Parity = ParityMode::Odd;
    // Faults belong to the station the options describe.
    StationOptions faulty = At(1);
    // The chained assignment sets all three flags to true.
    faulty.Faults.Silent = faulty.Faults.BadChecksum = faulty.Faults.WrongStation = true;
    faulty.Faults.AlteredEcho = true;
    faulty.Faults.Delay = std::chrono::milliseconds(250);
    faulty.Faults.Chunks = {4, 6};
    faulty.Faults.ChunkPause = std::chrono::milliseconds(30);
    // The length 2 is given explicitly because the first byte is zero and a C string would stop
    // there. These are the two raw bytes "--noise 007f" should produce.
    faulty.Faults.Noise = std::string("\x00\x7F", 2);
    StationOptions refusing = At(2);
    refusing.Faults.Exception = 2;
    StationOptions moving = At(4);
    moving.MovingPv = true;
    StationOptions changingB = At(1);
    changingB.Model = ControllerModel::B;
    changingB.ProtocolChange = true;
    // Options given before the first --station describe station 1. The "--baud 4800 --station 2"
    // case shows that a later station starts from the defaults and does not inherit them.
    struct Case {
        std::vector<std::string> args;
        std::vector<StationOptions> stations;
    } cases[] = {
        {{}, {At(1)}},
        {{"--mode", "rtu", "--baud", "19200", "--stop-bits", "2"}, {rtu}},
        {{"--data-bits", "8", "--parity", "odd"}, {odd8}},
        {{"--station", "5", "--mode", "rtu", "--parity", "none", "--station", "6", "--reg",
          "1000=0x64", "--reg", "0X4701=ffff"},
         {five, six}},
        {{"--baud", "4800", "--station", "2"}, {At(1, FrameMode::Ascii, 4800), At(2)}},
        {{"--station", "247"}, {At(247)}},
        {{"--silent", "--bad-checksum", "--wrong-station", "--altered-echo", "--delay", "250", "--chunks", "4,6",
          "--chunk-pause", "30", "--noise", "007f", "--station", "2", "--exception", "2"},
         {faulty, refusing}},
        {{"--station", "4", "--moving-pv"}, {moving}},
        {{"--station", "2", "--model", "G"}, {modelG}},
        {{"--protocol-change", "--model", "B"}, {changingB}},
    };
    // Each case is parsed on its own, and SCOPED_TRACE prints its arguments with any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const TcsimOptions got = ParseTcsimArgs(c.args);
        EXPECT_EQ("", got.Error);
        EXPECT_FALSE(got.Help);
        // Comparing whole vectors also checks that stations come out in the order they were named.
        EXPECT_EQ(c.stations, got.Stations);
    }
    EXPECT_TRUE(ParseTcsimArgs({"--help"}).Help);
    EXPECT_TRUE(ParseTcsimArgs({"-h"}).Help);
    // The link belongs to the line, not to a station, and stays empty when --link is not given.
    EXPECT_EQ(ParseTcsimArgs({"--station", "2", "--link", "/tmp/com1"}).Link, "/tmp/com1");
    EXPECT_EQ(ParseTcsimArgs({}).Link, "");
}

// A register that holds one byte keeps what the byte carries: model 'A''s
// I offset, signed, the byte sign-extended.
TEST(TcsimOptions, ARegisterHeldInOneByteIsSetAsTheControllerHoldsIt) {
    // With model A, 00FE in a signed one-byte register comes back as FFFE (-2, sign-extended).
    // 00FF in 4712 stays 00FF.
    const TcsimOptions options = ParseTcsimArgs({"--model", "A", "--reg", "470E=00FE", "--reg", "4712=00FF"});
    ASSERT_EQ(options.Error, "");
    const Station station = MakeStation(options.Stations[0]);
    EXPECT_EQ(station.Registers().Get(0x470E), 0xFFFE);
    EXPECT_EQ(station.Registers().Get(0x4712), 0x00FF);
    // 012C needs two bytes, so model B's one-byte register 471B refuses it with this exact
    // message.
    EXPECT_EQ(ParseTcsimArgs({"--model", "B", "--reg", "471B=012C"}).Error,
              "register 471B of model B holds one byte, not 012C");
}

TEST(TcsimOptions, RefusesBadArguments) {
    // Each case must fail. Among them, "--baud=9600" shows values must be separate arguments, "+5"
    // shows a sign is not taken, and "--help --bogus" shows help does not hide a bad option. A
    // paced line with stations of differing parity or data bits is also refused.
    const std::vector<std::vector<std::string>> cases{
        {"--bogus"},
        {"serve"},
        {"--baud"},
        {"--baud", "1200"},
        {"--baud", "96OO"},
        {"--baud=9600"},
        {"--station", "0"},
        {"--station", "248"},
        {"--station", "+5"},
        {"--station", "1", "--station", "1"},
        {"--mode", "rtu", "--station", "1"},
        {"--mode", "modbus"},
        {"--data-bits", "9"},
        {"--parity", "mark"},
        {"--stop-bits", "1.5"},
        {"--reg", "1000"},
        {"--reg", "1000="},
        {"--reg", "10000=1"},
        {"--reg", "1000=xyz"},
        // only the registers served can be set
        {"--reg", "2000=1"},
        {"--reg", "0FFF=1"},
        {"--reg", "1010=1"},
        {"--reg", "4780=1"},
        {"--model", "G", "--station", "2", "--reg", "1180=1"},  // station 2 has no model
        {"--model", "A", "--reg", "474C=1"},                     // not in model A's map
        {"--model", "B", "--reg", "471B=012C"},                  // a register that holds one byte
        {"--model", "A", "--reg", "470E=FF7F"},                  // a signed byte below -128
        {"--link"},
        {"--link", ""},
        {"--delay"},
        {"--delay", "-1"},
        {"--delay", "60001"},
        {"--chunks", "0"},
        {"--chunks", "4,"},
        {"--noise", "7"},
        {"--noise", "zz"},
        {"--exception", "0"},
        {"--exception", "256"},
        {"--silent", "1"},
        {"--mode", "rtu", "--data-bits", "7"},
        {"--help", "--bogus"},
        {"--model", "D"},
        {"--boot-loader", "later"},
        {"--boot-loader", "now", "--boot-fault", "sum"},
        {"--boot-fault", "erase"},
        {"--paced", "1"},
        {"--paced", "--station", "1", "--station", "2", "--parity", "odd"},
        {"--paced", "--station", "1", "--station", "2", "--data-bits", "8"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        // Only the presence of an error is checked here, not its text.
        EXPECT_NE("", ParseTcsimArgs(args).Error);
    }
}

TEST(TcsimOptions, TakesTheBootLoaderAndItsFaults) {
    // With no --boot-loader given, BootLoader is empty.
    EXPECT_FALSE(ParseTcsimArgs({}).BootLoader);
    const TcsimOptions now = ParseTcsimArgs({"--boot-loader", "now"});
    EXPECT_EQ(now.BootLoader, BootStart::Now);
    // The boot loader adds no station: the list is still the default station 1.
    EXPECT_EQ(now.Stations, std::vector<StationOptions>{At(1)});
    // A --boot-fault may come before --boot-loader, and repeated --boot-fault options add up.
    // "write" sets WriteFailsAt to 0, and "option-byte" sets WrongOptionByte.
    const TcsimOptions faulty = ParseTcsimArgs({"--boot-fault", "option-byte", "--boot-loader", "on-request",
                                                "--boot-fault", "erase", "--boot-fault", "write", "--boot-fault",
                                                "verify"});
    EXPECT_EQ(faulty.Error, "");
    EXPECT_EQ(faulty.BootLoader, BootStart::OnRequest);
    BootFaults all;
    all.WrongOptionByte = all.EraseFails = all.VerifyFails = true;
    all.WriteFailsAt = 0;
    EXPECT_EQ(faulty.BootLoaderFaults, all);
}

// The pace is the line's, so its stations share one character frame.
TEST(TcsimOptions, PacesALineOfOneCharacterFrame) {
    EXPECT_FALSE(ParseTcsimArgs({}).Paced);
    // --mode rtu after --station 3 applies to station 3 alone. Both stations are RTU with 8 data
    // bits, so they share one frame. The different bit rate, 9600 against 38400, is accepted.
    const TcsimOptions paced = ParseTcsimArgs({"--station", "2", "--mode", "rtu", "--paced", "--station", "3", "--mode",
                                               "rtu", "--baud", "38400"});
    EXPECT_EQ(paced.Error, "");
    EXPECT_TRUE(paced.Paced);
    EXPECT_EQ(paced.Stations, (std::vector<StationOptions>{At(2, FrameMode::Rtu), At(3, FrameMode::Rtu, 38400)}));
}

TEST(TcsimOptions, StationHasTheDefaultRegistersAndThoseGiven) {
    // Built directly, without parsing. The exception fault is carried through to Station::Faults.
    StationOptions options = At(3);
    options.Registers = {{0x1000, 0x64}, {0x477F, 7}};
    options.Faults.Exception = 4;
    const Station station = MakeStation(options);
    const RegisterFile& regs = station.Registers();
    EXPECT_EQ(3, station.Address());
    EXPECT_EQ(0x64, regs.Get(0x1000));
    EXPECT_EQ(7, regs.Get(0x477F));
    EXPECT_EQ(station.Faults().Exception, 4);
    // Every address in both default ranges must be present, and the addresses just outside them
    // (0FFF, 1010, 4780) must not.
    for (uint16_t r = 0x1000; r < 0x1010; ++r) EXPECT_TRUE(regs.Has(r)) << std::hex << r;
    for (uint16_t r = 0x4700; r < 0x4780; ++r) EXPECT_TRUE(regs.Has(r)) << std::hex << r;
    EXPECT_FALSE(regs.Has(0x0FFF));
    EXPECT_FALSE(regs.Has(0x1010));
    EXPECT_FALSE(regs.Has(0x4780));
}

// A register of the station's model, given before or after the model.
TEST(TcsimOptions, AModelsOwnRegistersCanBeSet) {
    // The register is accepted and holds 5 whichever comes first, --reg or --model.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--model", "G", "--reg", "1180=5"}, {"--reg", "1180=5", "--model", "G"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const TcsimOptions options = ParseTcsimArgs(args);
        EXPECT_EQ(options.Error, "");
        ASSERT_EQ(options.Stations.size(), 1u);
        EXPECT_EQ(MakeStation(options.Stations[0]).Registers().Get(0x1180), 5);
    }
}

// 470B and 4722 take the protocol change on a station without a model; a
// controller of a model keeps its own parameters there unless told.
TEST(TcsimOptions, AModelKeepsItsOwnParametersWhereTheProtocolChangeGoesUnlessTold) {
    // Each case writes one register with function 06. A refused write must answer IllegalValue and
    // leave the register as it was. "moves" means TakeMove then holds a pending address change.
    const struct {
        const char* what;
        std::optional<ControllerModel> model;
        bool told;
        uint16_t reg, value;
        bool refused, moves;
    } cases[] = {
        {"no model: station 2, 9600 7E1 ASCII", std::nullopt, false, 0x470B, 0x02A5, false, true},
        {"B: alarm 3 lower limit 300.0", ControllerModel::B, false, 0x470B, 0x0BB8, false, false},
        {"B: alarm 3 mode", ControllerModel::B, false, 0x4722, 3, false, false},
        {"A: hysteresis 0.5", ControllerModel::A, false, 0x470B, 5, false, false},
        {"A: a calibration value, without the unlock", ControllerModel::A, false, 0x4722, 1, true, false},
        {"B told: station 2", ControllerModel::B, true, 0x470B, 0x02A5, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StationOptions options = At(1);
        options.Model = c.model;
        options.ProtocolChange = c.told;
        // MakeStation builds from the defaults of At(1) plus the case's model and ProtocolChange
        // flag.
        Station station = MakeStation(options);
        const uint16_t before = station.Registers().Get(c.reg);
        // The request is big-endian: register high and low byte, then value high and low. For
        // example, 0x470B and 0x02A5 give 47 0B 02 A5. For this function, an accepted write is
        // answered by echoing the request.
        const Pdu write{0x06, {static_cast<uint8_t>(c.reg >> 8), static_cast<uint8_t>(c.reg),
                               static_cast<uint8_t>(c.value >> 8), static_cast<uint8_t>(c.value)}};
        EXPECT_EQ(station.Answer(write), c.refused ? ExceptionPdu(0x06, modbus_error::IllegalValue) : write);
        EXPECT_EQ(station.Registers().Get(c.reg), c.refused ? before : c.value);
        EXPECT_EQ(station.TakeMove().has_value(), c.moves);
    }
    // The usage text must mention the option that turns the protocol change on.
    EXPECT_NE(TcsimUsage().find("--protocol-change"), std::string::npos);
}

// A model serves its own map, not the registers of a station without one.
TEST(TcsimOptions, AModelServesItsOwnRegistersOnly) {
    StationOptions options = At(1);
    options.Model = ControllerModel::B;
    options.Registers = {{0x4701, 0x0123}};
    const Station station = MakeStation(options);
    const RegisterFile& regs = station.Registers();
    // Model B's own default at 4700 is 253. The default 1000 range is not served, and 4701 takes
    // the value given.
    EXPECT_EQ(253, regs.Get(0x4700));
    EXPECT_EQ(0x0123, regs.Get(0x4701));
    EXPECT_FALSE(regs.Has(0x1000));
    // Registers are cleared so that MakeStation is given nothing to refuse. Model A's map has no
    // 474C.
    options.Model = ControllerModel::A;
    options.Registers.clear();
    EXPECT_FALSE(MakeStation(options).Registers().Has(0x474C));
}
}  // namespace

// The usage text must name both default register ranges and every fault and pacing option.
TEST(TcsimOptions, HelpListsTheRegistersServedAndTheFaults) {
    const std::string usage = TcsimUsage();
    EXPECT_NE(usage.find("1000-100F and 4700-477F"), std::string::npos);
    for (const char* option : {"--silent", "--delay", "--chunks", "--chunk-pause", "--noise", "--bad-checksum",
                               "--wrong-station", "--exception", "--altered-echo", "--moving-pv", "--paced"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}
