#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace palkeep::win32 {

// What a screen reader is told of a control or menu item beyond what it shows.
struct Annotation {
    enum class Property { Name, Description };
    HWND control;  // for a menu item, the window whose menu bar holds it
    UINT menuItem; // a menu bar item's place, counted from 1; 0 for the control itself
    Property property;
    std::wstring text;
};

// Hands an annotation to Windows' annotation service, which the system's accessible objects
// for standard controls and menus consult when a screen reader asks. The service is started
// on first use: it loads COM, which nothing else needs. Returns whether Windows took it
// (Wine 8 does not).
bool annotate(const Annotation& annotation);

// Forgets a control's annotations, as it is destroyed.
void forgetAnnotations(HWND control);

// For tests: sees each annotation as it is handed to Windows.
void setAnnotationObserver(std::function<void(const Annotation&)> observer);

} // namespace palkeep::win32
