#pragma once

#include "layout/Twips.h"

#include <cstddef>
#include <iterator>

// Each window as data: its frame, and for each control what it is, its name, its text, its
// place in twips, where Tab visits it, what a screen reader says of it, its own font and
// colours where it has them; and the window's keys. Both front-ends build their windows from
// these tables alone.
namespace palkeep::layout {

// The title of every message box and of the progress window.
inline constexpr char messageTitle[] = "MS-Palkeep";

enum class ControlKind {
    Label,
    List,    // a list box, unsorted, one row selected at most
    TextBox, // one line, no length limit
    Button,  // a push button; Enter on it, as Space, presses it
    Line,    // a straight line from (left, top), `width` long
};

// A control's own font, where it does not take the desktop's.
struct FontTable {
    const char* face;
    int points;
    bool bold;
    // Where `face` is a bitmap face, which keeps its 96-DPI letters at any DPI: its outline
    // cut, for a window system that draws the control at the monitor's DPI.
    const char* outlineFace;
};

struct Rgb {
    int red, green, blue;
};

// A control's own colours, where it does not take the desktop's scheme. A fixed background
// comes with a fixed text colour, so that the text reads in any scheme.
struct ColourTable {
    Rgb background;
    Rgb text;
};

struct ControlTable {
    const char* name;
    ControlKind kind;
    const char* text; // what it shows (UTF-8); a list's rows and a box's text come later
    TwipsRect place;
    int tabOrder; // 1 for the first Tab stop, 0 for none
    // What a screen reader calls a control without a label; null for its own text.
    const char* accessibleName;
    // What a screen reader says it does; null where the text says it all.
    const char* description;
    // The name of the label that names it (a screen reader calls it by the label's text), or null.
    const char* label = nullptr;
    const FontTable* font = nullptr;        // null: the desktop's
    const ColourTable* colours = nullptr;   // null: the desktop's scheme
};

constexpr bool sameName(const char* a, const char* b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

struct MenuItemTable {
    const char* name;
    const char* text;
    const char* description;
};

enum class Key {
    Enter,  // Return, or Enter on the keypad
    Escape,
    Delete,
    F1,
    S,
};

// A key and what it does: pressed in the control named `in` (anywhere in the window where
// null), it acts as a click on the control or menu item named `does`, for a list as a
// double-click on its selected row.
struct KeyTable {
    Key key;
    bool ctrl;
    const char* in;
    const char* does;
};

struct WindowTable {
    const char* name;
    const char* caption;
    TwipsRect frame; // left and top on the screen; width and height of the client area
    const ControlTable* controls;
    std::size_t controlCount;
    const KeyTable* keys = nullptr;
    std::size_t keyCount = 0;
    const MenuItemTable* menu = nullptr; // the menu bar's items, after the controls
    std::size_t menuCount = 0;

    constexpr const ControlTable* begin() const { return controls; }
    constexpr const ControlTable* end() const { return controls + controlCount; }

    // Where the control or menu item called `name` comes: the controls in order, then the
    // menu's items. A name the window lacks is a fault: in a constant, it does not compile.
    constexpr std::size_t indexOf(const char* wanted) const
    {
        for (std::size_t i = 0; i < controlCount; ++i) {
            if (sameName(controls[i].name, wanted))
                return i;
        }
        for (std::size_t i = 0; i < menuCount; ++i) {
            if (sameName(menu[i].name, wanted))
                return controlCount + i;
        }
        throw "no control of that name";
    }
    constexpr const ControlTable& control(const char* wanted) const { return controls[indexOf(wanted)]; }

    // The label that names `control`, or null.
    constexpr const ControlTable* labelOf(const ControlTable& control) const
    {
        return control.label ? &this->control(control.label) : nullptr;
    }
    // What a screen reader calls `control`: its label's text, the name the table gives it,
    // else (null) its own text.
    constexpr const char* accessibleNameOf(const ControlTable& control) const
    {
        const ControlTable* label = labelOf(control);
        return label ? label->text : control.accessibleName;
    }
    // The key pressed in `in` (null: anywhere) that does what `does` does; a fault, as in
    // indexOf, where there is none.
    constexpr const KeyTable& keyOf(const char* in, const char* does) const
    {
        const KeyTable* key = keyFor(in, does);
        return key ? *key : throw "no such key";
    }
    // The key pressed in `in` (null: anywhere) that does what `does` does, or null.
    constexpr const KeyTable* keyFor(const char* in, const char* does) const
    {
        for (std::size_t i = 0; i < keyCount; ++i) {
            const bool here = in ? keys[i].in && sameName(keys[i].in, in) : !keys[i].in;
            if (here && sameName(keys[i].does, does))
                return &keys[i];
        }
        return nullptr;
    }
};

// The main window. The list's description names the friends file, so the controller makes it.
inline constexpr ControlTable mainControls[] = {
    {"Label1", ControlKind::Label, "Current Friends ", {120, 240, 1812, 252}, 0, nullptr, nullptr},
    {"lstFriend", ControlKind::List, "", {120, 600, 1932, 1584}, 3, nullptr, nullptr, "Label1"},
    {"Label2", ControlKind::Label, "Input New Friend", {2280, 240, 1812, 252}, 0, nullptr, nullptr},
    {"txtFriend", ControlKind::TextBox, "", {2280, 600, 1452, 372}, 1, nullptr,
     "Type a friend's name here, then press Enter or Add New Friend to add it to the list.", "Label2"},
    {"cmdAddFriend", ControlKind::Button, "Add New Friend", {2280, 1080, 1452, 492}, 2, nullptr,
     "Adds the name typed in the box to the end of the list."},
    // The button captioned SAVE is cmdExit, and the one captioned EXIT is Command2.
    {"cmdExit", ControlKind::Button, "SAVE ", {2280, 1680, 612, 492}, 4, nullptr,
     "Writes the friends list to the friends file."},
    {"Command2", ControlKind::Button, "EXIT", {3120, 1680, 612, 492}, 5, nullptr, "Ends Palkeep without saving."},
};
inline constexpr MenuItemTable mainMenu[] = {{"Help", "&Help", "Opens the instructions for Palkeep."}};
inline constexpr const MenuItemTable& helpMenuItem = mainMenu[0];
inline constexpr KeyTable mainKeys[] = {
    {Key::F1, false, nullptr, "Help"},
    {Key::S, true, nullptr, "cmdExit"},
    {Key::Enter, false, "txtFriend", "cmdAddFriend"},
    // For keyboard users. Only a row that shows as selected goes.
    {Key::Delete, false, "lstFriend", "lstFriend"},
};
inline constexpr WindowTable mainWindow{"Form1",
                                        "                 Palkeep",
                                        {4692, 636, 3864, 2352},
                                        mainControls,
                                        std::size(mainControls),
                                        mainKeys,
                                        std::size(mainKeys),
                                        mainMenu,
                                        std::size(mainMenu)};

// The help window.
inline constexpr FontTable authorFont{"MS Sans Serif", 18, true, "Microsoft Sans Serif"};
inline constexpr ColourTable instructionColours{{192, 192, 0}, {0, 0, 0}};
inline constexpr ControlTable helpControls[] = {
    {"List1", ControlKind::List, "", {0, 0, 5772, 1200}, 1, "How to use Palkeep",
     "The steps of keeping your friends list, one a row.", nullptr, nullptr, &instructionColours},
    {"Label1", ControlKind::Label, "Written by:", {0, 1320, 1212, 252}, 0, nullptr, nullptr},
    {"Command1", ControlKind::Button, "OK", {3600, 1320, 2052, 1332}, 2, nullptr,
     "Closes the instructions and goes back to the friends list."},
    {"Label2", ControlKind::Label, "Quelbrin", {480, 1920, 2772, 612}, 0, nullptr, nullptr, nullptr, &authorFont},
    {"Label3", ControlKind::Label, "Thanks go to:  Tovask and all those who tested the first funny version.",
     {240, 2880, 5652, 252}, 0, nullptr, nullptr},
    {"Line1", ControlKind::Line, "", {240, 1680, 3360 - 240, 0}, 0, nullptr, nullptr},
    {"Line2", ControlKind::Line, "", {240, 2640, 3360 - 240, 0}, 0, nullptr, nullptr},
};
// Escape leaves help the way OK does.
inline constexpr KeyTable helpKeys[] = {{Key::Escape, false, nullptr, "Command1"}};
inline constexpr WindowTable helpWindow{
    "Form2", "Help", {3648, 3300, 5784, 3324}, helpControls, std::size(helpControls), helpKeys, std::size(helpKeys)};

// The progress window of a long load or save: a caption over a label and a bar, centred on
// the main window, no Cancel. The label's text comes from the controller, in the main window's
// font; the window is as wide as that text needs, and no narrower than `width`.
struct ProgressTable {
    const char* name; // what finds it: its object name on Qt, its window class on Win32
    const char* caption;
    int steps;       // the bar's range, from 0: the controller counts in thousandths
    int width;       // the least client width, in twips
    int margin;      // around the label and the bar and between them, in twips
    int line;        // the least height of the label and of the bar, in twips
    int textPadding; // what the label keeps below its text, in twips
};
inline constexpr ProgressTable progressWindow{"PalkeepProgress", messageTitle, 1000, 4500, 150, 300, 60};

// The rows of the help window's list, in order.
inline constexpr const char* helpRows[] = {
    "To begin adding friends, simply type in a friends name in the blank box provided",
    "Then click Add New Friend, and continue until you have all your friends in the list.",
    "Finally select SAVE which will save the data to your friends.txt file and then EXIT.",
    "NOTE: If you select EXIT before SAVE then your new entries will NOT be saved.",
    "You can delete a friend by simply Double Clicking on their name.",
};

} // namespace palkeep::layout
