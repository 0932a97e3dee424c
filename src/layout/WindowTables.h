#pragma once

#include "layout/Twips.h"

#include <cstddef>
#include <iterator>

// Each window as data: its frame, and for each control what it is, its name, its text, its
// place in twips, where Tab visits it and what a screen reader says of it. Both front-ends
// build their windows from these tables alone.
namespace palkeep::layout {

enum class ControlKind {
    Label,
    List,    // a list box, unsorted, one row selected at most
    TextBox, // one line, no length limit
    Button,  // a push button
    Line,    // a straight line from (left, top), `width` long
};

struct ControlTable {
    const char* name;
    ControlKind kind;
    const char* text; // what it shows (UTF-8); a list's rows and a box's text come later
    TwipsRect place;
    int tabOrder; // 1 for the first Tab stop, 0 for none
    // What a screen reader calls it: null for its own text. A label whose text is another
    // control's name is that control's label.
    const char* accessibleName;
    // What a screen reader says it does; null where the text says it all.
    const char* description;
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

struct WindowTable {
    const char* name;
    const char* caption;
    TwipsRect frame; // left and top on the screen; width and height of the client area
    const ControlTable* controls;
    std::size_t controlCount;

    constexpr const ControlTable* begin() const { return controls; }
    constexpr const ControlTable* end() const { return controls + controlCount; }
    // The label whose text names `control`, or null.
    const ControlTable* labelOf(const ControlTable& control) const
    {
        if (!control.accessibleName)
            return nullptr;
        for (const ControlTable& label : *this) {
            if (label.kind == ControlKind::Label && sameName(label.text, control.accessibleName))
                return &label;
        }
        return nullptr;
    }
};

// The main window. The list's description names the friends file, so the controller makes it.
inline constexpr ControlTable mainControls[] = {
    {"Label1", ControlKind::Label, "Current Friends ", {120, 240, 1812, 252}, 0, nullptr, nullptr},
    {"lstFriend", ControlKind::List, "", {120, 600, 1932, 1584}, 3, "Current Friends ", nullptr},
    {"Label2", ControlKind::Label, "Input New Friend", {2280, 240, 1812, 252}, 0, nullptr, nullptr},
    {"txtFriend", ControlKind::TextBox, "", {2280, 600, 1452, 372}, 1, "Input New Friend",
     "Type a friend's name here, then press Enter or Add New Friend to add it to the list."},
    {"cmdAddFriend", ControlKind::Button, "Add New Friend", {2280, 1080, 1452, 492}, 2, nullptr,
     "Adds the name typed in the box to the end of the list."},
    // The button captioned SAVE is cmdExit, and the one captioned EXIT is Command2.
    {"cmdExit", ControlKind::Button, "SAVE ", {2280, 1680, 612, 492}, 4, nullptr,
     "Writes the friends list to the friends file."},
    {"Command2", ControlKind::Button, "EXIT", {3120, 1680, 612, 492}, 5, nullptr, "Ends Palkeep without saving."},
};
inline constexpr WindowTable mainWindow{
    "Form1", "                 Palkeep", {4692, 636, 3864, 2352}, mainControls, std::size(mainControls)};
inline constexpr MenuItemTable helpMenuItem{"Help", "&Help", "Opens the instructions for Palkeep."};

// The help window. Label2 is drawn in "MS Sans Serif", 18 point, bold.
inline constexpr ControlTable helpControls[] = {
    {"List1", ControlKind::List, "", {0, 0, 5772, 1200}, 1, "How to use Palkeep",
     "The steps of keeping your friends list, one a row."},
    {"Label1", ControlKind::Label, "Written by:", {0, 1320, 1212, 252}, 0, nullptr, nullptr},
    {"Command1", ControlKind::Button, "OK", {3600, 1320, 2052, 1332}, 2, nullptr,
     "Closes the instructions and goes back to the friends list."},
    {"Label2", ControlKind::Label, "Quelbrin", {480, 1920, 2772, 612}, 0, nullptr, nullptr},
    {"Label3", ControlKind::Label, "Thanks go to:  Tovask and all those who tested the first funny version.",
     {240, 2880, 5652, 252}, 0, nullptr, nullptr},
    {"Line1", ControlKind::Line, "", {240, 1680, 3360 - 240, 0}, 0, nullptr, nullptr},
    {"Line2", ControlKind::Line, "", {240, 2640, 3360 - 240, 0}, 0, nullptr, nullptr},
};
inline constexpr WindowTable helpWindow{"Form2", "Help", {3648, 3300, 5784, 3324}, helpControls, std::size(helpControls)};

// The rows of the help window's list, in order.
inline constexpr const char* helpRows[] = {
    "To begin adding friends, simply type in a friends name in the blank box provided",
    "Then click Add New Friend, and continue until you have all your friends in the list.",
    "Finally select SAVE which will save the data to your friends.txt file and then EXIT.",
    "NOTE: If you select EXIT before SAVE then your new entries will NOT be saved.",
    "You can delete a friend by simply Double Clicking on their name.",
};

} // namespace palkeep::layout
