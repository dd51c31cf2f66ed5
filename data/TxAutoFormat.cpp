/*
 * Builds the list of autoformats, applies their field rule, compares fields and moves the list to
 * and from its file. An entry keeps one owned item per kind and field; kWhich, the default items
 * and the prototypes all use the kind as index, and that order is also the order in the file. On
 * the way in, Load checks the file and reads it into memory, LoadFrom checks the header and count,
 * and each entry then reads its own record; Store runs the same path backwards through StoreTo.
 * The entry "Standard" must stay at index 0, since removal, writing and the check for a newer file
 * all take the first entry as the built-in one.
 */
#include "data/TxAutoFormat.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/TxAttrItems.h"
#include "core/TxGlobal.h"
#include "obgui/Color.h"
#include "obitems/BoxItem.h"
#include "obitems/BrushItem.h"
#include "obitems/ColorItem.h"
#include "obitems/FontItem.h"
#include "obitems/JustifyItem.h"
#include "obstore/ObSafeFile.h"
#include "plxcore/PlxIntItem.h"
#include "rtools/ObStream.h"
#include "rtools/ResourceManager.h"

namespace {

// Indexed by TxAutoFormatItem, so both orders must change together. PutItem and Load stamp these
// ids on the items they store, whatever id the source item had.
constexpr uint16_t kWhich[TXAF_ITEMCOUNT] = {
    ATTR_FONT,           ATTR_FONT_HEIGHT,     ATTR_FONT_WEIGHT,  ATTR_FONT_POSTURE,
    ATTR_FONT_UNDERLINE, ATTR_FONT_CROSSEDOUT, ATTR_FONT_CONTOUR, ATTR_FONT_SHADOWED,
    ATTR_FONT_COLOR,     ATTR_HOR_JUSTIFY,     ATTR_VER_JUSTIFY,  ATTR_ORIENTATION,
    ATTR_LINEBREAK,      ATTR_MARGIN,          ATTR_BORDER,       ATTR_BACKGROUND,
};

// The autoformat file is small; anything far larger is not one.
constexpr uint32_t kMaxFileSize = 64u << 20;
// The smallest entry record: version, empty name, flags, and per field an
// empty code with language and country (the items add more).
constexpr uint32_t kMinRecordSize = 2 + 2 + TXAF_FLAGCOUNT + TXAF_FIELDCOUNT * 6;

// Texts of a failed load (strings.txt, autoformat block).
constexpr uint16_t kStrUnreadable = 26960;
constexpr uint16_t kStrEmpty = 26961;
constexpr uint16_t kStrNewer = 26962;
constexpr uint16_t kStrDamaged = 26963;

bool StreamOk(const ObStream& stream) { return stream.GetError() == ERRCODE_NONE; }

// The caller owns the new item. The default branch serves TXAF_BACKGROUND and would also catch a
// kind added to the enum without a case here.
PlxPoolItem* MakeDefaultItem(uint16_t kind) {
    switch (kind) {
    case TXAF_FONT:
        return new FontItem(ATTR_FONT, FAMILY_SWISS, String("Arial"), String("Standard"), PITCH_DONTKNOW, 0);
    case TXAF_HEIGHT:
        return new FontHeightItem(ATTR_FONT_HEIGHT, 240, 100);
    case TXAF_WEIGHT:
        return new WeightItem(ATTR_FONT_WEIGHT, WEIGHT_NORMAL);
    case TXAF_POSTURE:
        return new PostureItem(ATTR_FONT_POSTURE, ITALIC_NONE);
    case TXAF_UNDERLINE:
        return new UnderlineItem(ATTR_FONT_UNDERLINE, UNDERLINE_NONE);
    case TXAF_CROSSEDOUT:
        return new CrossedOutItem(ATTR_FONT_CROSSEDOUT, STRIKEOUT_NONE);
    case TXAF_CONTOUR:
        return new FontEffectItemA(ATTR_FONT_CONTOUR, false);
    case TXAF_SHADOWED:
        return new FontEffectItemB(ATTR_FONT_SHADOWED, false);
    case TXAF_COLOR:
        return new ColorItem(ATTR_FONT_COLOR);
    case TXAF_HORJUSTIFY:
        return new HorJustifyItem(ATTR_HOR_JUSTIFY, HOR_JUSTIFY_STANDARD);
    case TXAF_VERJUSTIFY:
        return new VerJustifyItem(ATTR_VER_JUSTIFY, VER_JUSTIFY_STANDARD);
    case TXAF_ORIENTATION:
        return new PlxEnumItem(ATTR_ORIENTATION, 0);
    case TXAF_LINEBREAK:
        return new PlxBoolItem(ATTR_LINEBREAK, false);
    case TXAF_MARGIN:
        return new TxMarginItem(ATTR_MARGIN);
    case TXAF_BOX:
        return new BoxItem(ATTR_BORDER);
    default:
        return new BrushItem(ATTR_BACKGROUND);
    }
}

// One prototype per kind, for versions and for reading.
const PlxPoolItem& Prototype(uint16_t kind) {
    // Built on the first call and never deleted, so references handed out stay good until the
    // program ends. The function-local static makes the construction happen once, even with
    // several threads.
    static const auto* const protos = [] {
        auto* p = new std::array<std::unique_ptr<PlxPoolItem>, TXAF_ITEMCOUNT>;
        for (uint16_t k = 0; k < TXAF_ITEMCOUNT; ++k) (*p)[k].reset(MakeDefaultItem(k));
        return p;
    }();
    return *(*protos)[kind];
}

// The first position is tested before the last, so an area of one row or column gets class 0, not
// 3. For 2..6 the positions 2, 3, 4, 5, 6 give 0, 1, 2, 1, 3. A pos outside first..last is not
// checked.
uint16_t ClassOf(uint16_t first, uint16_t last, uint16_t pos) {
    if (pos == first) return 0;
    if (pos == last) return 3;
    return (pos - first) % 2 == 1 ? 1 : 2;
}

}  // namespace

