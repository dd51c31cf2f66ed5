// The user's keyring: a Secret Service on the session bus (GNOME Keyring,
// KWallet and the like) through libsecret.
//
// It is used only when the session names its bus (DBUS_SESSION_BUS_ADDRESS,
// not "disabled:"): the program never starts a bus of its own. Each secret
// is an item of the schema "org.tabrix.Secret" with the attributes "list"
// (what keeps the secret's owner, a file name) and "name", in the default
// collection, which the service may ask the user to unlock.
#pragma once

#include "rtools/String.h"

class Keyring {
public:
    // True when the session names a bus and a Secret Service answers there.
    static bool IsAvailable();
    // The label is what the user sees in the keyring's manager.
    static bool Store(const String& rList, const String& rName, const String& rLabel, const String& rSecret);
    // False when the keyring holds no such item or cannot be reached.
    static bool Lookup(const String& rList, const String& rName, String& rSecret);
    static void Clear(const String& rList, const String& rName);
};
