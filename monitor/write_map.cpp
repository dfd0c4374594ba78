/*
 * Turns a page control's name, and the user's choice or typed text, into the register write for
 * the connected controller model. One constant table serves list controls and another serves
 * numeric edits; each row gives the control's registers per model and how its value is coded.
 * MapListWrite sends the list item, adjusted by its row's rule. MapNumericWrite reads the text
 * with the row's decimals, divides by ten where the row says, checks the range and builds the
 * write through RowWrite. MapShownWrite writes a word the page already holds. Lookups are linear
 * by name, and an unknown name gives a default-constructed ParameterWrite.
 */
#include "monitor/write_map.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/number_text.h"
#include "monitor/monitor_constants.h"

namespace {
// No register: the control is not offered for that model.
constexpr int None = 0;

// The exceptions MapListWrite applies to a list row's item.
enum class ListRule : uint8_t {
    Plain,
    AnyGate,  // communication writes: they can be switched on from here
    Lock,     // "Not SV" is code 11, but 2 on a model 'G'
    Unlock,   // an output type: the unlock write goes first
    Pointer,  // model 'C' keeps its decimal point in the window
    OnlyG,    // the PID set
};

// RegisterA serves model A and Register every other model. A None register means no write for that
// model.
struct ListRow {
    std::string_view Name;
    int RegisterA;
    int Register;  // models 'B', 'C' and 'G'
    ListRule Rule = ListRule::Plain;
};

// Found by exact name. Several X-suffixed rows share their registers with a row of the same name
// without the X.
constexpr ListRow Lists[] = {
    {"CtrlSet", 0x4711, 0x4719},
    {"CtrlPVSetX", 0x4711, 0x4719},
    {"CtrlSVSetX", None, 0x1120},
    {"SlopeUnit", None, 0x1124},
    {"RunStop", 0x4719, 0x4723},
    {"RunStopX", 0x4719, 0x4723},
    {"HeatCool", 0x4718, 0x471A},
    {"Out1Sel", 0x4718, 0x471A},
    {"HeatCoolX", 0x4718, 0x471A},
    {"ComWrite", 0x471A, 0x4726, ListRule::AnyGate},
    {"ComWriteX", 0x471A, 0x4726, ListRule::AnyGate},
    {"LockStatus", 0x4731, 0x471E, ListRule::Lock},
    {"LockStatusX", 0x4731, 0x471E, ListRule::Lock},
    {"AT", 0x4729, 0x4727},
    {"ATX", 0x4729, 0x4727},
    {"InputA", 0x4710, None},
    {"InputB", None, 0x4718},
    {"InputG", None, 0x4718},
    {"Unit", 0x4717, 0x4724},
    {"Pointer", None, 0x4725, ListRule::Pointer},
    {"ProgDisp", None, 0x4762},
    {"ALM1Mode", 0x4715, 0x4720},
    {"ALMX1Mode", 0x4715, 0x4720},
    {"ALM2Mode", 0x4716, 0x4721},
    {"ALMX2Mode", 0x4716, 0x4721},
    {"ALM3Mode", None, 0x4722},
    {"ALMX3Mode", None, 0x4722},
    {"SALMode", None, 0x471F},
    {"Out2Sel", None, 0x471F},
    {"OutputType1", 0x4720, 0x4730, ListRule::Unlock},
    {"OutputType2", None, 0x4731, ListRule::Unlock},
    {"RemoteTypeX", None, 0x1105},
    {"TuneModeX", None, 0x1106},
    {"StartPatternX", None, 0x4767},
    {"StartStepX", None, 0x4760},
    {"Evt1MX", None, 0x111C},
    {"Evt2MX", None, 0x111D},
    {"Evt3MX", None, 0x111E},
    {"CT1MX", None, 0x112C},
    {"CT2MX", None, 0x112D},
    {"PIDitemX", None, 0x4756, ListRule::OnlyG},
};
// "Not SV" of the lock lists, and the code it goes out as.
constexpr int LockNotSvItem = 2, LockNotSvCode = 11;

// How a typed number goes out.
enum class Scale : uint8_t {
    AsRead,     // in the decimals it was read with
    Whole,      // divided by 10, toward zero
    WholeButG,  // as read on a model 'G', whole on the others
    WholeForA,  // whole on a model 'A', as read on the others
};
// The decimals a text is read with.
enum class Decimals : uint8_t {
    One,
    Two,
    Three,  // the text extended with its zero mask first
    Shown,  // the slot's, which the page shows the value with
};

// Unlock is copied to the write's Unlock flag by RowWrite.
struct EditRow {
    std::string_view Name;
    int RegisterA;
    int Register;   // models 'B', 'C' and 'G'
    int RegisterG;  // model 'G' where it differs; None: Register
    Scale Sent;
    Decimals Read = Decimals::One;
    bool Unlock = false;
};

// Each row ties a name to its registers, how its text is read and how the number goes out. Rows
// with None on every register are found by name but never give a write.
constexpr EditRow Edits[] = {
    {"HCPeriodPID1", 0x4712, 0x471B, None, Scale::WholeButG},
    {"HCPeriod1", 0x4712, 0x471B, None, Scale::WholeButG},
    {"HCPeriodPID2", None, 0x471C, None, Scale::WholeButG},
    {"HCPeriod2", None, 0x471C, None, Scale::WholeButG},
    {"Ti", 0x4709, 0x470D, None, Scale::Whole},
    {"Td", 0x470A, 0x470E, None, Scale::Whole},
    {"CurrHi", 0x470C, 0x4715, None, Scale::Whole},
    {"CurrLo", 0x470D, 0x4716, None, Scale::Whole},
    {"RTDGain", 0x4722, 0x4733, None, Scale::Whole, Decimals::One, true},
    {"TCOfs", 0x4727, 0x4734, None, Scale::Whole, Decimals::One, true},
    {"TCGain", 0x4726, 0x4735, None, Scale::Whole, Decimals::One, true},
    {"mVOfs", None, 0x4737, None, Scale::Whole, Decimals::One, true},
    {"mVGain", None, 0x4738, None, Scale::Whole, Decimals::One, true},
    {"RemoteOfs", None, 0x1121, None, Scale::Whole, Decimals::One, true},
    {"RemoteGain", None, 0x1122, None, Scale::Whole, Decimals::One, true},
    {"IOffset", 0x470E, 0x470F, None, Scale::WholeForA},
    {"PDOffset", 0x4713, 0x4710, None, Scale::WholeForA},
    {"OUTQ1", 0x472A, 0x4702, 0x4715, Scale::WholeForA},
    {"RangeHi", 0x4706, 0x4704, None, Scale::AsRead, Decimals::Shown},
    {"RangeLo", 0x4707, 0x4705, None, Scale::AsRead, Decimals::Shown},
    {"SV", 0x4701, 0x4701, None, Scale::AsRead, Decimals::Shown},
    {"Coeff", None, 0x4711, None, Scale::AsRead, Decimals::Two},
    {"DeadBand1", None, 0x4712, None, Scale::AsRead},
    {"DeadBand2", None, 0x4712, None, Scale::AsRead},
    {"Pb", 0x4708, 0x470C, None, Scale::AsRead},
    {"Hyst1", 0x470B, 0x4713, None, Scale::AsRead, Decimals::Shown},
    {"Hyst2", None, 0x4714, None, Scale::AsRead, Decimals::Shown},
    {"OUTQ2", None, 0x4703, 0x4716, Scale::AsRead},
    {"UpLimit1", 0x4702, 0x4706, None, Scale::AsRead, Decimals::Shown},
    {"DnLimit1", 0x4703, 0x4707, None, Scale::AsRead, Decimals::Shown},
    {"UpLimit2", 0x4704, 0x4708, None, Scale::AsRead, Decimals::Shown},
    {"DnLimit2", 0x4705, 0x4709, None, Scale::AsRead, Decimals::Shown},
    {"UpLimit3", None, 0x470A, None, Scale::AsRead, Decimals::Shown},
    {"DnLimit3", None, 0x470B, None, Scale::AsRead, Decimals::Shown},
    {"UpLimitX1", 0x4702, 0x4706, None, Scale::AsRead, Decimals::Shown},
    {"DnLimitX1", 0x4703, 0x4707, None, Scale::AsRead, Decimals::Shown},
    {"UpLimitX2", 0x4704, 0x4708, None, Scale::AsRead, Decimals::Shown},
    {"DnLimitX2", 0x4705, 0x4709, None, Scale::AsRead, Decimals::Shown},
    {"UpLimitX3", None, 0x470A, None, Scale::AsRead, Decimals::Shown},
    {"DnLimitX3", None, 0x470B, None, Scale::AsRead, Decimals::Shown},
    {"DLSetX1", None, 0x110B, None, Scale::Whole},
    {"DLSetX2", None, 0x110C, None, Scale::Whole},
    {"DLSetX3", None, 0x110D, None, Scale::Whole},
    {"CurrX1Hi", None, 0x1116, None, Scale::Whole},
    {"CurrX1Lo", None, 0x1117, None, Scale::Whole},
    {"CurrX2Hi", None, 0x1118, None, Scale::Whole},
    {"CurrX2Lo", None, 0x1119, None, Scale::Whole},
    {"CurrX3Hi", None, 0x111A, None, Scale::Whole},
    {"CurrX3Lo", None, 0x111B, None, Scale::Whole},
    {"SVSlope", None, 0x1104, None, Scale::AsRead, Decimals::Shown},
    {"PVGainX", None, 0x1100, None, Scale::AsRead, Decimals::Three},
    {"PVFilterRange", None, 0x1101, None, Scale::AsRead, Decimals::Two},
    {"PVFilter", None, 0x1102, None, Scale::Whole},
    {"Out1LimitH", None, 0x110E, None, Scale::AsRead},
    {"Out1LimitL", None, 0x110F, None, Scale::AsRead},
    {"Out2LimitH", None, 0x1110, None, Scale::AsRead},
    {"Out2LimitL", None, 0x1111, None, Scale::AsRead},
    {"PVTune", 0x4714, 0x471D, None, Scale::AsRead, Decimals::One, true},
    {"PVTuneX", 0x4714, 0x471D, None, Scale::AsRead, Decimals::One, true},
    {"ColdJ", 0x4723, 0x4736, None, Scale::AsRead, Decimals::One, true},
    {"RTDOfs", 0x4721, 0x4732, None, Scale::AsRead, Decimals::One, true},
    {"FuzzyGain", None, 0x1127, None, Scale::Whole},
    {"FuzzyDeadband", None, 0x1128, None, Scale::AsRead, Decimals::Shown},
    {"WaitTemper", None, 0x1112, None, Scale::AsRead, Decimals::Shown},
    {"WaitTime", None, 0x1113, None, Scale::Whole},
    {"ProgStartSlope", None, 0x1114, None, Scale::AsRead, Decimals::Shown},
    {"RemoteTop", None, 0x112E, None, Scale::AsRead, Decimals::Shown},
    {"RemoteBottom", None, 0x112F, None, Scale::AsRead, Decimals::Shown},
    {"PidSV", None, 0x475F, None, Scale::AsRead, Decimals::Shown},
    // Shown, never written.
    {"PeakHX1", None, None, None, Scale::AsRead},
    {"PeakLX1", None, None, None, Scale::AsRead},
    {"PeakHX2", None, None, None, Scale::AsRead},
    {"PeakLX2", None, None, None, Scale::AsRead},
    {"PeakHX3", None, None, None, Scale::AsRead},
    {"PeakLX3", None, None, None, Scale::AsRead},
};

// Page decimals above three fall back to reading with one.
constexpr uint16_t MostDecimals = 3;

// Linear search for the first row of that name; nullptr when none matches.
template <class Row, size_t N>
const Row* Find(const Row (&Table)[N], std::string_view Name) {
    const auto it = std::find_if(std::begin(Table), std::end(Table), [&](const Row& r) { return r.Name == Name; });
    return it == std::end(Table) ? nullptr : &*it;
}

// For OUTQ1, model A gives 0x472A, model G 0x4715 and any other model 0x4702. A row whose
// RegisterG is None uses Register on model G as well.
int RegisterFor(const EditRow& Row, uint8_t Model) {
    if (Model == ModelA) return Row.RegisterA;
    return Model == ModelG && Row.RegisterG != None ? Row.RegisterG : Row.Register;
}

// True when the number read goes out divided by ten. WholeButG divides on every model but G;
// WholeForA divides only on A.
bool DividedBy10(Scale Sent, uint8_t Model) {
    switch (Sent) {
    case Scale::Whole: return true;
    case Scale::WholeButG: return Model != ModelG;
    case Scale::WholeForA: return Model == ModelA;
    case Scale::AsRead: break;
    }
    return false;
}

// The text as a number is read: the blanks the page puts between a minus
// and its digits taken out.
std::string NumberText(std::string_view Text) {
    std::string text(Text);
    // For "  -  12.5" the minus is at index 2 and the digits start at 5, so two blanks go and "
    // -12.5" remains. Blanks before the minus stay, and a minus followed only by blanks loses them
    // all.
    const size_t minus = text.find_first_not_of(' ');
    if (minus != std::string::npos && text[minus] == '-') {
        const size_t digits = text.find_first_not_of(' ', minus + 1);
        text.erase(minus + 1, (digits == std::string::npos ? text.size() : digits) - minus - 1);
    }
    return text;
}

// The decimals the row's text is read with.
int ReadDecimals(const EditRow& Row, const WriteTarget& Target) {
    switch (Row.Read) {
    case Decimals::One: break;
    case Decimals::Two: return 2;
    case Decimals::Three: return 3;
    case Decimals::Shown:
        // Tenths shown rounded are whole units: read as tenths.
        if (Target.Decimals <= MostDecimals) return Target.Decimals;
        break;
    }
    return 1;
}

// The scaled number of the text, as its row reads it; nothing for a text
// that is no number.
std::optional<int64_t> ReadNumber(const EditRow& Row, std::string_view Text, int Places) {
    std::string text = NumberText(Text);
    // A text with no digit at all is not read, and the caller reports BadText.
    if (text.find_first_of("0123456789") == std::string::npos) return std::nullopt;
    if (Row.Read == Decimals::Three) text += DecimalZeroMask(text);
    return ScaledDecimal(text, Places);
}

// Value to the row's register for the model.
ParameterWrite RowWrite(const EditRow& Row, uint16_t Value, uint8_t Model) {
    ParameterWrite out;
    out.Register = RegisterFor(Row, Model);
    // With a None register the result stays as constructed, because the control has no register on
    // this model.
    if (out.Register == None) return out;
    out.Result = ParameterWrite::Outcome::Write;
    out.Value = Value;
    out.Unlock = Row.Unlock;
    return out;
}
}  // namespace