uint16_t TxAutoFormatWhich(uint16_t kind) { return kind < TXAF_ITEMCOUNT ? kWhich[kind] : 0; }

// For the area of columns 1..4 and rows 1..3, the cell in column 3, row 2 has row class 1 and
// column class 2, hence field 4 * 1 + 2 = 6. Fields 0..3 thus belong to the first row, and 3, 7,
// 11, 15 to the last column.
uint16_t TxAutoFormatField(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t col, uint16_t row) {
    return uint16_t(4 * ClassOf(row1, row2, row) + ClassOf(col1, col2, col));
}

// ---------------------------------------------------------------------------
// TxAutoFormatData

TxAutoFormatData::TxAutoFormatData() {
    // Every field gets its own item of every kind. IsEqual, Store and the copy constructor
    // dereference items without a null check and rely on this.
    flags_.fill(1);
    for (uint16_t k = 0; k < TXAF_ITEMCOUNT; ++k)
        for (auto& item : items_[k]) item.reset(MakeDefaultItem(k));
}

TxAutoFormatData::TxAutoFormatData(const TxAutoFormatData& other)
    : TxDataObject(other), name_(other.name_), flags_(other.flags_), numFormats_(other.numFormats_) {
    // The items are held by unique_ptr, so each is cloned; the copy can then be changed without
    // touching the source entry.
    for (uint16_t k = 0; k < TXAF_ITEMCOUNT; ++k)
        for (uint16_t n = 0; n < TXAF_FIELDCOUNT; ++n) items_[k][n].reset(other.items_[k][n]->Clone());
}

TxAutoFormatData::~TxAutoFormatData() = default;

// The table is indexed by kind first and field second, the reverse of the parameter order.
const PlxPoolItem* TxAutoFormatData::GetItem(uint16_t n, uint16_t kind) const {
    return n < TXAF_FIELDCOUNT && kind < TXAF_ITEMCOUNT ? items_[kind][n].get() : nullptr;
}

