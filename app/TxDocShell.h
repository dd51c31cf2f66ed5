// The document shell: the framework's object for one open spreadsheet. It
// owns the document and, while a native file is open, the file's storage with
// its two streams "PlxStyleSheets" and "TabrixDocument", kept open so that a
// later Save writes into them (TxDocShellFile.cpp). Foreign formats come in
// and go out through ConvertFrom and ConvertTo (TxDocShellConvert.cpp).
//
// Nothing that changes the document paints: the caller tells the shell the
// area and the view parts, and the shell broadcasts a TxPaintHint to its
// listeners (the views, the preview) before PostPaint returns. The caller
// marks the document modified as well; a change of the flag makes the
// framework ask slot 5505 and the status-bar field 20113 again.
//
// Creation modes: 0 a normal document; 1 passed on to the document's load
// and save; 3 a shell that only serves the style organizer (only the style
// stream is read and written, and nothing is repainted).
#pragma once

#include <cstdint>
#include <memory>

#include "basic/MdBasicManager.h"
#include "core/TxAddress.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxStyleSheet.h"
#include "plxapp/PlxObjectShell.h"
#include "plxcore/PlxHint.h"
#include "rtools/String.h"

class Window;
class EditEngine;
class ObStorage;
class ObStorageStream;
class ObStream;
class PlxApplication;
class PlxInterface;
class PlxItemSet;
class PlxRequest;

// Entries of the program's string list (25015) the shell uses.
constexpr uint16_t STR_EXPORT_NOT_OFFERED = 73;  // the filter cannot write
constexpr uint16_t STR_UNKNOWN_FILTER = 110;     // followed by the filter's name
constexpr uint16_t STR_FILTER_NATIVE = 111;
constexpr uint16_t STR_FILTER_OLDTABLE = 112;
constexpr uint16_t STR_FILTER_LOTUS = 113;
constexpr uint16_t STR_FILTER_EXCEL = 114;

// Messages of the file operations (string resources; %1 the file's path,
// %2 a number).
enum TxFileMessageId : uint16_t {
    STR_FILE_NOT_FOUND = 27400,
    STR_FILE_ACCESS_DENIED = 27401,
    STR_FILE_UNKNOWN_FORMAT = 27402,
    STR_FILE_DAMAGED = 27403,
    STR_FILE_SAVE_FAILED = 27404,
    STR_FILE_IMPORT_FAILED = 27405,
    STR_FILE_EXPORT_FAILED = 27406,
    STR_LOTUS_OTHER_TABLES = 27407,
    STR_LOTUS_CUT_TEXTS = 27408,
    STR_LOTUS_FORMULAS_AS_VALUES = 27409,
    STR_FILE_BAD_NAME = 27410,
};
// The message with %1 replaced by the path.
String TxFileMessage(uint16_t nId, const String& rPath);

// The filters of the factory that are not in the string list.
extern const char* const TX_FILTER_CSV;  // "ObBase - ASCII"
extern const char* const TX_FILTER_DBF;  // "ObBase - DBF"

// The status-bar field that shows "*" while the document is modified.
constexpr uint16_t TX_SID_STAT_MODIFIED = 20113;

// Hint ids (PlxIdHint) the shell broadcasts besides paint hints.
constexpr uint32_t TX_HINT_DOCCHANGED = 20103;  // tables or names changed

// Paint parts of a TxPaintHint beyond TxPaintPart (core/TxDocShellLink.h).
enum TxPaintPartMore : uint16_t {
    PAINT_MARKS = 0x10,   // the mark of the area, inverted
    PAINT_GRID2 = 0x20,   // the grid, second paint mode
    PAINT_NONE = 0x40,    // reserved; receivers ignore it
    PAINT_LAYOUT = 0x80,  // outline bars and sizes
};

// Flags of PostPaint.
enum TxPaintFlag : uint16_t {
    PAINT_FLAG_WIDEN = 1,  // one cell more on every side, within the bounds
    PAINT_FLAG_MERGE = 2,  // the last column and row over merged cells
};

