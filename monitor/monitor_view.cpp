/*
 * Maps each menu item the engine enables or checks to its action's objectName, the text the window
 * finds that action by. A value outside the enumerators gets an empty name.
 */
#include "monitor/monitor_view.h"

const char* MenuName(MonitorMenu Item) {
    switch (Item) {
    case MonitorMenu::FILE1: return "FILE1";
    case MonitorMenu::PARAMETER1: return "PARAMETER1";
    case MonitorMenu::VIEW1: return "VIEW1";
    case MonitorMenu::UPLOAD1: return "UPLOAD1";
    case MonitorMenu::SAVE1: return "SAVE1";
    case MonitorMenu::SAVEAS1: return "SAVEAS1";
    case MonitorMenu::DOWNLOAD1: return "DOWNLOAD1";
    case MonitorMenu::WRITEALL: return "WRITEALL";
    case MonitorMenu::RampSoakprogram1: return "RampSoakprogram1";
    case MonitorMenu::MenuLevelHide: return "MenuLevelHide";
    case MonitorMenu::SETTING1: return "SETTING1";
    case MonitorMenu::RECORD1: return "RECORD1";
    }
    return "";
}
