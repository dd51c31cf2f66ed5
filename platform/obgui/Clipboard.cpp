/*
 * Carries data objects between the program and Qt's clipboard and drag and drop. On the way out an
 * object is wrapped in ObMimeData, which fetches bytes when a reader asks for a type; on the way
 * in ObDataFromMime returns the program's own object or copies foreign data into an ObForeignData.
 * ObFormatToMime and ObMimeToFormat translate the formats, and text is code page 1252 inside and
 * Unicode outside. The drag handler and the running drag are function-local statics shared by the
 * ObDragSource calls.
 */
#include "obgui/Clipboard.h"

#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QDrag>
#include <QtGui/QGuiApplication>

#include "WindowImpl.h"

namespace {

constexpr const char* MIME_TEXT = "text/plain";
constexpr const char* MIME_PNG = "image/png";
constexpr const char* MIME_SVG = "image/svg+xml";
constexpr const char* MIME_PRIVATE = "application/x-tabrix-document";
constexpr const char* MIME_RTF = "text/rtf";
constexpr const char* MIME_DRAWING = "application/x-tabrix-drawing";

// Code page 1252 at 0x80..0x9F; the other bytes are Latin-1. The unused
// bytes keep their C1 control code.
constexpr char16_t CP1252_HIGH[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString FromCp1252(const char* p, size_t n) {
    // One byte becomes exactly one UTF-16 unit, so the length is known beforehand and the loop
    // fills every place left uninitialised here.
    QString s(qsizetype(n), Qt::Uninitialized);
    QChar* d = s.data();
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = uint8_t(p[i]);
        // Byte 0x80 becomes U+20AC through the table, while 0xE4 is U+00E4 unchanged.
        d[i] = (c >= 0x80 && c < 0xA0) ? QChar(CP1252_HIGH[c - 0x80]) : QChar(char16_t(c));
    }
    return s;
}

std::string ToCp1252(const QString& s) {
    std::string a;
    a.reserve(size_t(s.size()));
    // Goes by UTF-16 units, so a character outside the basic plane, stored as a surrogate pair,
    // yields two question marks.
    for (QChar q : s) {
        const char16_t u = q.unicode();
        // Units 0x80 to 0x9F are left to the table search: U+0081 is found there and survives,
        // U+0080 is not and becomes '?'.
        if (u < 0x80 || (u >= 0xA0 && u < 0x100)) {
            a.push_back(char(u));
            continue;
        }
        char c = '?';  // not in the code page
        for (int i = 0; i < 32; ++i)
            if (CP1252_HIGH[i] == u) c = char(0x80 + i);
        a.push_back(c);
    }
    return a;
}

// What the program puts on the clipboard or into a drag: the data object
// behind the toolkit's MIME data, asked only when a reader wants a type.
class ObMimeData : public QMimeData {
public:
    explicit ObMimeData(ObDataObjectRef x) : xObj(std::move(x)) {}
    // Shares ownership, so the data object lives at least as long as Qt keeps this MIME data.
    ObDataObjectRef xObj;