class TxPaintHint : public PlxHint {
    PLX_TYPEINFO()
public:
    TxPaintHint(uint16_t nParts, const TxAddress& rStart, const TxAddress& rEnd)
        : nParts_(nParts), aStart_(rStart), aEnd_(rEnd) {}
    uint16_t GetParts() const { return nParts_; }
    const TxAddress& GetStart() const { return aStart_; }
    const TxAddress& GetEnd() const { return aEnd_; }

private:
    uint16_t nParts_;
    TxAddress aStart_;
    TxAddress aEnd_;
};

// The input controller's edit engine (not owned) and the cell being edited.
class TxInputStatusHint : public PlxHint {
    PLX_TYPEINFO()
public:
    TxInputStatusHint(EditEngine* pEngine, const TxAddress& rCell) : pEngine_(pEngine), aCell_(rCell) {}
    EditEngine* GetEditEngine() const { return pEngine_; }
    const TxAddress& GetCell() const { return aCell_; }

private:
    EditEngine* pEngine_;
    TxAddress aCell_;
};

class TxDocShell : public PlxObjectShell, public TxDocShellInterface {
    PLX_TYPEINFO()
public:
    static uint16_t GetInterfaceId();
    static const PlxInterface* GetStaticInterface();
    const PlxInterface* GetInterface() const override;
    static void RegisterInterface(PlxApplication& rApp);
    static void InitInterface(PlxInterface& rInterface);

    explicit TxDocShell(uint16_t nCreationMode = 0);
    ~TxDocShell() override;

    // ---- factory and filters
    // The document factory "tabrix3" with its six filters, in the order the
    // file dialogs and the detection know them.
    static std::unique_ptr<PlxObjectFactory> CreateFactory();
    static void RegisterFilters(PlxObjectFactory& rFactory);
    static std::unique_ptr<PlxObjectShell> CreateForFactory(uint16_t nCreationMode);
    // The factory the application registered, or null (no application).
    static const PlxObjectFactory* GetFactory();

    uint16_t GetCreationMode() const { return nCreationMode_; }

    // ---- TxDocShellInterface
    TxDocument* GetDocument() const override { return &aDocument_; }
    String GetTitle() const override { return PlxObjectShell::GetTitle(); }
    void PostPaint(uint16_t nCol1, uint16_t nRow1, uint16_t nTab1, uint16_t nCol2, uint16_t nRow2, uint16_t nTab2,
                   uint16_t nParts, uint16_t nFlags) override;
    // Sets the flag through the framework; a change invalidates slot 5505
    // and the status-bar field 20113. Unmodified remembers the undo
    // position, so that undo and redo tell whether they lead back to it.
    void SetDocumentModified(bool bModified) override;

    void PostPaintGridAll();
    void PostPaintTopAll();
    void PostPaintLeftAll();
    void PostPaintExtras();
    void PostPaintCell(uint16_t nCol, uint16_t nRow, uint16_t nTab);

    PlxUndoManager* GetUndoManager() override;

    // ---- printer settings (printing itself is the page printer's)
    const TxPrinterInfo& GetPrinter() const { return aPrinter_; }
    // Answers false and changes nothing when the settings are those the
    // document has already.
    bool SetPrinter(const TxPrinterInfo& rPrinter);

    // ---- native file (TxDocShellFile.cpp)
    bool InitNew() override;
    bool Load(ObStorage& rStorage) override;
    // Into the storage the streams were opened in.
    bool Save(ObStorage& rStorage) override;
    // Into a new storage; the kept streams stay until SaveCompleted.
    bool SaveAs(ObStorage& rStorage);
    // With a storage: the kept streams move into it.
    bool SaveCompleted(ObStorage* pStorage);
    void HandsOff();
    bool LoadStyles(ObStorage& rStorage);
    bool HasStreams() const { return pDocStream_ && pStyleStream_; }