ParameterWrite MapListWrite(std::string_view List, int Item, const WriteTarget& Target) {
    ParameterWrite out;
    const ListRow* row = Find(Lists, List);
    // An unknown list or a negative item gives the default write.
    if (!row || Item < 0) return out;
    // The PID set lists write nothing on any model but G.
    if (row->Rule == ListRule::OnlyG && Target.Model != ModelG) return out;
    // Lists tell only model A from the others; they have no separate model G register.
    out.Register = Target.Model == ModelA ? row->RegisterA : row->Register;
    if (out.Register == None) return out;
    // Model C's decimal point comes back as a DecimalPoint outcome carrying the item, with its
    // register filled in, rather than as a plain write.
    if (row->Rule == ListRule::Pointer && Target.Model == ModelC) {
        out.Result = ParameterWrite::Outcome::DecimalPoint;
        out.Value = static_cast<uint16_t>(Item);
        return out;
    }
    out.Result = ParameterWrite::Outcome::Write;
    out.Value = static_cast<uint16_t>(Item);
    // On a lock list, item 2 goes out as 11 on every model but G; a model G takes the 2 as it is.
    if (row->Rule == ListRule::Lock && Item == LockNotSvItem && Target.Model != ModelG) out.Value = LockNotSvCode;
    out.Unlock = row->Rule == ListRule::Unlock;
    out.AnyGate = row->Rule == ListRule::AnyGate;
    return out;
}

