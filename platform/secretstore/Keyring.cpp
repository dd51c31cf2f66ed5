/*
 * Keeps secrets as items of the desktop's Secret Service through blocking libsecret calls. Each
 * operation first checks that the environment names a session bus and gives up quietly if it does
 * not, then passes UTF-8 forms of the two attributes that identify an item. Errors are freed and
 * reduced to a false result, or to nothing when clearing.
 */
#include "secretstore/Keyring.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const SecretSchema* Schema() {
    // The entry with the null name ends the attribute list. SECRET_SCHEMA_NONE makes libsecret
    // match the schema name too, so another program's item with equal attributes is not found.
    static const SecretSchema aSchema = {
        "org.tabrix.Secret",
        SECRET_SCHEMA_NONE,
        {{"list", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &aSchema;
}

bool SessionBusNamed() {
    const char* p = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // 9 is the length of "disabled:". An unset or empty variable counts as no bus too.
    return p && *p && std::strncmp(p, "disabled:", 9) != 0;
}

// Drops an error libsecret reported; its text may name the item, not the
// secret.
void Forget(GError*& pError) {
    if (pError) g_error_free(pError);
    pError = nullptr;
}

}  // namespace

bool Keyring::IsAvailable() {
    if (!SessionBusNamed()) return false;
    GError* pError = nullptr;
    SecretService* pService = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &pError);
    // Forget also resets the pointer to null, which GLib requires before the variable is passed to
    // the next call.
    Forget(pError);
    if (!pService) return false;
    // The service's name must have an owner on the bus (or be activatable).
    GDBusConnection* pBus = g_dbus_proxy_get_connection(G_DBUS_PROXY(pService));
    GVariant* pReply = pBus ? g_dbus_connection_call_sync(pBus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                          "org.freedesktop.DBus", "NameHasOwner",
                                                          g_variant_new("(s)", "org.freedesktop.secrets"),
                                                          G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr,
                                                          &pError)
                            : nullptr;
    Forget(pError);
    gboolean bOwned = FALSE;
    if (pReply) {
        g_variant_get(pReply, "(b)", &bOwned);
        g_variant_unref(pReply);
    }
    g_object_unref(pService);
    return bOwned;
}

bool Keyring::Store(const String& rList, const String& rName, const String& rLabel, const String& rSecret) {
    if (!SessionBusNamed()) return false;
    GError* pError = nullptr;
    const std::string aList = rList.ToUtf8(), aName = rName.ToUtf8(), aLabel = rLabel.ToUtf8();
    std::string aSecret = rSecret.ToUtf8();
    // An item with the same list and name is updated, not duplicated. The last null pointer ends
    // the variadic attribute pairs.
    const gboolean bOk = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, aLabel.c_str(),
                                                    aSecret.c_str(), nullptr, &pError, "list", aList.c_str(), "name",
                                                    aName.c_str(), nullptr);
    std::fill(aSecret.begin(), aSecret.end(), '\0');
    Forget(pError);
    return bOk;
}

bool Keyring::Lookup(const String& rList, const String& rName, String& rSecret) {
    if (!SessionBusNamed()) return false;
    GError* pError = nullptr;
    const std::string aList = rList.ToUtf8(), aName = rName.ToUtf8();
    gchar* p = secret_password_lookup_sync(Schema(), nullptr, &pError, "list", aList.c_str(), "name", aName.c_str(),
                                           nullptr);
    Forget(pError);
    // Null stands for both a failed call and a missing item; rSecret is left untouched then.
    if (!p) return false;
    rSecret = String::FromUtf8(p);
    secret_password_free(p);
    return true;
}

void Keyring::Clear(const String& rList, const String& rName) {
    if (!SessionBusNamed()) return;
    GError* pError = nullptr;
    const std::string aList = rList.ToUtf8(), aName = rName.ToUtf8();
    secret_password_clear_sync(Schema(), nullptr, &pError, "list", aList.c_str(), "name", aName.c_str(), nullptr);
    Forget(pError);
}