    // The file operations of the file menu and the command line: they tell
    // the user of every failure (a German message through the dialog seam)
    // and never change a file on disk unless the whole save succeeded.
    // Opens the file into this (fresh) shell: native files are loaded,
    // foreign ones converted by the filter the detection or the caller
    // (pFilter) chose.
    bool OpenFile(const String& rPath, const PlxFilter* pFilter = nullptr);
    // Saves to the file the document came from (native); false without one.
    bool SaveFile();
    // Saves to a new name: natively, or through the filter's ConvertTo.
    bool SaveFileAs(const String& rPath, const PlxFilter* pFilter = nullptr);
    const String& GetFileName() const { return aFileName_; }

    // ---- the style organizer: styles between documents
    // Copies the style at nSourcePos of the source's style region (region
    // 0) into this document. rTargetPos 0xFFFF asks for the end; it answers
    // the new style's position, rDeletedPos the position of a style of the
    // same name and family that was replaced (0xFFFF none). A style of that
    // name whose flags have bit 0 set is kept instead. False for other
    // regions and given target positions (the framework's part).
    bool OrganizerCopy(TxDocShell& rSource, uint16_t nSourceRegion, uint16_t nSourcePos, uint16_t& rTargetPos,
                       uint16_t& rDeletedPos);
    // Removes the style at nPos; a style whose flags have bit 0 set stays
    // (false). Styles that had it as their parent get none.
    bool OrganizerRemove(uint16_t nRegion, uint16_t nPos);

    // ---- foreign formats (TxDocShellConvert.cpp)
    bool ConvertFrom(ObMedium& rMedium, const PlxFilter& rFilter) override;
    bool ConvertTo(ObMedium& rMedium, const PlxFilter& rFilter) override;
    // dBase (kind 1) or text table (kind 0) into table 0; 0 ok, 1 unknown
    // kind, 2 failed after the user was told.
    uint16_t ImportTable(const String& rFileName, uint16_t nKind, char cSeparator, bool bTilde);
    // Table 0 as separated text (TxCsvWriter.h).
    bool WriteCsv(ObStream& rStream, char cSeparator, bool bConvertQuotes);

    // ---- the document's macros run only with the user's consent: the first
    // time one would run, a query box asks (default No); the answer holds for
    // the document's life (app/TxDrawCommands.cpp).
    bool AskMacroConsent(Window* pParent);

    // ---- the document's BASIC libraries (app/TxMacroCommands.cpp): read
    // from its file on first use, written with it.
    BASICMANAGER& GetBasicManager();
    void SaveBasicLibraries(ObStorage& rStorage);

private:
    bool LoadFromStorage(ObStorage& rStorage);
    void ShowError(const String& rText) const;
    void ShowInfo(const String& rText) const;

    uint16_t nCreationMode_;
    mutable TxDocument aDocument_;
    std::unique_ptr<PlxUndoManager> pUndoManager_;
    uint32_t nSavedPos_ = 0;     // the undo position of the unmodified state
    bool bSavedPosKept_ = true;  // false: a change outside the actions left it
    std::unique_ptr<ObStorage> pStorage_;  // the open native file, or null
    std::unique_ptr<ObStorageStream> pDocStream_;
    std::unique_ptr<ObStorageStream> pStyleStream_;
    TxPrinterInfo aPrinter_;
    String aFileName_;        // the file the document came from or was saved to
    bool bUserTold_ = false;  // a conversion showed its own message
    uint8_t nMacroConsent_ = 0;  // 0 not asked yet, 1 refused, 2 agreed
    std::unique_ptr<BASICMANAGER> pBasicManager_;
};

// Hint 20103 on the shell.
void BroadcastDocChanged(TxDocShell& rShell);
void NotifyInputStatus(EditEngine* pEngine, const TxAddress& rCell, TxDocShell& rShell);

// The exec and state function of the shell's interface: the state answers
// the status-bar field 20113 and disables the commands not built here.
void TxDocShellExec(PlxRequest& rRequest, PlxShell& rShell);
void TxDocShellState(PlxItemSet& rSet, PlxShell& rShell);
