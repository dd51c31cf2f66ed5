// The connection string of a data source: its keyword table, its kinds, the
// keys written for each kind, and the two conversions between the text and
// the connection settings (an item set of the pool "dummy", item ids 1..25).
//
//   id key        kind  default      id key        kind  default
//    1 typ        text  "DBF"         14 timedel    char  ':' (58)
//    2 dsn        text                15 decdel     char  '.' (46)
//    3 uid        text                16 isdir      flag  off
//    4 pwd        text                17 options    text  (raw entries)
//    5 charset    text  "SYSTEM"      18 table      text
//    6 fix        flag  off           19 pwdsave    flag  off (never written)
//    7 hdr        flag  on            20 dbase4     flag  off
//    8 del        char  ';' (59)      21 deleted    flag  off
//    9 str        char  '"' (34)      22 (name being edited, no key)
//   10 datedir    text  "DMY"         23 (new data source, no key)
//   11 datesep    char  '.' (46)      24 fetchall   flag  off
//   12 datezero   flag  off           25 maxrows    text  "2000"
//   13 datefour   flag  off
//
// Texts are string items, flags Boolean items, characters 16-bit number
// items holding the character code.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "rtools/String.h"

class PlxItemPool;
class PlxItemSet;
class PlxPoolItem;

enum VrnConnectionKind : uint16_t {
    VRN_KIND_NONE = 0,
    VRN_KIND_ODBC = 1,
    VRN_KIND_DBF = 2,
    VRN_KIND_TXT = 3,
    VRN_KIND_DB2 = 4,
    VRN_KIND_WSQL = 5,
};

enum VrnConnectItem : uint16_t {
    VRN_ITEM_TYP = 1, VRN_ITEM_DSN, VRN_ITEM_UID, VRN_ITEM_PWD, VRN_ITEM_CHARSET,
    VRN_ITEM_FIX, VRN_ITEM_HDR, VRN_ITEM_DEL, VRN_ITEM_STR, VRN_ITEM_DATEDIR,
    VRN_ITEM_DATESEP, VRN_ITEM_DATEZERO, VRN_ITEM_DATEFOUR, VRN_ITEM_TIMEDEL,
    VRN_ITEM_DECDEL, VRN_ITEM_ISDIR, VRN_ITEM_OPTIONS, VRN_ITEM_TABLE, VRN_ITEM_PWDSAVE,
    VRN_ITEM_DBASE4, VRN_ITEM_DELETED, VRN_ITEM_NAME, VRN_ITEM_NEW, VRN_ITEM_FETCHALL,
    VRN_ITEM_MAXROWS,
    VRN_ITEM_FIRST = VRN_ITEM_TYP,
    VRN_ITEM_LAST = VRN_ITEM_MAXROWS,
};

// The kind of a "typ" text: its position in "ODBC;DBF;TXT;DB2;WSQL" (any
// case), 0 when it is none of them.
uint16_t GetConnectionKind(const String& typ);
// True when the item id is among the keys written for the kind.
bool IsKeyOfKind(uint16_t kind, uint16_t itemId);

// One entry of the keyword table.
struct VrnKeyword {
    String key;
    uint16_t itemId;
};
// The 23 keyword entries (ids 1..21, 24, 25) in table order.
std::vector<VrnKeyword> VrnMakeKeywordTable();

// The pool "dummy" over ids 1..25 with its defaults; the defaults live as
// long as the pool.
class VrnConnectSettingsPool {
public:
    VrnConnectSettingsPool();
    ~VrnConnectSettingsPool();
    VrnConnectSettingsPool(const VrnConnectSettingsPool&) = delete;
    VrnConnectSettingsPool& operator=(const VrnConnectSettingsPool&) = delete;

    PlxItemPool& GetPool() { return *pool_; }
    // A fresh, empty set of the pool.
    std::unique_ptr<PlxItemSet> MakeSet();

private:
    std::vector<std::unique_ptr<PlxPoolItem>> defaults_;
    std::unique_ptr<PlxItemPool> pool_;
};

// Reads a connection string into a fresh set of the pool; entries with keys
// outside the table (and "options", "pwdsave") go verbatim into item 17.
void VrnConnectStringToItems(const String& connectString, PlxItemSet& set);
// Composes the connection string of the set: only the keys of its kind.
String VrnItemsToConnectString(const PlxItemSet& set);
