// The system clipboard and drag and drop of the GUI library.
//
// A data object offers a list of data types and fills a medium with the
// bytes of one of them when asked; nothing needs to be converted before a
// program asks. The clipboard and a running drag hold references
// (std::shared_ptr): the object goes with the last one, for the clipboard
// when another copy or another program takes the clipboard.
//
// The format ids are the program's; at the toolkit's edge they become MIME
// types:
//
// | id | content                                    | MIME type                       |
// |----|--------------------------------------------|---------------------------------|
// | 1  | text, code page 1252, 0-terminated         | text/plain (UTF-8, no 0 byte)   |
// | 2  | bitmap: PNG bytes                          | image/png                       |
// | 3  | vector picture: SVG bytes                  | image/svg+xml                   |
// | 4  | the program's own document stream          | application/x-tabrix-document   |
// | 10 | rich text                                  | text/rtf                        |
// | 11 | drawing objects (the drawing model's form) | application/x-tabrix-drawing    |
//
// Reading the clipboard gives the program's own object back while it is the
// clipboard's current content, and otherwise an object over what another
// program (or another run of this one) offers, which reads the bytes of a
// type when asked.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rtools/String.h"

class Window;

enum ObClipFormat : uint32_t {
    OB_FORMAT_STRING = 1,
    OB_FORMAT_BITMAP = 2,
    OB_FORMAT_GDIMETAFILE = 3,
    OB_FORMAT_PRIVATE = 4,
    OB_FORMAT_RTF = 10,
    OB_FORMAT_DRAWING = 11,
};

// Every medium (bytes in memory here).
constexpr uint16_t OB_MEDIUM_ANY = 63;

struct ObDataType {
    uint32_t nFormat = 0;
    uint16_t nMedium = OB_MEDIUM_ANY;
};

// The bytes of one format, filled by ObDataObject::GetData.
struct ObDataMedium {
    explicit ObDataMedium(uint32_t nFmt) : nFormat(nFmt) {}
    uint32_t nFormat;
    std::vector<uint8_t> aBytes;
};

class ObDataObject {
public:
    virtual ~ObDataObject() = default;
    // The offered types, in the order of preference of the offering side.
    virtual const std::vector<ObDataType>& GetTypeList() = 0;
    // False when the format is not offered or could not be made.
    virtual bool GetData(ObDataMedium& rMedium) = 0;

    bool HasFormat(uint32_t nFormat);
    // Format 1 as code page 1252 without the terminating 0; false when no
    // text is offered.
    bool GetText(std::string& rText);
};
using ObDataObjectRef = std::shared_ptr<ObDataObject>;

// The MIME type of a format id (empty for an unknown id), and back (0).
std::string ObFormatToMime(uint32_t nFormat);
uint32_t ObMimeToFormat(const std::string& rMime);

class ObClipboard {
public:
    // Puts the object on the system clipboard; null empties the clipboard,
    // which lets the previous object go.
    static void SetDataObject(const ObDataObjectRef& xObj);
    // The clipboard's content now; null when it is empty.
    static ObDataObjectRef GetDataObject();
    // The name of a format as the user sees it.
    static String GetFormatName(uint32_t nFormat);
};

// Results and allowed actions of a drag.
enum ObDragAction : uint16_t {
    OB_DRAG_NONE = 0,
    OB_DRAG_MOVE = 1,
    OB_DRAG_COPY = 2,
    OB_DRAG_LINK = 4,
};

class ObDragSource {
public:
    // Runs a drag of the object from the window until the drop (or its
    // cancellation) and answers the action the target took.
    static uint16_t ExecuteDrag(Window* pSource, const ObDataObjectRef& xObj, uint16_t nActions);
    // Instead of the system's drag (tests): the function decides the drop,
    // typically by handing a DropEvent to a target window, and answers the
    // action. An empty function gives the system's drag back.
    using Handler = std::function<uint16_t(Window* pSource, const ObDataObjectRef& xObj, uint16_t nActions)>;
    static void SetHandler(Handler fn);
    // The object of the drag running from this program now, or null.
    static ObDataObject* GetRunningDrag();
};
