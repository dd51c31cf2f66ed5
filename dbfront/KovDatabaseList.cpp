/*
 * Keeps a small INI file of connection strings, reading it whole for each query and writing it
 * whole after each change; nothing is cached between calls. Setters run Read, alter the Contents
 * in memory and hand them to Write, so the disk file is the only shared state. On the way in,
 * SplitPassword separates the password, which goes to the keyring or through SecretStore; GetArgs
 * joins the two again.
 */
#include "dbfront/KovDatabaseList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "secretstore/Keyring.h"
#include "secretstore/SecretStore.h"

namespace {

// The pointer leads into the vector, so a later SetValue that appends, or a RemoveValue, may leave
// it dangling; callers read what they need first.
String* FindValue(std::vector<std::pair<String, String>>& rEntries, const String& rName) {
    for (auto& r : rEntries)
        if (r.first == rName) return &r.second;
    return nullptr;
}

// Replacing in place keeps the entry's position, and so its index in GetName. A name that occurs
// twice in the file ends up as one entry with the later value.
void SetValue(std::vector<std::pair<String, String>>& rEntries, const String& rName, const String& rValue) {
    if (String* p = FindValue(rEntries, rName))
        *p = rValue;
    else
        rEntries.emplace_back(rName, rValue);
}

void RemoveValue(std::vector<std::pair<String, String>>& rEntries, const String& rName) {
    std::erase_if(rEntries, [&rName](const auto& r) { return r.first == rName; });
}

// The stored form of a password kept in the user's keyring.
constexpr const char* IN_KEYRING = "keyring:";

// Blanks around the key and its case don't matter: " PWD =x" matches with rEq 5, so the value
// starts at 6.
bool IsPasswordKey(const String& rEntry, uint16_t& rEq) {
    rEq = rEntry.Search('=');
    if (rEq == STRING_NOTFOUND) return false;
    String aKey = rEntry.Copy(0, rEq);
    aKey.EraseLeadingChars().EraseTrailingChars();
    return aKey.EqualsIgnoreCase("pwd");
}

}  // namespace

// Since the path is part of the lookup, equal names in two files have separate keyring items.
String KovDatabaseList::List() const { return String::FromUtf8(file_); }

std::string KovDatabaseList::DefaultFile() { return SecretStore::UserConfigFolder() + "/kovdb.ini"; }

KovDatabaseList::KovDatabaseList() : file_(DefaultFile()), keyFile_(SecretStore::DefaultKeyFile()) {}

KovDatabaseList::KovDatabaseList(std::string file, std::string keyFile, bool useKeyring)
    : file_(std::move(file)), keyFile_(std::move(keyFile)), useKeyring_(useKeyring) {}

// "dsn=x;PWD=abc;;uid=me" gives "dsn=x;uid=me;" and "abc". Empty entries drop out, the last of
// several passwords wins, and each kept entry ends in ';' so that GetArgs can append to the result
// directly.
String KovDatabaseList::SplitPassword(const String& rArgs, String& rPassword) {
    rPassword = String();
    String aRest;
    const uint16_t nCount = rArgs.GetTokenCount(';');
    for (uint16_t i = 0; i < nCount; ++i) {
        const String aEntry = rArgs.GetToken(i, ';');
        uint16_t nEq = 0;
        if (IsPasswordKey(aEntry, nEq)) {
            rPassword = aEntry.Copy(uint16_t(nEq + 1));
            continue;
        }
        if (aEntry.IsEmpty()) continue;
        aRest += aEntry;
        aRest += ';';
    }
    return aRest;
}

// A file that can't be opened yields empty Contents, which is how a first start looks.
KovDatabaseList::Contents KovDatabaseList::Read() const {
    Contents aContents;
    std::ifstream aFile(file_);
    std::string aLine;
    Entries* pGroup = nullptr;
    bool bSettings = false;
    while (std::getline(aFile, aLine)) {
        if (!aLine.empty() && aLine.back() == '\r') aLine.pop_back();
        if (aLine.empty() || aLine[0] == '#' || aLine[0] == ';') continue;
        if (aLine[0] == '[') {
            // Section names must match exactly. Lines of other sections are skipped, and since
            // Write puts out only the three known ones, they don't survive the next change.
            bSettings = aLine == "[Settings]";
            pGroup = aLine == "[Databases]" ? &aContents.aDatabases
                     : aLine == "[Passwords]" ? &aContents.aPasswords
                                              : nullptr;
            continue;
        }
        // Only the first '=' separates, so "sales=dsn=x;" reads as "sales" and "dsn=x;". Names
        // therefore can't hold '=', while values can.
        const size_t nEq = aLine.find('=');
        if (nEq == std::string::npos) continue;
        const String aKey = String::FromUtf8(aLine.substr(0, nEq));
        const String aValue = String::FromUtf8(aLine.substr(nEq + 1));
        if (pGroup)
            SetValue(*pGroup, aKey, aValue);
        else if (bSettings && aKey == String("Default"))
            aContents.aDefault = aValue;
    }
    return aContents;
}

