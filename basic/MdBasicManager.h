// The BASIC libraries of a document or of the application (BASICMANAGER):
// the standard library "STANDARD" and the further libraries below it, each
// kept in the manager's own compound storage or in a storage file of its
// own. Problems are recorded in an error list (BASICERRORMANAGER) instead of
// failing.
//
// Stored form, in the manager's storage:
//   stream "BasicManager": u32 offset S of the standard library (8), u32
//     offset E of its end; at S the standard library stored through the
//     object model (or a block of the older layout, beginning with u16
//     0x4C42); at E the byte 0, then the library list as a String: entries
//     separated by 0x01, each "name" 0x02 "absolute path" 0x02 and either
//     "LIBIMBEDDED" (in this storage) or the path relative to this storage;
//   sub-storage "Mondrel": one stream per library kept here, named after it.
//
// A library list names files that are opened, created, written and emptied:
// only files in the folder of the manager's storage (and below) and in the
// user's library folder ($XDG_DATA_HOME/tabrix/basic) are used; an entry
// that points elsewhere is refused and recorded (3, 128), as is a library
// to be stored there (5, 128).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "plxcore/MdxBase.h"
#include "plxcore/PlxBroadcaster.h"
#include "rtools/String.h"

class MONDREL;
class ObStorage;

struct BASICERROR {
    uint8_t code = 0;
    uint8_t reason = 0;
    String text;
};

class BASICERRORMANAGER {
public:
    void INSERTERROR(const BASICERROR& error) { errors_.push_back(error); }
    void RESET() { errors_.clear(); }
    size_t Count() const { return errors_.size(); }
    const BASICERROR& Get(size_t i) const { return errors_[i]; }
    bool IsEmpty() const { return errors_.empty(); }

private:
    std::vector<BASICERROR> errors_;
};

// Reasons beside the stored ones.
constexpr uint8_t BASICERR_REASON_OUTSIDE = 128;  // a path outside the allowed folders

class BASICMANAGER : public PlxBroadcaster {
public:
    // Makes the standard library (with that parent) and loads the storage.
    explicit BASICMANAGER(ObStorage& storage, MONDREL* parent = nullptr);
    // Takes the library as the standard library; loads nothing.
    explicit BASICMANAGER(MONDREL* library);
    ~BASICMANAGER() override;
    BASICMANAGER(const BASICMANAGER&) = delete;
    BASICMANAGER& operator=(const BASICMANAGER&) = delete;

    // Writes everything: the manager's stream, the list and every library
    // (into this storage or its own file).
    void STORE(ObStorage& storage);
    bool IMPSTORELIBARY(MONDREL* library, ObStorage& storage);
    // Stores the named library back where it came from.
    bool STORELIBARY(const String& name);
    bool LOADLIBARY(ObStorage& storage, const String& name, bool create);
    bool CREATELIBARY(ObStorage& storage, const String& name) { return LOADLIBARY(storage, name, true); }
    bool REMOVELIBARY(const String& name, bool, bool deleteFromStorage);

    uint16_t GETLIBCOUNT() const;
    // 0 is the standard library; null past the end.
    MONDREL* GETLIB(uint16_t index) const;
    // The standard library by its exact name, a further one in any case.
    MONDREL* GETLIB(const String& name) const;

    BASICERRORMANAGER& GetErrors() { return errors_; }
    // The storage file a library came from (its absolute path), empty for
    // the standard library.
    String GetStorageName(const MONDREL* library) const;

    // The user's library folder: $XDG_DATA_HOME/tabrix/basic, else
    // ~/.local/share/tabrix/basic.
    static String UserLibraryFolder();
    // Whether a file of that path may be used by a manager whose storage is
    // the file storageName (in its folder or below, or in the user's library
    // folder).
    static bool IsAllowedPath(const String& path, const String& storageName);

private:
    void Error(uint8_t code, uint8_t reason, const String& text) { errors_.INSERTERROR({code, reason, text}); }
    // Reads a library from the stream: the older layout into target, or an
    // object-model library that replaces it. Null when nothing readable.
    MDXREF<MONDREL> ReadLibrary(ObStream& stream, MONDREL* target);
    std::vector<MONDREL*> Libraries() const;

    MDXREF<MONDREL> standard_;
    BASICERRORMANAGER errors_;
    String storageName_;  // the absolute path of the storage loaded
    std::map<const MONDREL*, String> storages_;  // the storage each further library came from
};