void TxAutoFormatData::PutItem(uint16_t n, uint16_t kind, const PlxPoolItem& item) {
    if (n >= TXAF_FIELDCOUNT || kind >= TXAF_ITEMCOUNT) return;
    // The clone is made before reset frees the old item, so a caller may pass the very item that
    // the field holds now.
    PlxPoolItem* copy = item.Clone();
    copy->SetWhich(kWhich[kind]);
    items_[kind][n].reset(copy);
}

void TxAutoFormatData::GetNumFormat(uint16_t n, TxNumFormatCode& out) const {
    if (n < TXAF_FIELDCOUNT) out = numFormats_[n];
}

void TxAutoFormatData::PutNumFormat(uint16_t n, const TxNumFormatCode& in) {
    if (n < TXAF_FIELDCOUNT) numFormats_[n] = in;
}

// The typed pairs copy the value through the item's own assignment; an item
// of another class in the field (never made here) is left alone.
#define TXAF_ITEM_PAIR(Name, Class, Kind)                                                 \
    void TxAutoFormatData::Get##Name(uint16_t n, Class& out) const {                      \
        if (const auto* item = dynamic_cast<const Class*>(GetItem(n, Kind))) out = *item; \
    }                                                                                     \
    void TxAutoFormatData::Put##Name(uint16_t n, const Class& in) { PutItem(n, Kind, in); }

// Each Get relies on GetItem answering null for an n out of range: the cast of null is null too,
// and out keeps its value. Each Put leaves the range check and the copy to PutItem.
TXAF_ITEM_PAIR(Font, FontItem, TXAF_FONT)
TXAF_ITEM_PAIR(Height, FontHeightItem, TXAF_HEIGHT)
TXAF_ITEM_PAIR(Weight, WeightItem, TXAF_WEIGHT)
TXAF_ITEM_PAIR(Posture, PostureItem, TXAF_POSTURE)
TXAF_ITEM_PAIR(Underline, UnderlineItem, TXAF_UNDERLINE)
TXAF_ITEM_PAIR(CrossedOut, CrossedOutItem, TXAF_CROSSEDOUT)
TXAF_ITEM_PAIR(Contour, FontEffectItemA, TXAF_CONTOUR)
TXAF_ITEM_PAIR(Shadowed, FontEffectItemB, TXAF_SHADOWED)
TXAF_ITEM_PAIR(Color, ColorItem, TXAF_COLOR)
TXAF_ITEM_PAIR(HorJustify, HorJustifyItem, TXAF_HORJUSTIFY)
TXAF_ITEM_PAIR(VerJustify, VerJustifyItem, TXAF_VERJUSTIFY)
TXAF_ITEM_PAIR(Orientation, PlxEnumItem, TXAF_ORIENTATION)
TXAF_ITEM_PAIR(LineBreak, PlxBoolItem, TXAF_LINEBREAK)
TXAF_ITEM_PAIR(Margin, TxMarginItem, TXAF_MARGIN)
TXAF_ITEM_PAIR(Box, BoxItem, TXAF_BOX)
TXAF_ITEM_PAIR(Background, BrushItem, TXAF_BACKGROUND)
#undef TXAF_ITEM_PAIR

bool TxAutoFormatData::IsEqual(uint16_t a, uint16_t b) const {
    if (a >= TXAF_FIELDCOUNT || b >= TXAF_FIELDCOUNT) return false;
    // Compares a run of kinds, both ends included. The groups below are runs of the enum, such as
    // TXAF_FONT to TXAF_COLOR, so a kind placed inside a run joins that group's comparison.
    auto same = [&](uint16_t first, uint16_t last) {
        for (uint16_t k = first; k <= last; ++k)
            if (*items_[k][a] != *items_[k][b]) return false;
        return true;
    };
    // A group whose flag is off cannot make the fields differ. With only the frame flag set, two
    // fields with different fonts and equal boxes count as equal.
    if (flags_[TXAF_FLAG_NUMFORMAT] && !(numFormats_[a] == numFormats_[b])) return false;
    if (flags_[TXAF_FLAG_FONT] && !same(TXAF_FONT, TXAF_COLOR)) return false;
    if (flags_[TXAF_FLAG_JUSTIFY] && !same(TXAF_HORJUSTIFY, TXAF_MARGIN)) return false;
    if (flags_[TXAF_FLAG_FRAME] && !same(TXAF_BOX, TXAF_BOX)) return false;
    if (flags_[TXAF_FLAG_BACKGROUND] && !same(TXAF_BACKGROUND, TXAF_BACKGROUND)) return false;
    return true;
}