bool KovDatabaseList::Write(const Contents& rContents) const {
    std::ostringstream aOut;
    aOut << "# Named data sources of the database front end; passwords only encrypted.\n[Databases]\n";
    for (const auto& r : rContents.aDatabases) aOut << r.first.ToUtf8() << '=' << r.second.ToUtf8() << '\n';
    aOut << "\n[Passwords]\n";
    for (const auto& r : rContents.aPasswords) aOut << r.first.ToUtf8() << '=' << r.second.ToUtf8() << '\n';
    aOut << "\n[Settings]\nDefault=" << rContents.aDefault.ToUtf8() << '\n';
    const std::string aText = aOut.str();

    const size_t nSlash = file_.rfind('/');
    if (nSlash != std::string::npos && nSlash > 0) {
        const std::string aDir = file_.substr(0, nSlash);
        // For "/a/b/kovdb.ini" this makes "/a", then "/a/b". Results are ignored because existing
        // folders fail too; the open below decides.
        for (size_t i = 1; i <= aDir.size(); ++i)
            if (i == aDir.size() || aDir[i] == '/') mkdir(aDir.substr(0, i).c_str(), 0700);
    }
    const std::string aTemp = file_ + ".new";
    // A leftover of an interrupted write would make the O_EXCL open fail.
    unlink(aTemp.c_str());
    const int fd = open(aTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // A short write counts as failure, and the data must reach the disk before the rename makes it
    // the current file.
    const bool bWritten = write(fd, aText.data(), aText.size()) == ssize_t(aText.size()) && fsync(fd) == 0;
    if (close(fd) != 0 || !bWritten || std::rename(aTemp.c_str(), file_.c_str()) != 0) {
        unlink(aTemp.c_str());
        return false;
    }
    return true;
}

uint16_t KovDatabaseList::GetCount() const { return uint16_t(Read().aDatabases.size()); }

// The index follows file order and holds only until the list changes; past the end the name is
// empty.
String KovDatabaseList::GetName(uint16_t nIndex) const {
    const Contents a = Read();
    return nIndex < a.aDatabases.size() ? a.aDatabases[nIndex].first : String();
}

String KovDatabaseList::GetArgsWithoutPassword(const String& rName) const {
    Contents a = Read();
    const String* p = FindValue(a.aDatabases, rName);
    if (!p) return String();
    String aPassword;
    return SplitPassword(*p, aPassword);
}

String KovDatabaseList::GetArgs(const String& rName) const {
    Contents a = Read();
    const String* p = FindValue(a.aDatabases, rName);
    if (!p) return String();
    const String* pStored = FindValue(a.aPasswords, rName);
    if (!pStored || pStored->IsEmpty()) return *p;  // none, or an old entry with "pwd" in the clear
    String aPassword;
    const bool bRevealed = *pStored == String(IN_KEYRING) ? Keyring::Lookup(List(), rName, aPassword)
                                                           : SecretStore(keyFile_).Reveal(*pStored, aPassword);
    // When the password can't be recovered, the caller still gets the stored string, just without
    // it.
    if (!bRevealed) return *p;
    String aPlain;
    // Splitting again drops a "pwd" still in the stored string, so the result carries one only.
    String aArgs = SplitPassword(*p, aPlain);
    aArgs += "pwd=";
    aArgs += aPassword;
    aArgs += ';';
    return aArgs;
}

bool KovDatabaseList::SetArgs(const String& rName, const String& rArgs) {
    // A line break would start a new line of the file, and a leading '[' would read as a section.
    if (rName.IsEmpty() || rName.Search('=') != STRING_NOTFOUND || rName.Search('\n') != STRING_NOTFOUND ||
        rName.Search('\r') != STRING_NOTFOUND || rName[0] == '[' || rArgs.Search('\n') != STRING_NOTFOUND ||
        rArgs.Search('\r') != STRING_NOTFOUND)
        return false;
    Contents a = Read();
    String aPassword;
    const String aArgs = SplitPassword(rArgs, aPassword);
    const String* pOld = FindValue(a.aPasswords, rName);
    // Taken now, because the changes to aPasswords below can invalidate or overwrite what pOld
    // points to.
    const bool bWasInKeyring = pOld && *pOld == String(IN_KEYRING);
    if (aPassword.IsEmpty()) {
        RemoveValue(a.aPasswords, rName);
    } else {
        // The keyring when the session has one, else sealed with the key file.
        String aStored(IN_KEYRING);
        const String aLabel = String("Tabrix: ") + rName;
        // A failed Store also falls back to the key file; Protect then replaces the marker in
        // aStored. If that fails too, the file stays untouched.
        if (!useKeyring_ || !Keyring::IsAvailable() || !Keyring::Store(List(), rName, aLabel, aPassword)) {
            if (!SecretStore(keyFile_).Protect(aPassword, aStored)) return false;
            if (bWasInKeyring) Keyring::Clear(List(), rName);
        }
        SetValue(a.aPasswords, rName, aStored);
    }
    if (aPassword.IsEmpty() && bWasInKeyring) Keyring::Clear(List(), rName);
    SetValue(a.aDatabases, rName, aArgs);
    return Write(a);
}

bool KovDatabaseList::Remove(const String& rName) {
    Contents a = Read();
    // Must come before the removals, as the entry itself tells whether a keyring item exists.
    if (const String* p = FindValue(a.aPasswords, rName); p && *p == String(IN_KEYRING)) Keyring::Clear(List(), rName);
    RemoveValue(a.aDatabases, rName);
    RemoveValue(a.aPasswords, rName);
    return Write(a);
}

String KovDatabaseList::GetDefaultName() const { return Read().aDefault; }

bool KovDatabaseList::SetDefaultName(const String& rName) {
    // '=' is allowed here since the name is stored as a value; an empty name clears the default.
    if (rName.Search('\n') != STRING_NOTFOUND || rName.Search('\r') != STRING_NOTFOUND) return false;
    Contents a = Read();
    a.aDefault = rName;
    return Write(a);
}
