/*
 * Converts a data source's connection string to an item set and back, both driven by the one table
 * KEYWORDS. Reading goes through the whole table whatever the kind and gathers leftover entries in
 * item 17; writing first takes the kind from item 1 and then keeps only the keywords in that
 * kind's list. A new keyword therefore needs a table row, its id in the lists of its kinds and a
 * default in the pool.
 */
#include "vrnconn/VrnConnectString.h"

#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxStringItem.h"
#include "vrnconn/VrnKeyValueReader.h"

namespace {

enum class ValueKind { Text, Flag, Char, Options, PwdSave };

struct KeywordRow {
    const char* key;
    uint16_t id;
    ValueKind kind;
};

// Table order is the order in which compose writes.
constexpr KeywordRow KEYWORDS[] = {
    {"typ", VRN_ITEM_TYP, ValueKind::Text},         {"dsn", VRN_ITEM_DSN, ValueKind::Text},
    {"uid", VRN_ITEM_UID, ValueKind::Text},         {"pwd", VRN_ITEM_PWD, ValueKind::Text},
    {"charset", VRN_ITEM_CHARSET, ValueKind::Text}, {"fix", VRN_ITEM_FIX, ValueKind::Flag},
    {"hdr", VRN_ITEM_HDR, ValueKind::Flag},         {"del", VRN_ITEM_DEL, ValueKind::Char},
    {"str", VRN_ITEM_STR, ValueKind::Char},         {"datedir", VRN_ITEM_DATEDIR, ValueKind::Text},
    {"datesep", VRN_ITEM_DATESEP, ValueKind::Char}, {"datezero", VRN_ITEM_DATEZERO, ValueKind::Flag},
    {"datefour", VRN_ITEM_DATEFOUR, ValueKind::Flag}, {"timedel", VRN_ITEM_TIMEDEL, ValueKind::Char},
    {"decdel", VRN_ITEM_DECDEL, ValueKind::Char},   {"isdir", VRN_ITEM_ISDIR, ValueKind::Flag},
    {"options", VRN_ITEM_OPTIONS, ValueKind::Options}, {"table", VRN_ITEM_TABLE, ValueKind::Text},
    {"pwdsave", VRN_ITEM_PWDSAVE, ValueKind::PwdSave}, {"dbase4", VRN_ITEM_DBASE4, ValueKind::Flag},
    {"deleted", VRN_ITEM_DELETED, ValueKind::Flag}, {"fetchall", VRN_ITEM_FETCHALL, ValueKind::Flag},
    {"maxrows", VRN_ITEM_MAXROWS, ValueKind::Text},
};
static_assert(std::size(KEYWORDS) == 23);

// Zero-terminated key lists, indexed by the kind; kind 0 writes what every
// kind has.
constexpr uint16_t KEYS_NONE[] = {1, 2, 18, 0};
// Order inside a list has no effect, as only membership is tested. Item 17 stands in this list
// alone, so entries with unknown keys are written back for ODBC only.
constexpr uint16_t KEYS_ODBC[] = {1, 2, 18, 3, 4, 19, 17, 5, 0};
constexpr uint16_t KEYS_DBF[] = {1, 2, 18, 20, 21, 5, 16, 0};
constexpr uint16_t KEYS_TXT[] = {1, 2, 18, 6, 7, 5, 8, 9, 16, 10, 11, 12, 13, 14, 15, 0};
constexpr uint16_t KEYS_DB2[] = {1, 2, 18, 24, 25, 0};
constexpr uint16_t KEYS_WSQL[] = {1, 2, 18, 0};
constexpr const uint16_t* KEYS_OF_KIND[] = {KEYS_NONE, KEYS_ODBC, KEYS_DBF, KEYS_TXT, KEYS_DB2, KEYS_WSQL};

// Yields an empty string when the item is not a string item, and the writer then leaves the entry
// out.
String TextOf(const PlxItemSet& set, uint16_t id)
{
    const auto* item = dynamic_cast<const PlxStringItem*>(&set.Get(id));
    return item ? item->GetValue() : String();
}

}  // namespace

// The result is the token's place plus one and also indexes KEYS_OF_KIND, so the text, the enum
// and that array must keep one order: "txt" matches token 2 and gives 3.
uint16_t GetConnectionKind(const String& typ)
{
    static const String kinds = "ODBC;DBF;TXT;DB2;WSQL";
    for (uint16_t i = 0; i < 5; ++i)
        if (kinds.GetToken(i, ';').EqualsIgnoreCase(typ))
            return uint16_t(i + 1);
    return VRN_KIND_NONE;
}

bool IsKeyOfKind(uint16_t kind, uint16_t itemId)
{
    // KEYS_OF_KIND ends at VRN_KIND_WSQL, so a larger kind must not reach the index below.
    if (kind > VRN_KIND_WSQL)
        return false;
    for (const uint16_t* id = KEYS_OF_KIND[kind]; *id; ++id)
        if (*id == itemId)
            return true;
    return false;
}

std::vector<VrnKeyword> VrnMakeKeywordTable()
{
    std::vector<VrnKeyword> table;
    for (const KeywordRow& row : KEYWORDS)
        table.push_back({String(row.key), row.id});
    return table;
}

