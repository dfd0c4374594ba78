// A model G controller's menu settings: the item pointed at, and writes of
// its level and hide state.
#include "sim/menu_settings.h"

#include <gtest/gtest.h>

#include "sim/controller_models.h"

namespace {
Pdu Write(uint16_t Register, uint16_t Value) {
    Pdu p{modbus_function::WriteRegister, {}};
    AppendWord(p.Data, Register);
    AppendWord(p.Data, Value);
    return p;
}

// The hide state and level of the item pointed at, read as one block.
std::pair<int, int> Pointed(Station& s) {
    const auto answer = s.Answer({modbus_function::ReadRegisters, {0x11, 0x2A, 0x00, 0x02}});
    return {WordAt(answer->Data, 1), WordAt(answer->Data, 3)};
}
}  // namespace

TEST(MenuSettings, WritesPointAtTheirItemAndSetItsLevelOrHideState) {
    Station g = MakeController(1, LineFormat{}, ControllerModel::G);
    MenuSettings& menu = *MenuSettingsOf(g);
    EXPECT_EQ(Pointed(g), (std::pair{1, 0}));
    menu.Level[*MenuIndexOfNumber(235)] = 2;
    EXPECT_EQ(g.Answer(Write(0x112A, 0x2000 | 235)), Write(0x112A, 0x2000 | 235));
    EXPECT_EQ(Pointed(g), (std::pair{1, 2}));

    EXPECT_EQ(g.Answer(Write(0x112A, 0x0000 | 301)), Write(0x112A, 301));
    EXPECT_EQ(g.Answer(Write(0x112B, 0x1000 | 301)), Write(0x112B, 0x1000 | 301));
    EXPECT_EQ(Pointed(g), (std::pair{0, 1}));
    EXPECT_EQ(menu.Hide[61], 0);
    EXPECT_EQ(menu.Level[61], 1);

    // No such item, hide state or level; other registers as ever.
    for (const Pdu& refused : {Write(0x112A, 0x2000 | 127), Write(0x112A, 0x3000 | 101), Write(0x112B, 0x3000 | 101),
                               Write(0x112B, 0x0000 | 333)})
        EXPECT_EQ(g.Answer(refused), ExceptionPdu(0x06, modbus_error::IllegalValue));
    EXPECT_EQ(Pointed(g), (std::pair{0, 1}));
    EXPECT_EQ(g.Answer(Write(0x1100, 7)), Write(0x1100, 7));
    EXPECT_EQ(g.Registers().Get(0x1100), 7);

    Station b = MakeController(1, LineFormat{}, ControllerModel::B);
    EXPECT_EQ(MenuSettingsOf(b), nullptr);
    EXPECT_EQ(b.Answer(Write(0x112A, 0x2000 | 101)), ExceptionPdu(0x06, modbus_error::IllegalAddress));
}