ParameterWrite MapNumericWrite(std::string_view Edit, std::string_view Text, const WriteTarget& Target) {
    ParameterWrite out;
    const EditRow* row = Find(Edits, Edit);
    if (!row) return out;
    const int decimals = ReadDecimals(*row, Target);
    // The row decides the decimals the text is read with and whether the zero mask is added before
    // it is scaled.
    std::optional<int64_t> number = ReadNumber(*row, Text, decimals);
    if (!number) {
        out.Result = ParameterWrite::Outcome::BadText;
        return out;
    }
    const bool whole = DividedBy10(row->Sent, Target.Model);
    // Integer division goes toward zero, so a number read as 125 goes out as 12 and -125 as -12.
    if (whole) *number /= 10;
    // The range is checked on the 64-bit number before it is cut to 16 bits. A number too large
    // for the register is reported, not wrapped.
    if (*number < RegisterLowest || *number > RegisterHighest) {
        out.Result = ParameterWrite::Outcome::OutOfRange;
        // The decimals the checked number carries: one fewer once divided, so one read decimal
        // becomes none.
        out.TypedDecimals = whole ? decimals - 1 : decimals;
        return out;
    }
    // Only the low 16 bits go out, so negatives are sent in two's complement: -1 goes as 0xFFFF.
    return RowWrite(*row, static_cast<uint16_t>(*number & 0xFFFF), Target.Model);
}

// Writes the given word to the row's register with no reading or scaling. The Peak rows have no
// register on any model, so they give no write.
ParameterWrite MapShownWrite(std::string_view Edit, uint16_t Word, const WriteTarget& Target) {
    const EditRow* row = Find(Edits, Edit);
    return row ? RowWrite(*row, Word, Target.Model) : ParameterWrite{};
}

// The list control names, in table order.
std::vector<std::string_view> WriteListNames() {
    std::vector<std::string_view> names;
    for (const ListRow& row : Lists) names.push_back(row.Name);
    return names;
}

// The numeric edit names, in table order, the shown-only Peak rows included.
std::vector<std::string_view> WriteEditNames() {
    std::vector<std::string_view> names;
    for (const EditRow& row : Edits) names.push_back(row.Name);
    return names;
}
