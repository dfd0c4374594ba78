/*
 * Keeps a model G controller's menu levels and hide states in one MenuSettings that two handlers
 * share, each wrapping the station's previous handler for function 3 or 6. Writes to the two menu
 * registers change the settings and the item pointed at; Show then copies that item's state into
 * the registers, and reads run Show first.
 */
#include "sim/menu_settings.h"

#include <iterator>
#include <utility>

namespace {
// A written value is (field << 12) | number: 0x20D7 is field 2, number 215.
constexpr int FieldShift = 12;
constexpr uint16_t NumberMask = 0x0FFF;
constexpr uint16_t PointAt = 2;
constexpr uint16_t Levels = 3;
constexpr uint16_t HideStates = 2;

struct Group {
    int FirstNumber, Items;
};
// Item indexes run group after group: number 215 is 14 past 201, after the 26 items of the first
// group, so index 40.
constexpr Group Groups[] = {{101, 26}, {201, 35}, {301, 32}};

// The registers hold what the item pointed at has.
void Show(Station& station, const MenuSettings& menu) {
    station.Registers().Set(menu_registers::Hide, menu.Hide[menu.Pointed]);
    station.Registers().Set(menu_registers::Level, menu.Level[menu.Pointed]);
}

// Reads see the item pointed at even when a test has changed the settings.
struct MenuRead {
    std::shared_ptr<MenuSettings> Menu;
    Station::Handler Next;
    std::optional<Pdu> operator()(Station& st, const Pdu& req) const {
        Show(st, *Menu);
        return Next(st, req);
    }
};

struct MenuWrite {
    std::shared_ptr<MenuSettings> Menu;
    Station::Handler Next;
    std::optional<Pdu> operator()(Station& st, const Pdu& req) const;
};
}  // namespace

std::optional<Pdu> MenuWrite::operator()(Station& st, const Pdu& req) const {
    const uint16_t address = WordAt(req.Data, 0);
    // Writes to other registers, or of the wrong length, go on unchanged to the wrapped handler.
    if (req.Data.size() != 4 || (address != menu_registers::Hide && address != menu_registers::Level))
        return Next(st, req);
    const uint16_t value = WordAt(req.Data, 2);
    const uint16_t field = value >> FieldShift;
    const auto item = MenuIndexOfNumber(value & NumberMask);
    const bool hide = address == menu_registers::Hide;
    const bool fits = hide ? field < HideStates || field == PointAt : field < Levels;
    if (!item || !fits) return ExceptionPdu(req.Function, modbus_error::IllegalValue);
    // Any accepted write points at the item; the two registers are set only through Show, never by
    // the wrapped handler.
    Menu->Pointed = *item;
    if (!hide)
        Menu->Level[*item] = field;
    else if (field != PointAt)
        Menu->Hide[*item] = field;
    Show(st, *Menu);
    return req;
}

std::optional<int> MenuIndexOfNumber(int Number) {
    int first = 0;
    for (const Group& g : Groups) {
        if (Number >= g.FirstNumber && Number < g.FirstNumber + g.Items) return first + Number - g.FirstNumber;
        first += g.Items;
    }
    return std::nullopt;
}

void AddMenuSettings(Station& station) {
    auto menu = std::make_shared<MenuSettings>();
    int index = 0;
    for (uint16_t level = 0; level < std::size(Groups); ++level)
        for (int k = 0; k < Groups[level].Items; ++k, ++index) {
            menu->Level[index] = level;
            menu->Hide[index] = 1;
        }
    Show(station, *menu);
    station.SetHandler(modbus_function::ReadRegisters,
                       MenuRead{menu, station.HandlerOf(modbus_function::ReadRegisters)});
    station.SetHandler(modbus_function::WriteRegister,
                       MenuWrite{menu, station.HandlerOf(modbus_function::WriteRegister)});
}

MenuSettings* MenuSettingsOf(Station& station) {
    Station::Handler write = station.HandlerOf(modbus_function::WriteRegister);
    // Null once another handler wraps the write handler, since target only finds a MenuWrite
    // stored directly.
    const MenuWrite* handler = write.target<MenuWrite>();
    return handler ? handler->Menu.get() : nullptr;
}
