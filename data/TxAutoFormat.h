// Autoformats: named sets of cell attributes for a rectangular area. Each
// entry has 16 fields, each a number format and 16 attribute items; every
// cell of an area gets the field 4 x row class + column class, where the
// first row (column) has class 0, the last class 3 and those between take 1
// and 2 alternately, starting with 1 (TxAutoFormatField).
//
// The program keeps one list (TxAutoFormat, registered with SetAutoFormat),
// made at start with the built-in entry "Standard" and the entries of the
// autoformat file.
//
// The file (little-endian; Strings as ObStream writes them):
//   u16 file version: 4203 written; 4201 read too (without the table below)
//   u16[16] item version table (4203 only): the stream versions of the item
//           kinds in TxAutoFormatItem order
//   u16 count of the entries that follow (the built-in first entry is not
//       written)
//   per entry: u16 4202, String name, 6 flag bytes, then 16 fields of:
//       String number-format code, u16 language, u16 country, then the 16
//       items in TxAutoFormatItem order, each in its class's stored form.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/TxCollection.h"
#include "core/TxNumFormatCode.h"
#include "rtools/String.h"

class BoxItem;
class BrushItem;
class ColorItem;
class CrossedOutItem;
class FontEffectItemA;
class FontEffectItemB;
class FontHeightItem;
class FontItem;
class HorJustifyItem;
class ObStream;
class PlxBoolItem;
class PlxEnumItem;
class PlxPoolItem;
class PostureItem;
class TxMarginItem;
class UnderlineItem;
class VerJustifyItem;
class WeightItem;

constexpr uint16_t TXAF_FIELDCOUNT = 16;
constexpr uint16_t TXAF_FILE_VERSION = 4203;
constexpr uint16_t TXAF_FILE_VERSION_OLD = 4201;
constexpr uint16_t TXAF_RECORD_VERSION = 4202;

// The item kinds of a field, in the order of the file's version table.
enum TxAutoFormatItem : uint16_t {
    TXAF_FONT = 0,
    TXAF_HEIGHT,
    TXAF_WEIGHT,
    TXAF_POSTURE,
    TXAF_UNDERLINE,
    TXAF_CROSSEDOUT,
    TXAF_CONTOUR,
    TXAF_SHADOWED,
    TXAF_COLOR,
    TXAF_HORJUSTIFY,
    TXAF_VERJUSTIFY,
    TXAF_ORIENTATION,
    TXAF_LINEBREAK,
    TXAF_MARGIN,
    TXAF_BOX,
    TXAF_BACKGROUND,
    TXAF_ITEMCOUNT
};

// The cell attribute (which-id) of each item kind.
uint16_t TxAutoFormatWhich(uint16_t kind);

// The six flags of an entry: which groups an application takes.
enum TxAutoFormatFlag : uint16_t {
    TXAF_FLAG_NUMFORMAT = 0,
    TXAF_FLAG_FONT = 1,
    TXAF_FLAG_JUSTIFY = 2,
    TXAF_FLAG_FRAME = 3,
    TXAF_FLAG_BACKGROUND = 4,
    // Set by the autoformat dialog and stored; no operation here reads it.
    TXAF_FLAG_OPTION = 5,
    TXAF_FLAGCOUNT = 6
};

// The field of the cell (col, row) of the area col1..col2, row1..row2.
uint16_t TxAutoFormatField(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t col, uint16_t row);

class TxAutoFormatData : public TxDataObject {
public:
    // Empty name, all flags 1, every field at the defaults.
    TxAutoFormatData();
    TxAutoFormatData(const TxAutoFormatData& other);
    TxAutoFormatData& operator=(const TxAutoFormatData&) = delete;
    ~TxAutoFormatData() override;
    TxAutoFormatData* Clone() const override { return new (std::nothrow) TxAutoFormatData(*this); }

    const String& GetName() const { return name_; }
    void SetName(const String& name) { name_ = name; }
    bool GetFlag(uint16_t flag) const { return flag < TXAF_FLAGCOUNT && flags_[flag] != 0; }
    void SetFlag(uint16_t flag, bool on) {
        if (flag < TXAF_FLAGCOUNT) flags_[flag] = on ? 1 : 0;
    }