// Fills the entry in place, so after false it may hold a mix of read and default values; LoadFrom
// deletes such an entry.
bool TxAutoFormatData::Load(ObStream& stream, const uint16_t* versions) {
    uint16_t version = 0;
    stream >> version;
    if (!StreamOk(stream)) return false;
    if (version != TXAF_RECORD_VERSION) {
        stream.SetError(ERRCODE_IO_WRONGFORMAT);
        return false;
    }
    stream >> name_;
    for (uint8_t& flag : flags_) stream >> flag;
    for (uint16_t n = 0; n < TXAF_FIELDCOUNT && StreamOk(stream); ++n) {
        if (!numFormats_[n].Load(stream)) return false;
        for (uint16_t k = 0; k < TXAF_ITEMCOUNT; ++k) {
            // The prototype serves as a factory: its class reads the stored form that belongs to
            // the given version. The new item replaces the old one only after the stream has
            // proved good, so no field is ever left without an item.
            std::unique_ptr<PlxPoolItem> item(Prototype(k).Create(stream, versions[k]));
            if (!item || !StreamOk(stream)) {
                // A null item from a good stream is turned into a stream error, so that callers
                // who look only at the stream notice the failure as well.
                if (StreamOk(stream)) stream.SetError(ERRCODE_IO_WRONGFORMAT);
                return false;
            }
            item->SetWhich(kWhich[k]);
            items_[k][n] = std::move(item);
        }
    }
    return StreamOk(stream);
}

// The order of writing must match Load step by step, because the record carries no lengths or tags
// to find the way back.
bool TxAutoFormatData::Store(ObStream& stream) const {
    stream << TXAF_RECORD_VERSION << name_;
    for (uint8_t flag : flags_) stream << flag;
    for (uint16_t n = 0; n < TXAF_FIELDCOUNT; ++n) {
        numFormats_[n].Store(stream);
        for (uint16_t k = 0; k < TXAF_ITEMCOUNT; ++k) items_[k][n]->Store(stream);
    }
    return StreamOk(stream);
}

// ---------------------------------------------------------------------------
// TxAutoFormat

TxAutoFormat::TxAutoFormat(uint16_t limit, uint16_t delta, bool duplicates, const String& fileName)
    : TxSortedCollection(limit, delta, duplicates), fileName_(fileName.IsEmpty() ? GetDefaultFileName() : fileName) {
    // Runs in the constructor body, where calls to Compare already reach this class's override.
    InsertStandard();
}

void TxAutoFormat::InsertStandard() {
    auto* data = new (std::nothrow) TxAutoFormatData;
    if (!data) return;
    data->SetName(String("Standard"));
    for (uint16_t n = 0; n < TXAF_FIELDCOUNT; ++n) {
        // The first row, fields 0..3, is light red and the rest yellow, except the last column
        // below the first row (7, 11, 15), which is light grey. Field 3, the corner, stays light
        // red.
        ColorName colour = n < 4 ? COL_LIGHTRED : COL_YELLOW;
        if (n == 7 || n == 11 || n == 15) colour = COL_LIGHTGRAY;
        data->PutBackground(n, BrushItem(ATTR_BACKGROUND, Color(colour)));
    }
    // An entry that the collection did not take still belongs to this method.
    if (!Insert(data)) delete data;
}

void TxAutoFormat::RemoveLoaded() {
    while (GetCount() > 1) AtFree(uint16_t(GetCount() - 1));
}

int TxAutoFormat::Compare(const TxDataObject* a, const TxDataObject* b) const {
    const String standard("Standard");
    const String& nameA = static_cast<const TxAutoFormatData*>(a)->GetName();
    const String& nameB = static_cast<const TxAutoFormatData*>(b)->GetName();
    // Tested before the names are compared, so the built-in name comes first on whichever side it
    // stands: "Alpha" does not sort before "Standard".
    if (nameA.CompareIgnoreCase(standard) == 0) return -1;
    if (nameB.CompareIgnoreCase(standard) == 0) return 1;
    // Ascending by name.
    switch (nameA.CompareIgnoreCase(nameB)) {
    case COMPARE_EQUAL:
        return 0;
    case COMPARE_LESS:
        return 1;  // b sorts before a
    default:
        return -1;
    }
}