VrnConnectSettingsPool::VrnConnectSettingsPool()
{
    auto text = [](uint16_t id, const char* v) { return std::make_unique<PlxStringItem>(id, String(v)); };
    auto flag = [](uint16_t id, bool v) { return std::make_unique<PlxBoolItem>(id, v); };
    auto chr = [](uint16_t id, uint16_t v) { return std::make_unique<PlxUInt16Item>(id, v); };
    // One default for each id from 1 to 25, ascending and without gaps; the pool is later handed a
    // plain array of pointers with no count.
    defaults_.push_back(text(1, "DBF"));
    defaults_.push_back(text(2, ""));
    defaults_.push_back(text(3, ""));
    defaults_.push_back(text(4, ""));
    defaults_.push_back(text(5, "SYSTEM"));
    defaults_.push_back(flag(6, false));
    defaults_.push_back(flag(7, true));
    defaults_.push_back(chr(8, ';'));
    defaults_.push_back(chr(9, '"'));
    defaults_.push_back(text(10, "DMY"));
    defaults_.push_back(chr(11, '.'));
    defaults_.push_back(flag(12, false));
    defaults_.push_back(flag(13, false));
    defaults_.push_back(chr(14, ':'));
    defaults_.push_back(chr(15, '.'));
    defaults_.push_back(flag(16, false));
    defaults_.push_back(text(17, ""));
    defaults_.push_back(text(18, ""));
    defaults_.push_back(flag(19, false));
    defaults_.push_back(flag(20, false));
    defaults_.push_back(flag(21, false));
    defaults_.push_back(text(22, ""));
    defaults_.push_back(flag(23, false));
    defaults_.push_back(flag(24, false));
    defaults_.push_back(text(25, "2000"));
    pool_ = std::make_unique<PlxItemPool>(String("dummy"), VRN_ITEM_FIRST, VRN_ITEM_LAST);
    std::vector<PlxPoolItem*> raw;
    // The pool gets only the addresses; defaults_ goes on owning the items, so it must not be
    // changed while the pool lives.
    for (auto& item : defaults_)
        raw.push_back(item.get());
    pool_->SetDefaults(raw.data());
}

VrnConnectSettingsPool::~VrnConnectSettingsPool()
{
    pool_.reset();  // before the defaults it points to
}

std::unique_ptr<PlxItemSet> VrnConnectSettingsPool::MakeSet()
{
    return std::make_unique<PlxItemSet>(*pool_, VRN_ITEM_FIRST, VRN_ITEM_LAST);
}

void VrnConnectStringToItems(const String& connectString, PlxItemSet& set)
{
    VrnKeyValueReader reader(connectString, ';', '=', true);
    // Collects the keys dealt with in the loop, each followed by a semicolon; entries whose key is
    // missing from it end up in item 17 through GetRest.
    String known;
    for (const KeywordRow& row : KEYWORDS) {
        const String key(row.key);
        switch (row.kind) {
            case ValueKind::Text: {
                known += key + ";";
                String value = reader.GetString(key);
                if (!value.IsEmpty())
                    set.Put(PlxStringItem(row.id, value));
                break;
            }
            case ValueKind::Flag:
                known += key + ";";
                if (reader.GetBool(key))
                    set.Put(PlxBoolItem(row.id, true));
                break;
            case ValueKind::Char: {
                String value = reader.GetString(key);
                known += key + ";";
                uint32_t code = 0;
                // A leading digit means a character code, anything else the character itself:
                // "del=44" and "del=," both store 44. A digit as delimiter needs its code, 53 for
                // '5', since "del=5" stores code 5.
                if (value[0] >= '0' && value[0] <= '9')
                    code = uint32_t(reader.GetNumber(key));
                else
                    code = uint8_t(value[0]);
                // Code 0 counts as not given, as it does when writing.
                if (code != 0)
                    set.Put(PlxUInt16Item(row.id, uint16_t(code)));
                break;
            }
            case ValueKind::Options:
            case ValueKind::PwdSave:
                break;
        }
    }
    // Stored even when nothing is left over, so a set used before loses its old options, while
    // other items absent from the string keep their values.
    set.Put(PlxStringItem(VRN_ITEM_OPTIONS, reader.GetRest(known)));
}

String VrnItemsToConnectString(const PlxItemSet& set)
{
    const uint16_t kind = GetConnectionKind(TextOf(set, VRN_ITEM_TYP));
    String result;
    for (const KeywordRow& row : KEYWORDS) {
        // With an unknown typ the kind is 0, so just typ, dsn and table can be written.
        if (!IsKeyOfKind(kind, row.id))
            continue;
        switch (row.kind) {
            case ValueKind::Text: {
                String value = TextOf(set, row.id);
                if (!value.IsEmpty())
                    result += String(row.key) + "=" + value + ";";
                break;
            }
            case ValueKind::Options: {
                String value = TextOf(set, row.id);
                // Written without its key: the text already consists of whole entries, which
                // reading gathers into item 17 again.
                if (!value.IsEmpty())
                    result += value + ";";
                break;
            }
            case ValueKind::Flag: {
                const auto* item = dynamic_cast<const PlxBoolItem*>(&set.Get(row.id));
                // A flag that is on is written as its bare key, such as "isdir;".
                if (item && item->GetValue())
                    result += String(row.key) + ";";
                break;
            }
            case ValueKind::Char: {
                const auto* item = dynamic_cast<const PlxUInt16Item*>(&set.Get(row.id));
                if (item && item->GetValue() != 0) {
                    result += String(row.key) + "=";
                    // The code is written as a number, so a semicolon becomes "del=59;" and cannot
                    // be taken for the end of the entry.
                    result.AppendNumber(uint32_t(item->GetValue()));
                    result += ";";
                }
                break;
            }
            case ValueKind::PwdSave:
                break;
        }
    }
    return result;
}
