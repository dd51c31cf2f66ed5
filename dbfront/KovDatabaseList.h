// The named data sources of the user: under a name the user chose, the
// connection string of a data source, and the name chosen last.
//
// They live in the user's configuration file $XDG_CONFIG_HOME/tabrix/
// kovdb.ini ($HOME/.config when the variable is not an absolute path),
// readable only by the user, UTF-8:
//   [Databases]     name=connection string, without its password
//   [Passwords]     name=the password in its stored form (SecretStore)
//   [Settings]      Default=the name chosen last
// A password ("pwd" of the connection string) is never written in the
// clear: SetArgs takes it out and keeps it in the user's keyring when the
// session has one (the entry's stored form is then "keyring:"), else sealed
// with the user's key file beside the entry (SecretStore); GetArgs puts it
// back. An older entry holding "pwd" in the clear is read as
// it stands and stored protected at its next SetArgs. The file is written
// anew into a temporary file and renamed over the old one.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "rtools/String.h"

class KovDatabaseList {
public:
    // The default configuration file, or another (tests); the keyring is
    // used when the session has one (useKeyring false: never).
    KovDatabaseList();
    KovDatabaseList(std::string file, std::string keyFile, bool useKeyring = true);

    static std::string DefaultFile();

    uint16_t GetCount() const;
    String GetName(uint16_t nIndex) const;
    // The full connection string (with its password); empty when nothing is
    // stored under the name.
    String GetArgs(const String& rName) const;
    // The connection string without its password.
    String GetArgsWithoutPassword(const String& rName) const;
    // Writes the entry, replacing one of the same name; false when the name
    // is empty or holds '=', '[' or a line break, or the file cannot be
    // written.
    bool SetArgs(const String& rName, const String& rArgs);
    bool Remove(const String& rName);
    String GetDefaultName() const;
    bool SetDefaultName(const String& rName);
    String GetDefaultArgs() const { return GetArgs(GetDefaultName()); }

    // The connection string without its "pwd" entries, and their value.
    static String SplitPassword(const String& rArgs, String& rPassword);

private:
    using Entries = std::vector<std::pair<String, String>>;
    struct Contents {
        Entries aDatabases;
        Entries aPasswords;
        String aDefault;
    };
    Contents Read() const;
    // The keyring items' "list" attribute: the file's name.
    String List() const;
    bool Write(const Contents& rContents) const;

    std::string file_;
    std::string keyFile_;
    bool useKeyring_ = true;
};