String TxAutoFormat::GetDefaultFileName() {
    std::string base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative value is passed over, and HOME is tried instead. With XDG_CONFIG_HOME unset and
    // HOME as /home/u the result is /home/u/.config/tabrix/tabrix3.afv.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        base = std::string(home) + "/.config";
    } else {
        // Load and Store both answer false for an empty file name and leave the disk alone.
        return String();
    }
    return String::FromUtf8(base + "/tabrix/tabrix3.afv");
}

bool TxAutoFormat::StoreTo(ObStream& stream) const {
    stream << TXAF_FILE_VERSION;
    // LoadFrom hands these numbers back to the prototypes' Create, one per kind, so they must
    // describe the form in which the items are stored.
    for (uint16_t k = 0; k < TXAF_ITEMCOUNT; ++k) stream << Prototype(k).GetVersion();
    // A list of five entries writes 4, then the entries 1 to 4. The test keeps an empty list from
    // wrapping to 65535.
    stream << uint16_t(GetCount() > 0 ? GetCount() - 1 : 0);
    for (uint16_t i = 1; i < GetCount() && StreamOk(stream); ++i) GetData(i)->Store(stream);
    return StreamOk(stream);
}

TxAutoFormatLoadResult TxAutoFormat::LoadFrom(ObStream& stream) {
    RemoveLoaded();
    auto fail = [this](TxAutoFormatLoadResult why) {
        // A file that cannot be taken as a whole is not taken in part.
        RemoveLoaded();
        return why;
    };
    uint16_t version = 0;
    stream >> version;
    // Too few bytes for the version number: a stream of size 0 is empty, one with a single byte is
    // damaged.
    if (!StreamOk(stream)) return fail(stream.GetStreamSize() == 0 ? TXAF_LOAD_EMPTY : TXAF_LOAD_DAMAGED);
    // Stays all 0 for a file of version 4201, which has no table; the items are then read as
    // version 0.
    uint16_t versions[TXAF_ITEMCOUNT] = {};
    if (version == TXAF_FILE_VERSION) {
        for (uint16_t& v : versions) stream >> v;
        if (!StreamOk(stream)) return fail(TXAF_LOAD_DAMAGED);
        for (uint16_t k = 0; k < TXAF_ITEMCOUNT; ++k)
            if (versions[k] > Prototype(k).GetVersion()) return fail(TXAF_LOAD_NEWER);
    } else if (version != TXAF_FILE_VERSION_OLD) {
        // 4204 is reported as newer, while 4202 or 4200 is damaged.
        return fail(version > TXAF_FILE_VERSION ? TXAF_LOAD_NEWER : TXAF_LOAD_DAMAGED);
    }
    uint16_t count = 0;
    stream >> count;
    const uint32_t pos = stream.Tell();
    const uint32_t size = stream.GetStreamSize();
    // The count is checked before any entry is made: 10 entries need at least 10 * 106 = 1060 more
    // bytes. size < pos is tested first because size - pos is unsigned and would wrap.
    if (!StreamOk(stream) || count > TXCOLL_MAXCOUNT || size < pos || uint64_t(count) * kMinRecordSize > size - pos)
        return fail(TXAF_LOAD_DAMAGED);
    for (uint16_t i = 0; i < count; ++i) {
        auto* data = new (std::nothrow) TxAutoFormatData;
        if (!data) return fail(TXAF_LOAD_DAMAGED);
        if (!data->Load(stream, versions)) {
            delete data;
            return fail(TXAF_LOAD_DAMAGED);
        }
        // A name held twice keeps its first entry.
        if (!Insert(data)) delete data;
    }
    return TXAF_LOAD_OK;
}