    QStringList formats() const override {
        QStringList a;
        for (const ObDataType& r : xObj->GetTypeList()) {
            const std::string m = ObFormatToMime(r.nFormat);
            // A format without a MIME name cannot be offered to Qt and is left out; a name listed
            // twice appears once.
            if (!m.empty() && !a.contains(QString::fromLatin1(m.c_str()))) a << QString::fromLatin1(m.c_str());
        }
        return a;
    }
    bool hasFormat(const QString& rMime) const override { return formats().contains(rMime); }

protected:
    QVariant retrieveData(const QString& rMime, QMetaType eType) const override {
        const uint32_t nFormat = ObMimeToFormat(rMime.toStdString());
        // The first test refuses names outside the format table, the second those the object does
        // not list.
        if (!nFormat || !hasFormat(rMime)) return QVariant();
        ObDataMedium aMedium(nFormat);
        if (!xObj->GetData(aMedium)) return QVariant();
        const std::vector<uint8_t>& b = aMedium.aBytes;
        if (nFormat == OB_FORMAT_STRING) {
            // Zero bytes at the end are terminators, not text: "ab" stored in three bytes gives n
            // = 2.
            size_t n = b.size();
            while (n && b[n - 1] == 0) --n;
            const QString s = FromCp1252(reinterpret_cast<const char*>(b.data()), n);
            // Qt may ask for a string or for bytes; bytes are handed out as UTF-8, not in the code
            // page.
            if (eType.id() == QMetaType::QString) return s;
            return s.toUtf8();
        }
        // Other formats pass unchanged. The byte array makes its own copy, which it must, since
        // the medium ends with this call.
        return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
    }
};

// What another program offers: read when a type is asked for.
class ObForeignData : public ObDataObject {
public:
    // Copies of the bytes are taken at once for the types offered: the
    // toolkit's MIME data may go when the clipboard changes.
    explicit ObForeignData(const QMimeData& r) {
        // This order becomes the order of GetTypeList, with the program's drawing and private
        // formats ahead of text and the bitmap last.
        for (uint32_t n : {OB_FORMAT_DRAWING, OB_FORMAT_PRIVATE, OB_FORMAT_STRING, OB_FORMAT_RTF, OB_FORMAT_GDIMETAFILE,
                           OB_FORMAT_BITMAP}) {
            const QString m = QString::fromLatin1(ObFormatToMime(n).c_str());
            // Text is asked for through hasText and text, which leaves decoding to Unicode to Qt;
            // the others are looked up by MIME name.
            if (n == OB_FORMAT_STRING ? !r.hasText() : !r.hasFormat(m)) continue;
            // The two vectors grow in step: entry i of aData_ holds the bytes of type i, and
            // GetData relies on that.
            aTypes_.push_back({n, OB_MEDIUM_ANY});
            if (n == OB_FORMAT_STRING) {
                std::string s = ToCp1252(r.text());
                aData_.emplace_back(s.begin(), s.end());
                // Closes the text with a zero byte; GetText strips it again.
                aData_.back().push_back(0);
            } else {
                const QByteArray a = r.data(m);
                aData_.emplace_back(a.begin(), a.end());
            }
        }
    }
    const std::vector<ObDataType>& GetTypeList() override { return aTypes_; }
    bool GetData(ObDataMedium& rMedium) override {
        for (size_t i = 0; i < aTypes_.size(); ++i)
            if (aTypes_[i].nFormat == rMedium.nFormat) {
                // Hands out a copy, so the stored bytes can be read again. For a type not held the
                // medium stays untouched.
                rMedium.aBytes = aData_[i];
                return true;
            }
        return false;
    }

private:
    std::vector<ObDataType> aTypes_;
    std::vector<std::vector<uint8_t>> aData_;
};

ObDragSource::Handler& DragHandler() {
    static ObDragSource::Handler fn;
    return fn;
}

// A plain pointer that owns nothing; it is set only while ExecuteDrag runs, whose caller holds the
// reference.
ObDataObject*& RunningDrag() {
    static ObDataObject* p = nullptr;
    return p;
}

}  // namespace

// The toolkit's side of a drop: the program's own object, else a reader over
// the offered data (for Window.cpp).
ObDataObjectRef ObDataFromMime(const QMimeData* p) {
    if (!p) return nullptr;
    // Succeeds when Qt returns the very MIME object this program supplied. The reader then gets
    // the original data object, with no copying and with its identity kept.
    if (const auto* pOwn = dynamic_cast<const ObMimeData*>(p)) return pOwn->xObj;
    auto x = std::make_shared<ObForeignData>(*p);
    // Data with no known format answers null, so callers need not deal with an object that offers
    // nothing.
    return x->GetTypeList().empty() ? nullptr : x;
}

bool ObDataObject::HasFormat(uint32_t nFormat) {
    for (const ObDataType& r : GetTypeList())
        if (r.nFormat == nFormat) return true;
    return false;
}

bool ObDataObject::GetText(std::string& rText) {
    ObDataMedium aMedium(OB_FORMAT_STRING);
    // The type list is asked first, so GetData is not called for a text the object does not list.
    // On failure rText keeps its old content.
    if (!HasFormat(OB_FORMAT_STRING) || !GetData(aMedium)) return false;
    size_t n = aMedium.aBytes.size();
    while (n && aMedium.aBytes[n - 1] == 0) --n;
    rText.assign(reinterpret_cast<const char*>(aMedium.aBytes.data()), n);
    return true;
}