    // Field n is 0..15; Get leaves out as it is and Put does nothing for
    // any other n.
    void GetNumFormat(uint16_t n, TxNumFormatCode& out) const;
    void PutNumFormat(uint16_t n, const TxNumFormatCode& in);
    void GetFont(uint16_t n, FontItem& out) const;
    void PutFont(uint16_t n, const FontItem& in);
    void GetHeight(uint16_t n, FontHeightItem& out) const;
    void PutHeight(uint16_t n, const FontHeightItem& in);
    void GetWeight(uint16_t n, WeightItem& out) const;
    void PutWeight(uint16_t n, const WeightItem& in);
    void GetPosture(uint16_t n, PostureItem& out) const;
    void PutPosture(uint16_t n, const PostureItem& in);
    void GetUnderline(uint16_t n, UnderlineItem& out) const;
    void PutUnderline(uint16_t n, const UnderlineItem& in);
    void GetCrossedOut(uint16_t n, CrossedOutItem& out) const;
    void PutCrossedOut(uint16_t n, const CrossedOutItem& in);
    void GetContour(uint16_t n, FontEffectItemA& out) const;
    void PutContour(uint16_t n, const FontEffectItemA& in);
    void GetShadowed(uint16_t n, FontEffectItemB& out) const;
    void PutShadowed(uint16_t n, const FontEffectItemB& in);
    void GetColor(uint16_t n, ColorItem& out) const;
    void PutColor(uint16_t n, const ColorItem& in);
    void GetHorJustify(uint16_t n, HorJustifyItem& out) const;
    void PutHorJustify(uint16_t n, const HorJustifyItem& in);
    void GetVerJustify(uint16_t n, VerJustifyItem& out) const;
    void PutVerJustify(uint16_t n, const VerJustifyItem& in);
    void GetOrientation(uint16_t n, PlxEnumItem& out) const;
    void PutOrientation(uint16_t n, const PlxEnumItem& in);
    // The flag value only.
    void GetLineBreak(uint16_t n, PlxBoolItem& out) const;
    void PutLineBreak(uint16_t n, const PlxBoolItem& in);
    // The four margin values.
    void GetMargin(uint16_t n, TxMarginItem& out) const;
    void PutMargin(uint16_t n, const TxMarginItem& in);
    void GetBox(uint16_t n, BoxItem& out) const;
    void PutBox(uint16_t n, const BoxItem& in);
    void GetBackground(uint16_t n, BrushItem& out) const;
    void PutBackground(uint16_t n, const BrushItem& in);

    // The stored item of a kind (never null for n 0..15), and a copy in its
    // place (its which-id set to the kind's).
    const PlxPoolItem* GetItem(uint16_t n, uint16_t kind) const;
    void PutItem(uint16_t n, uint16_t kind, const PlxPoolItem& item);

    // Fields a and b equal in every group whose flag is set (true with no
    // flag set).
    bool IsEqual(uint16_t a, uint16_t b) const;

    // One entry record; versions: the file's item version table. False for
    // a wrong record version or a damaged item (the stream's error set).
    bool Load(ObStream& stream, const uint16_t* versions);
    bool Store(ObStream& stream) const;

private:
    String name_;
    std::array<uint8_t, TXAF_FLAGCOUNT> flags_;
    std::array<TxNumFormatCode, TXAF_FIELDCOUNT> numFormats_;
    std::array<std::array<std::unique_ptr<PlxPoolItem>, TXAF_FIELDCOUNT>, TXAF_ITEMCOUNT> items_;
};

// Why the file was not taken (TxAutoFormat::Load).
enum TxAutoFormatLoadResult : uint16_t {
    TXAF_LOAD_OK = 0,
    TXAF_LOAD_MISSING = 1,     // no file: the defaults, nothing to report
    TXAF_LOAD_UNREADABLE = 2,  // a folder, no permission, an I/O error
    TXAF_LOAD_EMPTY = 3,
    TXAF_LOAD_NEWER = 4,    // an unknown file version or item version
    TXAF_LOAD_DAMAGED = 5,  // truncated or a bad record
};

// The list: "Standard" first, then the others by name without regard to
// case.
class TxAutoFormat : public TxSortedCollection {
public:
    // fileName: the autoformat file; empty for GetDefaultFileName.
    TxAutoFormat(uint16_t limit = 4, uint16_t delta = 4, bool duplicates = false, const String& fileName = String());
    TxAutoFormat(const TxAutoFormat& other) = default;
    TxAutoFormat* Clone() const override { return new (std::nothrow) TxAutoFormat(*this); }

    int Compare(const TxDataObject* a, const TxDataObject* b) const override;

    TxAutoFormatData* GetData(uint16_t i) const { return static_cast<TxAutoFormatData*>(At(i)); }

    // Reads the file; its entries go in after the built-in one. A file that
    // cannot be taken as a whole leaves only the built-in entry and answers
    // false; GetLoadResult tells why.
    bool Load();
    TxAutoFormatLoadResult GetLoadResult() const { return loadResult_; }
    // The text to show once for a failed load (empty for OK and MISSING).
    String GetLoadMessage() const;

    // Writes the file: a new file beside it, synced and renamed over the
    // old, which a failure leaves as it was. The folder is made when
    // missing. False when the file could not be written. A file that Load
    // refused as written by a newer version is kept while the list holds
    // only the built-in entry.
    bool Store();

    const String& GetFileName() const { return fileName_; }
    // $XDG_CONFIG_HOME/tabrix/tabrix3.afv ($HOME/.config when the variable
    // is unset or not absolute); empty without either.
    static String GetDefaultFileName();

    // The file's bytes for the list (what Store writes), and the list read
    // back from such bytes (what Load reads); for Load and Store and the
    // fuzz target.
    bool StoreTo(ObStream& stream) const;
    TxAutoFormatLoadResult LoadFrom(ObStream& stream);

private:
    void InsertStandard();
    void RemoveLoaded();

    String fileName_;
    TxAutoFormatLoadResult loadResult_ = TXAF_LOAD_MISSING;
};

// Makes the program-wide list, reads its file and registers it
// (SetAutoFormat); answers the list. The application calls it at start and
// shows GetLoadMessage when it is not empty.
TxAutoFormat* TxInstallAutoFormat(const String& fileName = String());