bool TxAutoFormat::Load() {
    RemoveLoaded();
    // Also the result for an empty file name, for which GetLoadMessage has no text.
    loadResult_ = TXAF_LOAD_MISSING;
    if (fileName_.IsEmpty()) return false;
    const std::string path = fileName_.ToUtf8();
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        loadResult_ = errno == ENOENT ? TXAF_LOAD_MISSING : TXAF_LOAD_UNREADABLE;
        return false;
    }
    // Tested before the file is opened: a folder or device counts as unreadable, a regular file
    // above 64 MiB as damaged. The limit also keeps the size within the uint32_t that the stream
    // takes.
    if (!S_ISREG(st.st_mode) || uint64_t(st.st_size) > kMaxFileSize) {
        loadResult_ = S_ISREG(st.st_mode) ? TXAF_LOAD_DAMAGED : TXAF_LOAD_UNREADABLE;
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes(size_t(st.st_size));
    // If the file has shrunk since stat, the read comes up short and the file counts as
    // unreadable.
    if (!in || (!bytes.empty() && !in.read(bytes.data(), std::streamsize(bytes.size())))) {
        loadResult_ = TXAF_LOAD_UNREADABLE;
        return false;
    }
    if (bytes.empty()) {
        loadResult_ = TXAF_LOAD_EMPTY;
        return false;
    }
    // The buffer has to outlive the stream, which is given its address.
    MemoryStream stream(bytes.data(), uint32_t(bytes.size()));
    loadResult_ = LoadFrom(stream);
    return loadResult_ == TXAF_LOAD_OK;
}

String TxAutoFormat::GetLoadMessage() const {
    uint16_t id = 0;
    switch (loadResult_) {
    case TXAF_LOAD_UNREADABLE:
        id = kStrUnreadable;
        break;
    case TXAF_LOAD_EMPTY:
        id = kStrEmpty;
        break;
    case TXAF_LOAD_NEWER:
        id = kStrNewer;
        break;
    case TXAF_LOAD_DAMAGED:
        id = kStrDamaged;
        break;
    default:
        return String();
    }
    String text = ResourceManager(String("tabrix3")).GetString(id);
    text.SearchAndReplaceAll(String("%1"), fileName_);
    return text;
}

bool TxAutoFormat::Store() {
    if (fileName_.IsEmpty()) return false;
    // A file of a newer program that nothing here replaced stays for that
    // program: writing the built-in entry over it would lose its formats.
    if (loadResult_ == TXAF_LOAD_NEWER && GetCount() <= 1) return true;
    // The whole file is built in memory first, so an entry that fails to store does not touch the
    // disk.
    MemoryStream bytes;
    if (!StoreTo(bytes)) return false;
    const std::string path = fileName_.ToUtf8();
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        // The config folder may not exist yet; made for this user only.
        const std::string dir = path.substr(0, slash);
        // Makes each parent folder in turn, starting at 1 to skip the leading slash: for /a/b it
        // tries /a, then /a/b. Results are ignored since a folder may exist already; a folder that
        // is really missing shows up when Create fails.
        for (size_t p = 1; p <= dir.size(); ++p)
            if (p == dir.size() || dir[p] == '/') (void)mkdir(dir.substr(0, p).c_str(), 0700);
    }
    ObSafeFile file;
    if (!file.Create(fileName_)) return false;
    const uint8_t* data = bytes.GetData();
    uint32_t left = bytes.GetEndOfData();
    while (left > 0) {
        // write may take only part of the bytes or be interrupted by a signal, so the loop goes on
        // from where it stopped until nothing is left.
        const ssize_t n = write(file.GetFd(), data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            file.Discard();
            return false;
        }
        data += n;
        left -= uint32_t(n);
    }
    return file.Finish();
}

TxAutoFormat* TxInstallAutoFormat(const String& fileName) {
    auto* list = new (std::nothrow) TxAutoFormat(4, 4, false, fileName);
    if (!list) return nullptr;
    // The result is not needed here: after a failed load the list still holds the built-in entry
    // and can be registered, and the reason stays in GetLoadResult.
    list->Load();
    SetAutoFormat(list);
    return list;
}
