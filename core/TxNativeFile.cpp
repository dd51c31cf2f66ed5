#include "core/TxNativeFile.h"

#include <memory>

#include "core/TxDocument.h"
#include "core/TxStyleSheet.h"
#include "obstore/ObStorage.h"
#include "rtools/ObStream.h"

const char* const TX_STREAM_STYLES = "PlxStyleSheets";
const char* const TX_STREAM_DOCUMENT = "TabrixDocument";

namespace {

constexpr uint16_t Mode(uint16_t access, uint16_t share) { return uint16_t(access | share); }

// Stream mode of the document shell (0x0803): read and write, a missing
// stream made.
constexpr uint16_t kWriteStreamMode = Mode(STREAM_READWRITE, STORAGE_SHARE_DENYALL);
constexpr uint16_t kReadStreamMode = Mode(STREAM_READ, STORAGE_SHARE_DENYALL);
// The flag word the shell passes with its stream opens.
constexpr uint16_t kStreamOptions = 1;
constexpr uint16_t kLoadFileMode = Mode(STREAM_READ, STORAGE_SHARE_DENYWRITE);

// Keeps the first error of a run.
class ErrorSlot {
public:
    explicit ErrorSlot(uint32_t* out) : out_(out) {
        if (out_) *out_ = ERRCODE_NONE;
    }
    // Records code (ERRCODE_IO_GENERAL when a failure came without one) and
    // answers false.
    bool Fail(uint32_t code) {
        if (code == ERRCODE_NONE) code = ERRCODE_IO_GENERAL;
        if (out_ && *out_ == ERRCODE_NONE) *out_ = code;
        return false;
    }

private:
    uint32_t* out_;
};

bool Failed(const ObStream& stream) { return stream.GetError() != ERRCODE_NONE; }

// A document that failed to load keeps no tables. Without a pool stream read
// the style sheets are gone; the standard styles are made again, as for a
// new document, so that new cells find their default style.
void ResetAfterFailedLoad(TxDocument& doc, bool poolRead) {
    doc.DeleteAllTables();
    if (poolRead) return;
    if (TxStyleSheetPool* styles = doc.GetStyleSheetPool()) {
        styles->Clear();  // the patterns keep the style names for UpdateStyleLinks
        styles->CreateStandardStyles();
    }
    doc.UpdateStyleLinks();
}

}  // namespace

bool TxSaveNativeStreams(TxDocument& doc, ObStorage& storage, TxStreamProgress* progress, uint32_t* error) {
    ErrorSlot err(error);
    if (!storage.IsOpen() || !storage.IsWritable())
        return err.Fail(storage.GetError() ? storage.GetError() : ERRCODE_IO_ACCESSDENIED);
    // The pool first: a failed pool stream leaves the content stream alone.
    {
        std::unique_ptr<ObStorageStream> styles =
            storage.OpenStream(String(TX_STREAM_STYLES), kWriteStreamMode, kStreamOptions);
        if (Failed(*styles)) return err.Fail(styles->GetError());
        if (!styles->SetSize(0)) return err.Fail(ERRCODE_IO_CANTWRITE);
        styles->Seek(0);
        if (!doc.SavePool(*styles) || Failed(*styles)) return err.Fail(styles->GetError());
    }
    std::unique_ptr<ObStorageStream> content =
        storage.OpenStream(String(TX_STREAM_DOCUMENT), kWriteStreamMode, kStreamOptions);
    if (Failed(*content)) return err.Fail(content->GetError());
    if (!content->SetSize(0)) return err.Fail(ERRCODE_IO_CANTWRITE);
    content->Seek(0);
    if (!doc.Save(*content, progress) || Failed(*content)) return err.Fail(content->GetError());
    return true;
}

bool TxSaveNativeDocument(TxDocument& doc, const String& path, TxStreamProgress* progress, uint32_t* error) {
    ErrorSlot err(error);
    if (path.IsEmpty()) return err.Fail(ERRCODE_IO_GENERAL);
    // The streams go straight into a new file beside the old one, in the
    // order of TxSaveNativeStreams; Commit replaces the old file in one step
    // or leaves it as it was.
    ObStorageWriter file(path);
    if (!file.IsOpen()) return err.Fail(file.GetError());
    ObStream& styles = file.NewStream(String(TX_STREAM_STYLES));
    if (Failed(styles)) return err.Fail(styles.GetError());
    if (!doc.SavePool(styles) || Failed(styles)) return err.Fail(styles.GetError());
    ObStream& content = file.NewStream(String(TX_STREAM_DOCUMENT));
    if (Failed(content)) return err.Fail(content.GetError());
    if (!doc.Save(content, progress) || Failed(content)) return err.Fail(content.GetError());
    if (!file.Commit()) return err.Fail(file.GetError());
    return true;
}

bool TxLoadNativeStreams(ObStorage& storage, TxDocument& doc, TxStreamProgress* progress, uint32_t* error) {
    ErrorSlot err(error);
    // The pool is read anew below: no table and no style sheet may keep
    // items of the old one.
    doc.DeleteAllTables();
    if (TxStyleSheetPool* styles = doc.GetStyleSheetPool()) styles->Clear();
    const String stylesName(TX_STREAM_STYLES), contentName(TX_STREAM_DOCUMENT);
    if (!storage.IsOpen() || storage.GetError()) {
        ResetAfterFailedLoad(doc, false);
        return err.Fail(storage.GetError());
    }
    if (!storage.IsStream(stylesName) || !storage.IsStream(contentName)) {
        ResetAfterFailedLoad(doc, false);
        return err.Fail(ERRCODE_IO_WRONGFORMAT);
    }

    std::unique_ptr<ObStorageStream> styles = storage.OpenStream(stylesName, kReadStreamMode, kStreamOptions);
    std::unique_ptr<ObStorageStream> content = storage.OpenStream(contentName, kReadStreamMode, kStreamOptions);
    if (Failed(*styles) || Failed(*content)) {
        const uint32_t code = styles->GetError() ? styles->GetError() : content->GetError();
        ResetAfterFailedLoad(doc, false);
        return err.Fail(code);
    }

    if (!doc.LoadPool(*styles) || Failed(*styles)) {
        const uint32_t code = styles->GetError() ? styles->GetError() : ERRCODE_IO_WRONGFORMAT;
        ResetAfterFailedLoad(doc, false);
        return err.Fail(code);
    }
    if (!doc.Load(*content, progress) || Failed(*content)) {
        const uint32_t code = content->GetError() ? content->GetError() : ERRCODE_IO_WRONGFORMAT;
        ResetAfterFailedLoad(doc, true);
        return err.Fail(code);
    }
    return true;
}

bool TxLoadNativeDocument(const String& path, TxDocument& doc, TxStreamProgress* progress, uint32_t* error) {
    ErrorSlot err(error);
    ObStorage storage(path, kLoadFileMode);
    if (!storage.IsOpen() || storage.GetError()) {
        // The document stays as it was: nothing of it was touched yet.
        return err.Fail(storage.GetError());
    }
    uint32_t code = ERRCODE_NONE;
    if (!TxLoadNativeStreams(storage, doc, progress, &code)) return err.Fail(code);
    return true;
}
