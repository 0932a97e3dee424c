#include "win32/Accessibility.h"

// Its ids defined here: from the uuid library they would bring all 40 KB of its ids along.
#include <initguid.h>
#include <oleacc.h>

namespace palkeep::win32 {

namespace {

std::function<void(const Annotation&)> observer;

// Windows' annotation service once started; null before, and where it could not be.
IAccPropServices* services = nullptr;
bool startTried = false;

// COM is loaded, not imported: a start-up with no screen reader never needs it.
IAccPropServices* startedService()
{
    if (startTried)
        return services;
    startTried = true;
    const HMODULE com = LoadLibraryW(L"ole32.dll");
    if (!com)
        return nullptr;
    using InitializeFn = HRESULT(WINAPI*)(LPVOID, DWORD);
    using CreateFn = HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);
    const auto initialize = reinterpret_cast<InitializeFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(com, "CoInitializeEx")));
    const auto create = reinterpret_cast<CreateFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(com, "CoCreateInstance")));
    if (!initialize || !create)
        return nullptr;
    // The windows' thread keeps COM for the rest of the run; a thread already in the
    // multithreaded apartment can create the service as it is.
    const HRESULT joined = initialize(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(joined) && joined != RPC_E_CHANGED_MODE)
        return nullptr;
    if (FAILED(create(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                      reinterpret_cast<void**>(&services))))
        services = nullptr;
    return services;
}

} // namespace

bool annotate(const Annotation& annotation)
{
    if (observer)
        observer(annotation);
    if (!startedService())
        return false;
    const MSAAPROPID& property
        = annotation.property == Annotation::Property::Name ? PROPID_ACC_NAME : PROPID_ACC_DESCRIPTION;
    HRESULT done = E_FAIL;
    if (annotation.menuItem) {
        done = services->SetHmenuPropStr(GetMenu(annotation.control), annotation.menuItem, property,
                                         annotation.text.c_str());
    } else {
        done = services->SetHwndPropStr(annotation.control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, property,
                                        annotation.text.c_str());
    }
    return SUCCEEDED(done);
}

void forgetAnnotations(HWND control)
{
    if (!services) // never started: nothing was annotated
        return;
    MSAAPROPID properties[] = {PROPID_ACC_NAME, PROPID_ACC_DESCRIPTION};
    services->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, properties, 2);
}

void setAnnotationObserver(std::function<void(const Annotation&)> seen)
{
    observer = std::move(seen);
}

} // namespace palkeep::win32
