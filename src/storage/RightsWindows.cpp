// Owners and rights on the Win32 calls: who owns a file, whether this user may write it, and
// whether its ACL or, under Wine, a sticky folder keeps them from replacing it.
#include "storage/RightsWindows.h"
#include "storage/ErrorsWindows.h"
#include "storage/Host.h"
#include "storage/WindowsCalls.h"

#include <windows.h>

#include <aclapi.h>

namespace palkeep::fs {

namespace {

// What FileInfo::owner holds for a file of another Unix user's.
constexpr std::uint32_t anotherUnixUser = 1;

// A file's owner, as the security descriptor it is read with holds it; none where it cannot
// be read.
class OwnerSid {
public:
    explicit OwnerSid(const std::wstring& name)
    {
        if (::GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &m_owner, nullptr,
                                    nullptr, nullptr, &m_descriptor)
            != ERROR_SUCCESS)
            m_owner = nullptr;
    }
    ~OwnerSid() { ::LocalFree(m_descriptor); }
    OwnerSid(const OwnerSid&) = delete;
    OwnerSid& operator=(const OwnerSid&) = delete;

    PSID get() const { return m_owner; }

private:
    PSID m_owner = nullptr;
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
};

// Under Wine, whether another Unix user than the one running Wine owns the file: Wine shows
// the owner as this user's SID only for this user's files (Wine 8 shows others' as S-1-5-7).
bool ownedByAnotherUnixUser(const std::wstring& name)
{
    if (currentHost() != Host::Wine)
        return false;
    const OwnerSid owner(name);
    bool other = false;
    HANDLE token = nullptr;
    if (owner.get() && ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        alignas(TOKEN_USER) char buffer[SECURITY_MAX_SID_SIZE + sizeof(TOKEN_USER)];
        DWORD size = 0;
        if (::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size))
            other = !::EqualSid(owner.get(), reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
        ::CloseHandle(token);
    }
    return other;
}

// Who owns a file of another Unix user's under Wine, where Windows calls cannot name them.
Owner anotherUnixUsers()
{
    Owner owner;
    owner.anotherUnixUser = true;
    return owner;
}

// The account that owns the file, as Windows names it ("DOMAIN\\name"); under Wine, another
// Unix user's as such. Nothing known where it cannot be told.
Owner ownerOf(const std::wstring& name)
{
    if (ownedByAnotherUnixUser(name))
        return anotherUnixUsers();
    const OwnerSid owner(name);
    Owner found;
    wchar_t account[256];
    wchar_t domain[256];
    DWORD accountLength = 256;
    DWORD domainLength = 256;
    SID_NAME_USE use{};
    if (owner.get()
        && ::LookupAccountSidW(nullptr, owner.get(), account, &accountLength, domain, &domainLength, &use)) {
        found.name = toUtf8(account, static_cast<int>(accountLength));
        if (domainLength > 0)
            found.name = toUtf8(domain, static_cast<int>(domainLength)) + "\\" + found.name;
    }
    return found;
}

// Whether a probe open of the file asking for `access` is refused as access denied: a sharing
// or lock violation is another program's doing, and is left for the save's own calls to say.
bool accessDenied(const std::wstring& name, DWORD access)
{
    const HANDLE probe = ::CreateFileW(name.c_str(), access, shareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                       nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        ::CloseHandle(probe);
        return false;
    }
    return ::GetLastError() == ERROR_ACCESS_DENIED;
}

} // namespace

std::uint32_t ownerNumberOf(const std::wstring& name)
{
    return ownedByAnotherUnixUser(name) ? anotherUnixUser : 0;
}

void addCreateRefusal(Error& error, const std::string& path)
{
    if (error.refusal == Refusal::Rights) {
        error.refusal = Refusal::NoCreate;
        std::wstring folder;
        if (toWide(folderOf(path), folder))
            error.owner = ownerOf(folder);
    }
}

bool mayWriteAndReplace(const std::wstring& name, Error& refused)
{
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return true; // nothing there to protect; the save's own calls report what is wrong
    // MoveFileExW would replace a read-only file all the same, since only its folder counts. Only
    // the owner may make another's file writable: under Wine, whose file reads as read-only when
    // its Unix mode lets this user not write it.
    if ((attributes & FILE_ATTRIBUTE_READONLY) || accessDenied(name, FILE_WRITE_DATA)) {
        const bool own = !ownedByAnotherUnixUser(name) && (attributes & FILE_ATTRIBUTE_READONLY);
        refused.refusal = own ? Refusal::ReadOnly : Refusal::NotYours;
        if (!own)
            refused.owner = ownerOf(name);
        if (!own && !refused.owner.known())
            refused.refusal = Refusal::Rights; // no owner to name: a matter of this account's rights
        return false;
    }
    // An ACL with Write but no Delete lets the file be changed but not replaced. (Under Wine
    // every open may ask for deletion: a sticky folder shows only at the rename.)
    if (accessDenied(name, DELETE)) {
        refused.refusal = Refusal::NoReplace;
        refused.owner = ownerOf(name);
        return false;
    }
    return true;
}

// A rename over a file that another program holds open is refused as access denied, as is
// one the user has no right to replace: a file this user may delete is only busy. Under Wine
// every open may ask for deletion, but a sticky folder keeps another user's file from being
// replaced, as it keeps root's list in a shared folder under Program Files from a standard user.
Error replaceDenied(const std::string& path, const std::wstring& name)
{
    Error error = errorFor(ERROR_ACCESS_DENIED, path);
    if (ownedByAnotherUnixUser(name)) {
        // The scratch file was made in the folder, so the folder refuses only the rename over
        // another's file: it is sticky.
        error.refusal = Refusal::NoReplace;
        error.owner = anotherUnixUsers();
        return error;
    }
    const HANDLE probe = ::CreateFileW(name.c_str(), DELETE, shareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                       nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        ::CloseHandle(probe);
        error.refusal = Refusal::InUse;
    } else if (const DWORD code = ::GetLastError(); code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) {
        error.refusal = Refusal::InUse;
    } else if (code == ERROR_ACCESS_DENIED && !isFolder(name)) {
        // No Delete right on the file, nor the folder's right to delete what it holds.
        error.refusal = Refusal::NoReplace;
        error.owner = ownerOf(name);
    }
    return error;
}

std::optional<Owner> ownerSaveTakesFrom(const FileInfo& info)
{
    // Under Wine the new file is the Unix user's running Wine, and no Windows call gives it
    // back to the owner. On Windows it takes the folder's inherited ACL, as the old one did.
    if (info.owner == anotherUnixUser)
        return anotherUnixUsers();
    return std::nullopt;
}

} // namespace palkeep::fs