std::string ObFormatToMime(uint32_t nFormat) {
    switch (nFormat) {
    case OB_FORMAT_STRING:
        return MIME_TEXT;
    case OB_FORMAT_BITMAP:
        return MIME_PNG;
    case OB_FORMAT_GDIMETAFILE:
        return MIME_SVG;
    case OB_FORMAT_PRIVATE:
        return MIME_PRIVATE;
    case OB_FORMAT_RTF:
        return MIME_RTF;
    case OB_FORMAT_DRAWING:
        return MIME_DRAWING;
    default:
        return std::string();
    }
}

uint32_t ObMimeToFormat(const std::string& rMime) {
    // Cuts off parameters: "text/plain;charset=utf-8" becomes "text/plain". Without a semicolon
    // find gives npos and the whole name is kept.
    const std::string m = rMime.substr(0, rMime.find(';'));
    for (uint32_t n : {OB_FORMAT_STRING, OB_FORMAT_BITMAP, OB_FORMAT_GDIMETAFILE, OB_FORMAT_PRIVATE, OB_FORMAT_RTF,
                      OB_FORMAT_DRAWING})
        if (m == ObFormatToMime(n)) return n;
    // Zero means no known format; retrieveData tests for it.
    return 0;
}

void ObClipboard::SetDataObject(const ObDataObjectRef& xObj) {
    QClipboard* pClip = QGuiApplication::clipboard();
    if (!pClip) return;
    // Replacing the data lets the previous object go at once (clearing may
    // keep it until the toolkit's next round).
    if (!xObj)
        pClip->setMimeData(new QMimeData);
    else
        pClip->setMimeData(new ObMimeData(xObj));  // the clipboard owns it
}

ObDataObjectRef ObClipboard::GetDataObject() {
    QClipboard* pClip = QGuiApplication::clipboard();
    return pClip ? ObDataFromMime(pClip->mimeData()) : nullptr;
}

String ObClipboard::GetFormatName(uint32_t nFormat) {
    switch (nFormat) {
    case OB_FORMAT_STRING:
        return String("Text");
    case OB_FORMAT_BITMAP:
        return String("Bitmap");
    case OB_FORMAT_GDIMETAFILE:
        return String("GDI-Metafile");
    case OB_FORMAT_RTF:
        return String("Formatierter Text (RTF)");
    case OB_FORMAT_DRAWING:
        return String("Zeichenobjekte");
    default:
        // The private format thus shows its MIME name, and an unknown one an empty string.
        return String(ObFormatToMime(nFormat).c_str());
    }
}

uint16_t ObDragSource::ExecuteDrag(Window* pSource, const ObDataObjectRef& xObj, uint16_t nActions) {
    if (!xObj) return OB_DRAG_NONE;
    // Set before the drag starts, because a drop target may ask GetRunningDrag while the calls
    // below are still running.
    RunningDrag() = xObj.get();
    uint16_t nResult = OB_DRAG_NONE;
    if (DragHandler()) {
        // An installed handler replaces Qt's drag entirely, so no widget is needed and its answer
        // is returned as it is.
        nResult = DragHandler()(pSource, xObj, nActions);
    } else if (QWidget* pWidget = WindowImpl::WidgetOf(pSource)) {
        Qt::DropActions eAllowed;
        if (nActions & OB_DRAG_MOVE) eAllowed |= Qt::MoveAction;
        if (nActions & OB_DRAG_COPY) eAllowed |= Qt::CopyAction;
        if (nActions & OB_DRAG_LINK) eAllowed |= Qt::LinkAction;
        // The QDrag has the widget as parent and Qt disposes of it after the drag, so it is not
        // deleted here.
        QPointer<QDrag> pDrag = new QDrag(pWidget);
        pDrag->setMimeData(new ObMimeData(xObj));
        // Returns when the drag has ended; move is the action proposed by default.
        const Qt::DropAction e = pDrag->exec(eAllowed, Qt::MoveAction);
        // Any other outcome, such as a drag that was cancelled, counts as OB_DRAG_NONE.
        nResult = e == Qt::MoveAction ? OB_DRAG_MOVE : e == Qt::CopyAction ? OB_DRAG_COPY
                                                   : e == Qt::LinkAction   ? OB_DRAG_LINK
                                                                           : OB_DRAG_NONE;
    }
    RunningDrag() = nullptr;
    return nResult;
}

// An empty function takes the handler away and brings back Qt's own drag.
void ObDragSource::SetHandler(Handler fn) { DragHandler() = std::move(fn); }

ObDataObject* ObDragSource::GetRunningDrag() { return RunningDrag(); }
